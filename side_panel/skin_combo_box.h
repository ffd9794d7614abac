// The combo box of the safe-box amounts: a one-line edit on the "InputBoxBkg" background with
// a drop button ("btnQuickChat") that opens a list of the last six texts added; choosing one
// puts it into the edit.
//     auto* combo = new CSkinComboBox;
//     AddObject(combo);            // builds it
//     combo->SetWidth(120);
//     combo->AddItem("100000");
#pragma once
#include <cstdint>
#include <list>
#include <string>

#include "engine/attachable_object.h"

class CanvasEntity;
class CRichTextLine;
class CSkinComboItem;
class PictureButton;

enum : int32_t {
    CMD_COMBO_TOGGLE_LIST = 80000031,
    CMD_COMBO_ITEM_CHOSEN = 80000032,
};

class CSkinComboBox : public AttachableObject {
public:
    CSkinComboBox() = default;

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;

    virtual void Layout();
    // 0 takes the picture's width.
    virtual void SetWidth(int width);
    // Appends the text and gives the edit the focus.
    virtual void SetText(const char* text);
    virtual void Clear();
    // A history text: the oldest of six goes; the same text twice is listed twice.
    virtual void AddItem(const char* text);
    virtual void ToggleList();
    using AttachableObject::SetFocus;
    virtual void SetFocus();
    virtual std::string GetText();

    void SetMaxLength(int bytes);
    CRichTextLine* GetEdit() const { return m_edit; }
    CSkinComboItem* GetList() const { return m_list; }
    PictureButton* GetDropButton() const { return m_button; }
    const std::list<std::string>& GetHistory() const { return m_history; }

private:
    static constexpr size_t kHistory = 6;

    int m_width = 0;
    CRichTextLine* m_edit = nullptr;
    PictureButton* m_button = nullptr;
    CSkinComboItem* m_list = nullptr;
    CanvasEntity* m_background = nullptr;
    // A list, so that the texts the items' records point at stay where they are.
    std::list<std::string> m_history;
};
