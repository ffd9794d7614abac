// The input box of the safe-box dialogs: a one-line edit on the nine-part background
// "InputBoxBkg", as large as the picture unless sized.
//     auto* box = new CInputBox;
//     AddObject(box);            // builds it
//     box->SetMaxLength(16);
//     box->SetWidth(90);
#pragma once
#include <cstdint>
#include <string>

#include "engine/attachable_object.h"

class CanvasEntity;
class CRichTextLine;

class CInputBox : public AttachableObject {
public:
    CInputBox() = default;

    int OnCreate() override;

    // Negative values are ignored; 0 takes the picture's.
    virtual void SetSize(int width, int height);
    virtual void SetWidth(int width);
    virtual void SetHeight(int height);
    virtual void Layout();
    using AttachableObject::SetFocus;
    virtual void SetFocus();
    virtual void Clear();
    // Appends the text and gives the edit the focus.
    virtual void SetText(const char* text);
    virtual std::string GetText();
    // Fills (x0, y0) .. (x1, y1) of the background unless the colour is the key colour.
    virtual void FillBackground(int x0, int y0, int x1, int y1, uint32_t color);

    void SetMaxLength(int bytes);
    void SetEditStyle(uint32_t flags);
    uint32_t GetEditStyle() const;
    CRichTextLine* GetEdit() const { return m_edit; }
    CanvasEntity* GetBackground() const { return m_background; }

private:
    int m_width = 0;
    int m_height = 0;
    CRichTextLine* m_edit = nullptr;
    CanvasEntity* m_background = nullptr;
};

// Body and background canvases of the input and combo boxes, and their pictures.
namespace input_skin {
// The body (attached) and the background 0.1 above it, both w x h; false without canvases.
bool MakeCanvases(AttachableObject* box, int w, int h, CanvasEntity** background);
// The edit inside a box: back colour, black text, 0.2 above, focused.
CRichTextLine* MakeEdit(AttachableObject* box, int w, int h);
// Draws (sx, sy, sw, sh) of the picture at (x, y) stretched to w x h.
void DrawPart(CanvasEntity* canvas, const struct PictureView& view, int sx, int sy, int sw, int sh,
              int x, int y, int w, int h);
}  // namespace input_skin
