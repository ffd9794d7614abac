// The scroll bar: a track (the body), a thumb whose length is the visible share of the content,
// optional arrow buttons outside both ends and an optional grip picture on the thumb. The owner
// gives position, page and total in its own units with SetScrollInfo; a thumb drag or a track
// click moves the position and sends EVT_SCROLL to the owner with the three numbers, while the
// arrows only send EVT_SCROLL_UP / DOWN / LEFT / RIGHT and leave the step to the owner (which
// may read GetLineStep). The wheel is the owner's.
//     auto* bar = new ScrollBar;
//     AddObject(bar);
//     bar->Create(GetId(), 16, 200, 1, 0);
//     bar->CreateUpButton(up);  bar->CreateDownButton(down);
//     bar->SetScrollInfo(0, viewHeight, contentHeight, 15.0);
#pragma once
#include <cstdint>
#include <optional>

#include "engine/attachable_object.h"
#include "engine/picture_record.h"

class CanvasEntity;
class PictureButton;
class PictureEntity;

// The bar's own commands, bound on its canvases with the bar as target.
enum : int32_t {
    CMD_SCROLLBAR_THUMB_ENTER = 80000002,
    CMD_SCROLLBAR_THUMB_LEAVE = 80000003,
    CMD_SCROLLBAR_THUMB_DOWN = 80000004,
    CMD_SCROLLBAR_THUMB_UP = 80000005,
    CMD_SCROLLBAR_THUMB_DRAG = 80000006,
    CMD_SCROLLBAR_TRACK_CLICK = 80000007,
};

// What EVT_SCROLL's first parameter points at while the owner handles it.
struct ScrollInfo {
    double position;
    double page;
    double total;
};

class ScrollBar : public AttachableObject {
public:
    ScrollBar() = default;

    // The bar's whole length including its buttons: the track takes what the buttons leave.
    void Resize(double w, double h) override;
    int OnEvent(EventRecord* event) override;

    virtual void Create(int ownerId, int width, int height, int vertical, int spare);
    // The grip on the thumb, made on the first call.
    virtual void SetPattern(PictureView view);
    // Each makes its arrow on a bar of its direction only.
    virtual void CreateUpButton(PictureView view);
    virtual void CreateDownButton(PictureView view);
    virtual void CreateLeftButton(PictureView view);
    virtual void CreateRightButton(PictureView view);
    virtual void SetTrackInfo(PictureView view);
    virtual void SetThumbInfo(PictureView view);
    virtual int GetTotalLength();
    virtual int GetThumbLength();
    // Kept when above 0.
    virtual void SetLineStep(double step);
    // A total of 0 stores the numbers and moves nothing; a line step of -1.0 keeps the stored one.
    // Content that fits (page at least the total) puts the position at 0 and the thumb at the
    // track's start.
    virtual void SetScrollInfo(double position, double page, double total, double lineStep);
    virtual void NotifyOwner();
    virtual void Redraw();
    virtual void SetMinThumbLength(double length) { m_minThumb = length; }

    double GetPosition() const { return m_position; }
    double GetPage() const { return m_page; }
    double GetTotal() const { return m_total; }
    double GetLineStep() const { return m_lineStep; }
    int GetOwnerId() const { return m_owner; }
    bool IsVertical() const { return m_vertical != 0; }
    CanvasEntity* GetThumb() const { return m_thumb; }
    CanvasEntity* GetTrack() const { return m_track; }
    PictureButton* GetFirstButton() const { return m_first; }
    PictureButton* GetSecondButton() const { return m_second; }
    PictureEntity* GetGrip() const { return m_grip; }

private:
    // The arrow stored in `slot`, sending `code` to the owner.
    void CreateButton(PictureButton** slot, int32_t code, const PictureView& view);
    void SetThumbLook(int frame);
    // The position a drag by the input state gives, or false when it leaves the position.
    bool DragPosition(const EventRecord* event, double* out);
    // The position a click at the input state's pointer gives, or false.
    bool ClickPosition(const EventRecord* event, double* out);
    // Length and start of the track along the bar.
    double TrackLength() const;
    double TrackStart() const;

    // What a layout of the thumb and the buttons depends on: the numbers asked for and the boxes
    // of the track, the thumb and the buttons as the layout left them. The same again is skipped.
    struct Layout {
        double position, page, total, minThumb;
        double track[4], thumb[4], first[4], second[4];
        bool operator==(const Layout&) const = default;
    };
    Layout LayoutOf(double position, double page, double total) const;

    CanvasEntity* m_thumb = nullptr;
    std::optional<Layout> m_laidOut;
    int m_vertical = 1;
    int m_spare = 0;
    int m_owner = 0;
    double m_position = 0;
    double m_page = 0;
    double m_total = 0;
    double m_minThumb = 15.0;
    double m_lineStep = 15.0;
    PictureButton* m_first = nullptr;
    PictureButton* m_second = nullptr;
    PictureView m_thumbView;
    PictureView m_trackView;
    CanvasEntity* m_track = nullptr;
    PictureEntity* m_grip = nullptr;
};
