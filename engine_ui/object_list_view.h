// A scrollable panel of badge buttons in a row or in wrapping rows, laid out by the rich text
// view with every item an object run. The item under the pointer is highlighted; dragging an
// item shows a translucent copy under the pointer and a dotted marker where it would land, and
// the release moves it there. The panel reports no reorder: the order is that of the runs, read
// back with GetFirstItem and GetNextItem.
//     auto* list = new ObjectListView;
//     AddObject(list);
//     list->Create(300, 200, 0);
//     for (BadgeButton* b : buttons) list->AddItem(b, 0);
//     list->Relayout();
#pragma once
#include <cstdint>

#include "engine_ui/rich_text.h"

class BadgeButton;
class CanvasEntity;
struct InputState;

// The item codes bound on each item, with the panel as target and the item's id first.
enum : int32_t {
    MSG_LIST_ITEM_ENTER = 1051,
    MSG_LIST_ITEM_LEAVE = 1052,
    MSG_LIST_ITEM_DRAG = 1053,
    MSG_LIST_ITEM_RELEASE = 1054,
};

class ObjectListView : public RichText {
public:
    ObjectListView() = default;

    using RichText::Create;
    // A panel with a scroll bar and immediate redraws; `horizontal`: one row scrolling sideways.
    virtual int Create(int width, int height, int horizontal);
    // The scroll bar with the panel's fixed picture names.
    ScrollBar* AttachScrollBar() override;
    // The base deletion, then the panel laid out again.
    void DeleteRuns(TextRun* from, TextRun* to) override;
    int Clear() override;
    int OnEvent(EventRecord* event) override;

    // Nothing for an item that is not in the panel.
    virtual void RemoveItem(BadgeButton* item);
    // At the end; callers adding many pass 0 and lay out once at the end.
    virtual void AddItem(BadgeButton* item, int relayout);
    virtual void OnItemEnter(BadgeButton* item);
    virtual void OnItemLeave(BadgeButton* item, const InputState* input);
    virtual void OnItemDrag(BadgeButton* item, const InputState* input);
    virtual void OnItemRelease(const InputState* input);
    virtual TextRun* FindItemRun(const BadgeButton* item) const;
    virtual void ResetHover();
    // Every run laid out anew, then a redraw.
    virtual void Relayout();
    virtual BadgeButton* GetFirstItem() const;
    virtual BadgeButton* GetNextItem(const BadgeButton* item) const;

    BadgeButton* GetActiveItem() const { return m_active; }
    bool IsDraggingItem() const { return m_dragRun != nullptr; }
    CanvasEntity* GetDragImage() const { return m_dragImage; }
    CanvasEntity* GetDropMarker() const { return m_marker; }
    bool DropsAtEnd() const { return m_dropAtEnd; }

private:
    BadgeButton* ItemOf(const TextRun* run) const;
    // Shows the marker at (x, y), h high.
    void ShowMarker(double x, double y, int h);
    void HideMarker();
    void HideDragImage();
    // The marker after the last item; the drop target becomes the end.
    void MarkEnd();
    void ForgetDrag();

    TextRun* m_dragRun = nullptr;
    BadgeButton* m_active = nullptr;
    CanvasEntity* m_dragImage = nullptr;
    CanvasEntity* m_marker = nullptr;
    TextRun* m_dropTarget = nullptr;
    bool m_dropAtEnd = false;
};
