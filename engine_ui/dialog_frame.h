// The engine's resizable window frame. One frame picture with a transparent middle is scanned
// for its borders by alpha and cut into nine parts, which are drawn around any client size: the
// corners unscaled, the edges stretched along their length, the centre filled with a picture or
// a colour (0x00FF00FF keeps it transparent). A title line lies over the top edge, and one
// content object, usually a canvas of the client size, covers the client area.
//
//     auto* box = new MyDialog;                        // derives from DialogFrame
//     objects->AddObject(box, nullptr);
//     box->CreateWithFillColor(&frameView, 0x00FFFFFF, 300, 160);
//     box->SetTitle("标题");
//     CanvasEntity* client = box->GetClientCanvas();   // draw the dialog's text here
//
// Rectangles are (left, top, right, bottom) with right and bottom exclusive; index 0 is the
// whole, 1-9 the nine parts in reading order, so destination 5 is the client area.
#pragma once
#include <cstdint>
#include <string>

#include "engine/attachable_object.h"
#include "engine/picture_handle.h"
#include "engine/picture_record.h"

class CanvasEntity;

class DialogFrame : public AttachableObject {
public:
    DialogFrame() = default;

    // Each answers 1, or 0 when the frame's canvases cannot be made (no object module).
    virtual int CreateWithFillPicture(const PictureView* frame, const PictureView* fill,
                                      int clientWidth, int clientHeight);
    virtual int CreateWithFillColor(const PictureView* frame, uint32_t fillColor, int clientWidth,
                                    int clientHeight);
    virtual void SetTitle(const char* title);
    // Cuts the picture; on a created frame the outer size stays and the client area changes.
    virtual void SetFramePicture(const PictureView* frame);
    virtual void Resize(int clientWidth, int clientHeight);
    virtual void SetSize(int clientWidth, int clientHeight) { Resize(clientWidth, clientHeight); }
    // The title in 14-pixel "宋体" at (7, 5) of the title canvas; derived dialogs replace it.
    virtual void DrawTitle();
    virtual void Redraw();

    // The previous content is removed (deferred); the new one is sized at the next redraw.
    void SetContent(EntityBase* object);
    plat::RECT* GetClientRect(plat::RECT* out) const;
    // The content, or a new client-sized canvas that becomes it; null when none can be made.
    CanvasEntity* GetClientCanvas();

    const plat::RECT& SourceRect(int index) const { return m_source[index]; }
    const plat::RECT& DestRect(int index) const { return m_dest[index]; }
    int LeftBorder() const { return Width(m_source[1]); }
    int TopBorder() const { return Height(m_source[1]); }
    int RightBorder() const { return Width(m_source[3]); }
    int BottomBorder() const { return Height(m_source[7]); }
    CanvasEntity* GetFrameCanvas() const { return m_frameCanvas; }
    CanvasEntity* GetTitleCanvas() const { return m_titleCanvas; }
    EntityBase* GetContent() const { return m_content; }
    const std::string& GetTitle() const { return m_title; }

protected:
    static int Width(const plat::RECT& r) { return r.right - r.left; }
    static int Height(const plat::RECT& r) { return r.bottom - r.top; }

private:
    bool Transparent(int x, int y) const { return m_frameHandle.GetAlpha(x, y) == 0; }
    // Sizes the child to the rectangle (its pixels too, for a canvas) and lays it over it.
    void Cover(EntityBase* child, const plat::RECT& r);

    std::string m_title;
    PictureView m_frameView;
    PictureHandle m_frameHandle;
    PictureView m_fillView;
    uint32_t m_fillColor = 0x00FF00FF;
    CanvasEntity* m_titleCanvas = nullptr;
    CanvasEntity* m_frameCanvas = nullptr;
    EntityBase* m_content = nullptr;
    plat::RECT m_source[10];
    plat::RECT m_dest[10];
};
