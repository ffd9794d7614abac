// The side panel's activity bar "ActivityBar": one icon per activity the server switched on
// (sign-in, subsidy, charge, exchange, tasks, lottery, ranking match), in the order it sent
// them, on the chat box's skin. A click opens the activity's signed page in a web page dialog
// titled with the activity's name; a second click closes the first dialog before it opens.
// The side panel makes the bar only when the activity list is not empty; its icons do not
// change afterwards.
#pragma once
#include <memory>

#include "engine/attachable_object.h"
#include "engine_ui/badge_button.h"
#include "engine_ui/object_list_view.h"

class CWebPageDlg;

// The dialog titles, by activity kind 0 to 6; null for another kind.
const char* ActivityName(int kind);

// The icon list: its hover canvas one pixel larger than the cell; pictures go on its back
// canvas with their ends kept, as the chat view draws its skin.
class CActivityListView : public ObjectListView {
public:
    using ObjectListView::Create;
    int Create(int cellWidth, int cellHeight, int horizontal) override;
    int DrawPicture(const PictureView* view, int x, int y, int width, int height) override;
};

// An activity's icon: the picture on a canvas of its size, its frames looping when it has
// several; highlighted it lies on white at 0.4 with a 2-pixel border.
class CActivityIcon : public BadgeButton {
public:
    using BadgeButton::SetState;
    void Create(const PictureView* icon, const char* caption, int animate, int lines) override;
    void SetState(int flags) override;
    void DrawInto(CanvasEntity* canvas) override;

    CanvasEntity* GetIconCanvas() const { return m_canvas; }

private:
    CanvasEntity* m_canvas = nullptr;
    PictureEntity* m_picture = nullptr;
};

class CActivityBar : public AttachableObject {
public:
    CActivityBar();
    ~CActivityBar() override;

    virtual void Layout();
    virtual void OpenActivity(int kind);

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;

    CActivityListView* GetList() const { return m_list; }
    CWebPageDlg* GetWebPageDlg() const { return m_dialog.get(); }

private:
    CActivityListView* m_list = nullptr;
    std::unique_ptr<CWebPageDlg> m_dialog;
};
