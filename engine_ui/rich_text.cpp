// The rich text view's layers, runs and line layout: creation, appending, the pending-run list,
// wrapping with bottom-aligned lines, the line limit and clearing.
#include "engine_ui/rich_text.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/canvas_entity.h"
#include "engine/engine_messages.h"
#include "engine/font_renderer.h"
#include "engine_ui/inline_object.h"
#include "engine_ui/link_object.h"
#include "engine_ui/scroll_bar.h"
#include "platform/shell.h"

namespace {

// Keeps text as a linked list of runs, one per character or inline object, and gives each a
// position in lines wrapped to the view width. New runs gather in a pending list; FlushRuns joins
// them to the end or before the caret run, LayoutRuns places them, and ApplyLimit drops the oldest
// lines over the maximum. m_endX, m_endY and m_lineHeight describe the open end of the last line,
// where the next layout goes on, so code that cuts the list has to set them back. Create comes
// first, as it makes the canvases that layout and drawing need.
constexpr int kRunBlock = (sizeof(TextRun) + 7) / 8 * 8;

}  // namespace

// The block size is the run's size rounded up to a multiple of 8; a run of 60 bytes would take 64.
RichText::RichText() : m_pool(kRunBlock, 1024) {}

RichText::~RichText() {
    // The runs live in the pool, which goes with the view. Objects on the text canvas are owned
    // by it; those the last redraw did not place, and the links, are removed here.
    for (const TextRun* r = m_head; r; r = r->next) {
        // An object run carries its id in code; for other runs the map may hold a link's id, and 0
        // means there is none.
        const int id = (r->flags & RUN_OBJECT) ? int(r->code) : ObjectOf(r);
        if (EntityBase* object = id ? GetObjectById(id) : nullptr) RemoveObject(object, true);
    }
    // Comes last because the loop above still reads runs that live in the pool.
    m_pool.Destroy();
}

TextRun* RichText::NewRun() {
    void* block = m_pool.Alloc(kRunBlock);
    return block ? new (block) TextRun : nullptr;
}

void RichText::FreeRuns(TextRun* list) {
    while (list) {
        // Read before the call below, which gives the run's block back to the pool.
        TextRun* next = list->next;
        RemoveObjectRun(list);
        list = next;
    }
}

int RichText::Advance(int height) const {
    // Zero or more is a share of the line height, a negative value a fixed gap: for a height of
    // 20, 0.5 gives 30 and -4 gives 24.
    if (m_lineSpacing >= 0) return int((1.0 + m_lineSpacing) * height);
    return int(height - m_lineSpacing);
}

void RichText::SetFontSize(int size) {
    // The inner max keeps the upper bound from falling below 1, as std::clamp needs ordered
    // bounds.
    m_style.font.height = std::clamp(size, 1, std::max(1, m_maxFontSize));
}

// ---- creation ----

int RichText::Create(int width, int height, uint32_t flags, int number) {
    // An existing background canvas marks a view already created, so a second call changes
    // nothing.
    if (width < 1 || height < 1 || m_backCanvas) return 0;
    EntityBase::Resize(width, height);
    auto* back = CreateCanvas(width, height, 0xFFFFFF);
    auto* text = CreateCanvas(width, height, 0xFF00FF);
    if (!back || !text) {
        // The members are set only when both canvases exist, so after a failure Create can be
        // called again.
        if (back) RemoveObject(back, false);
        if (text) RemoveObject(text, false);
        return 0;
    }
    m_backCanvas = back;
    m_textCanvas = text;
    m_backCanvas->MoveTo(GetX(), GetY());
    m_textCanvas->MoveTo(GetX(), GetY());
    // Layers are stacked in steps of 0.01: background, text, then the selection together with
    // inline objects.
    m_textCanvas->SetZ(m_backCanvas->GetZ() + 0.01);
    Attach(m_backCanvas, LINK_PART);
    m_backCanvas->AddChild(m_textCanvas, LINK_FOLLOW | LINK_OWNED);
    m_number = number;  // kept for derived views
    // Goes before Resize, which takes the width or height of a shown scroll bar off the text area.
    SetViewFlags(flags);
    Resize(width, height);
    AddFont("宋体");
    AddFont("黑体");
    AddFont("幼圆");
    const int size = GetIntSetting(CFG_FONT_SIZE_NORMAL);
    // A missing or non-positive setting falls back to 14.
    SetFontSize(size > 0 ? size : 14);
    Clear();
    DrawBackground();
    return 1;
}

void RichText::SetViewFlags(uint32_t flags) {
    m_flags = flags;
    // Focusable as the wrapper too: the focus given to the view by id lands on it, and a click
    // on the text lands on the background; both raise their keys on the view.
    SetFocusable(true);
    EntityBase::AddFlags(OBJF_FOCUSABLE);
    if (m_textCanvas) {
        m_textCanvas->BindEventTo(EVT_MOUSEMOVE, GetId(), EVT_MOUSEMOVE, 0, 0);
        // Links open in every view, selectable or not.
        m_textCanvas->BindEventTo(EVT_LBUTTONDOWN, GetId(), EVT_LBUTTONDOWN, 0, 0);
    }
    ListenEvent(EVT_KILLFOCUS);
    ListenEvent(EVT_WHEELUP);
    ListenEvent(EVT_WHEELDOWN);
    if ((flags & RTV_SELECTABLE) && m_textCanvas) {
        EnableSelection(true);
        // Made once and reused when the flags are set again. The caret is created inside this
        // branch, so RTV_CARET has no effect here without RTV_SELECTABLE.
        if (!m_selectionCanvas) {
            auto* selection = CreateCanvas(10, 10, 0xFF00FF);
            if (selection) {
                m_selectionCanvas = selection;
                selection->SetZ(m_textCanvas->GetZ() + 0.01);
                selection->SetPen(0x7CA781, 1.0);
                selection->Show();
                selection->AddFlags(OBJF_INVERT);
                // Owned, so that it and the caret on it go with the view.
                m_textCanvas->AddChild(selection, LINK_FOLLOW | LINK_CLIP | LINK_OWNED);
            }
        }
        if (flags & RTV_CARET) CreateCaret();
    }
    if (flags & RTV_SCROLLBAR) {
        AttachScrollBar();
        UpdateScrollBar();
    } else {
        RemoveBar(m_vBar);
        RemoveBar(m_hBar);
        m_vBarShown = m_hBarShown = false;
    }
    if (flags & RTV_EXTRA) {
        CreateExtraObject();
    } else if (m_extra) {
        RemoveObject(m_extra, true);
        m_extra = nullptr;
    }
}

// Takes the pointer by reference so that the member itself becomes null and later tests see that
// the bar is gone.
void RichText::RemoveBar(ScrollBar*& bar) {
    if (!bar) return;
    RemoveObject(bar, true);
    bar = nullptr;
}

void RichText::EnableLinks(bool on) {
    if (on)
        m_flags |= RTV_LINKS;
    else
        m_flags &= ~RTV_LINKS;
}

void RichText::SetTextOffset(int x, int y) {
    m_textOffsetX = x;
    m_textOffsetY = y;
    // The offset takes effect here, since Resize positions the text canvas and lays the runs out
    // again.
    Resize(m_width, m_height);
}

int RichText::AddFont(const char* face) {
    // A full table adds nothing and returns the unchanged count.
    if (m_faceCount >= kRichTextFaces) return m_faceCount;
    CopyFaceName(m_faces[m_faceCount], face);
    return ++m_faceCount;
}

// Runs keep the returned pointer, which points into m_faces, so an entry must not be overwritten
// while a run uses it. An empty name or a full table gives null.
const char* RichText::FaceFor(const char* name) {
    if (!name[0]) return nullptr;
    for (int i = 0; i < m_faceCount; ++i)
        if (std::strcmp(m_faces[i], name) == 0) return m_faces[i];
    // A face met for the first time gets an entry of its own, so runs made earlier with
    // another new face keep theirs.
    if (m_faceCount >= kRichTextFaces) return nullptr;
    CopyFaceName(m_faces[m_faceCount], name);
    return m_faces[m_faceCount++];
}

double RichText::GetContentDepth() const {
    return m_textCanvas ? m_textCanvas->GetZ() + 0.01 : GetZ();
}

int RichText::DrawBackground() {
    if (!m_backCanvas) return 0;
    m_backCanvas->Clear();
    if (m_flags & RTV_BACKPICTURE) {
        PictureView view;
        GetRes(&view, m_backPicture.c_str(), 0);
        // If the picture is not found, the canvas simply stays cleared.
        if (view.record) m_backCanvas->DrawPicture(&view, 0, 0, view.width, view.height, 0, 1.0);
    }
    m_backCanvas->Invalidate();
    return 1;
}

int RichText::ResizeCanvas(int width, int height) {
    if (!m_backCanvas || width < 1 || height < 1) return 0;
    m_backCanvas->SetCanvasSize(width, height);
    m_backCanvas->EntityBase::Resize(width, height);
    return DrawBackground();
}

int RichText::SetBackColor(uint32_t color) {
    // Colour and picture exclude each other; dropping the picture flag stops DrawBackground from
    // painting over the colour.
    m_flags = (m_flags | RTV_BACKCOLOR) & ~RTV_BACKPICTURE;
    if (!m_backCanvas) return 0;
    m_backCanvas->SetBackColor(color);
    return DrawBackground();
}

void RichText::SetBackPicture(const char* name) {
    m_flags = (m_flags | RTV_BACKPICTURE) & ~RTV_BACKCOLOR;
    m_backPicture = name ? name : "";
    if (!m_backCanvas) return;
    m_backCanvas->SetBackColor(0xFF00FF);
    DrawBackground();
}

int RichText::DrawPicture(const PictureView* view, int x, int y, int srcX, int srcWidth) {
    if (!m_textCanvas || !view) return 0;
    PictureView part = *view;
    // The offset is added to the view's own, so a part of a larger picture can be cut further; the
    // copy leaves the caller's view unchanged.
    part.srcX += srcX;
    part.width = srcWidth;
    return m_textCanvas->DrawPicture(&part, x, y, srcWidth, view->height, 0, 1.0);
}

int RichText::Refresh() {
    RequestRedraw();
    return 1;
}

int RichText::SetMaxLines(int count) {
    m_maxLines = count;
    ApplyLimit();
    return 1;
}

// ---- geometry ----

void RichText::Resize(int width, int height) {
    if (!m_textCanvas || width <= 0 || height <= 0) return;
    m_width = width;
    m_height = height;
    const double cx = GetX() + m_textOffsetX, cy = GetY() + m_textOffsetY;
    if ((m_flags & RTV_SCROLLBAR) && m_vBar && m_vBarShown) {
        const int bar = int(m_vBar->GetWidth());
        m_viewWidth = std::max(1, width - bar);
        m_viewHeight = height;
        // Positions are centres. With a width of 200 and a bar of 16 the text is 184 wide and
        // moves left by 8; the bar's centre lands 92 right of the middle, so its right edge meets
        // the view's.
        m_textCanvas->MoveTo(cx - bar / 2.0, cy);
        m_vBar->Resize(bar, height);
        m_vBar->MoveTo(m_textCanvas->GetX() + m_viewWidth / 2.0 + bar / 2.0, GetY());
        m_vBar->Invalidate();
    } else if ((m_flags & RTV_SCROLLBAR) && m_hBar && m_hBarShown) {
        const int bar = int(m_hBar->GetHeight());
        m_viewWidth = width;
        m_viewHeight = std::max(1, height - bar);
        m_textCanvas->MoveTo(cx, cy - bar / 2.0);
        m_hBar->Resize(width, bar);
        m_hBar->MoveTo(GetX(), m_textCanvas->GetY() + m_viewHeight / 2.0 + bar / 2.0);
        m_hBar->Invalidate();
    } else {
        m_viewWidth = width;
        m_viewHeight = height;
        m_textCanvas->MoveTo(cx, cy);
    }
    for (CanvasEntity* c : {m_textCanvas, m_selectionCanvas}) {
        if (!c) continue;
        c->SetCanvasSize(m_viewWidth, m_viewHeight);
        c->EntityBase::Resize(m_viewWidth, m_viewHeight);
        c->Clear();
    }
    // Must precede the layout, which wraps by the widths the objects report after resizing.
    ResizeObjects();
    UpdateObjectClip();
    m_cache.assign(size_t(width) * size_t(height), 0);
    if (m_head) {
        // Remembered as a run and not as a number, because wrapping to another width moves the
        // lines; the view then returns to this run's line.
        const TextRun* atScroll = FindRunAt(m_scrollY);
        // LayoutRuns continues from this state and adds to the line count, so both start afresh.
        // The top stays at m_contentTop, which may be above 0 after lines were dropped.
        m_endX = 0;
        m_endY = m_contentTop;
        m_lineHeight = 0;
        m_lineCount = 0;
        m_contentWidth = 0;
        ResetLineIndex();
        // INT_MAX stands for the whole list: the loop stops at its end.
        const plat::POINT end = LayoutRuns(0, m_contentTop, m_head, INT_MAX);
        m_endX = end.x;
        m_endY = end.y;
        m_scrollY = atScroll ? atScroll->lineTop : m_contentTop;
        m_contentHeight = m_last ? m_last->Bottom() - m_contentTop : 0;
        if (!SingleLine()) m_contentWidth = m_viewWidth;
        ApplyLimit();
        EnsureVisible();
    } else {
        m_contentWidth = m_contentHeight = 0;
        m_scrollY = m_contentTop;
    }
    UpdateObjectClip();
    Redraw(false);
}

void RichText::MoveBy(double dx, double dy) {
    AttachableObject::MoveBy(dx, dy);
    // Inline objects are clipped to the view's rectangle, which has just moved.
    UpdateObjectClip();
}

void RichText::Scale(double sx, double sy) {
    const double oldW = GetWidth(), oldH = GetHeight();
    AttachableObject::Scale(sx, sy);
    // A view without a size has no ratio to scale by, and the divisions below would be by zero.
    if (oldW <= 0 || oldH <= 0) return;
    Resize(int(m_viewWidth * GetWidth() / oldW), int(m_viewHeight * GetHeight() / oldH));
}

void RichText::SetDraggable(bool on) {
    if (!m_backCanvas) {
        AttachableObject::SetDraggable(on);
        return;
    }
    if (!on) {
        m_backCanvas->UnbindEvent(EVT_DRAG);
        return;
    }
    m_backCanvas->BindEventTo(EVT_LBUTTONDOWN, GetId(), EVT_LBUTTONDOWN, 0, 0);
    m_backCanvas->BindEventTo(EVT_DRAG, GetId(), EVT_DRAGMOVE, 0, 0);
}

void RichText::ResizeObjects() {
    for (TextRun* run = m_head; run; run = run->next) {
        if (!(run->flags & RUN_OBJECT)) continue;
        EntityBase* object = GetObjectById(int(run->code));
        if (!object) continue;
        EventRecord resize;
        // The object is told the view's size and picks its own; the run then takes over whatever
        // size results.
        MakeEventRecord(&resize, object->GetId(), MSG_OBJECT_RESIZE, m_viewWidth, m_viewHeight);
        object->OnEvent(&resize);
        // A run stores sizes in 16 bits; without the clamp a width of 65536 would become 0.
        run->width = uint16_t(std::clamp(int(object->GetWidth()), 0, 65535));
        run->height = uint16_t(std::clamp(int(object->GetHeight()), 0, 65535));
    }
}

// ---- appending ----

int RichText::AppendText(const char* text) {
    if (!text || !*text) return 0;
    // Without a caret, text goes to the end; a selection there stays.
    if (!DeleteSelection() && !(m_flags & RTV_CARET)) m_caretRun = nullptr;
    AppendMarkup(text);
    EnsureVisible();
    RequestRedraw();
    return 1;
}

void RichText::AppendAndFree(char* text) {
    AppendText(text);
    delete[] text;
}

void RichText::AppendObject(EntityBase* object) {
    if (!object) return;
    // An object too large for the view gets the chance to shrink before its run records its size.
    if (object->GetWidth() > m_viewWidth || object->GetHeight() > m_viewHeight) {
        EventRecord resize;
        MakeEventRecord(&resize, object->GetId(), MSG_OBJECT_RESIZE, m_viewWidth, m_viewHeight);
        object->OnEvent(&resize);
    }
    if (!DeleteSelection() && !(m_flags & RTV_CARET)) m_caretRun = nullptr;
    if (m_selStart) ClearSelection();
    m_pendFirst = m_pendLast = nullptr;
    m_pendCount = 0;
    // If the pool gives no run, AppendRun ignores the null and FlushRuns finds nothing to add.
    AppendRun(MakeObjectRun(object));
    FlushRuns();
    EnsureVisible();
    RequestRedraw();
}

// Returns the number of bytes used, also when no run could be made, so that a caller stepping
// through the text still moves on.
int RichText::AddCharRun(const char* p) {
    const uint8_t lead = uint8_t(p[0]);
    const bool twoBytes = lead > 0x80;
    // A lead byte with nothing after it is no character: it is dropped, and nothing past the
    // terminator is read.
    if (twoBytes && p[1] == '\0') return 1;
    TextRun* run = NewRun();
    if (!run) return twoBytes ? 2 : 1;
    const int size = std::max(1, int(m_style.font.height));
    // A double-byte character is as wide as it is high and a single-byte one half that: at size 14
    // they take 14 and 7.
    run->width = uint16_t(twoBytes ? size : size / 2);
    run->height = uint16_t(size);
    run->spacing = twoBytes ? 2 * m_letterSpacing : m_letterSpacing;
    run->flags = m_style.runFlags | (twoBytes ? RUN_DOUBLE : RUN_SINGLE);
    // The line feed stays in the list as a run with a width of its own, and the layout ends the
    // line after it.
    if (lead == '\n') run->flags |= RUN_NEWLINE;
    // The lead byte goes into the low half: 0xD6 0xD0 becomes 0xD0D6. Code that turns runs back
    // into text relies on this order.
    run->code = twoBytes ? uint32_t(lead) | uint32_t(uint8_t(p[1])) << 8 : lead;
    run->color = m_style.color;
    run->font = FaceFor(m_style.font.faceName);
    AppendRun(run);
    return twoBytes ? 2 : 1;
}

TextRun* RichText::MakeObjectRun(EntityBase* object) {
    if (GetFlags() & OBJF_TOPMOST) object->SetTopmost();
    const plat::RECT clip = GetViewRect();
    object->SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
    object->SetZ(GetContentDepth());
    object->Invalidate();
    TextRun* run = NewRun();
    if (!run) return nullptr;
    run->flags = RUN_OBJECT;
    run->width = uint16_t(std::clamp(int(object->GetWidth()), 0, 65535));
    run->height = uint16_t(std::clamp(int(object->GetHeight()), 0, 65535));
    // Only the id is kept, so each user looks the object up and has to cope with it being gone.
    run->code = uint32_t(object->GetId());
    run->spacing = 2 * m_letterSpacing;
    run->color = m_style.color;
    return run;
}

void RichText::AppendRun(TextRun* run) {
    if (!run) return;
    run->next = nullptr;
    if (m_pendLast)
        m_pendLast->next = run;
    else
        m_pendFirst = run;
    m_pendLast = run;
    ++m_pendCount;
}

void RichText::MapObject(TextRun* run, int objectId) {
    // The key is the run's address, so the entry must be erased before the pool can hand that
    // block out again.
    if (run) m_objectMap[run] = objectId;
}

int RichText::ObjectOf(const TextRun* run) const {
    auto it = m_objectMap.find(run);
    return it == m_objectMap.end() ? 0 : it->second;
}

void RichText::FlushRuns() {
    TextRun* first = m_pendFirst;
    const int count = m_pendCount;
    m_pendFirst = m_pendLast = nullptr;
    m_pendCount = 0;
    if (!first) return;
    if (m_caretRun && m_head) {
        // Inserted before the caret run: everything after it is laid out anew.
        TextRun* tail = DetachFrom(m_caretRun);
        // The caret run now heads the detached tail, so the caret ends up behind the inserted
        // text.
        AttachRuns(first);
        AttachRuns(tail);
    } else {
        if (m_last)
            m_last->next = first;
        else
            m_head = first;
        TextRun* last = first;
        while (last->next) last = last->next;
        // At the end only the new runs are laid out, which keeps appending cheap however long the
        // text is.
        const plat::POINT end = LayoutRuns(m_endX, m_endY, first, count);
        m_endX = end.x;
        m_endY = end.y;
        m_last = last;
        m_runCount += count;
        m_contentHeight = m_last->Bottom() - m_contentTop;
    }
    ApplyLimit();
}

// Cuts the list before the run and returns the tail still linked; the caller has to attach or free
// it. Null means the run was not found.
TextRun* RichText::DetachFrom(TextRun* run) {
    if (!run || !m_head) return nullptr;
    TextRun* before = nullptr;
    for (TextRun* r = m_head; r && r != run; r = r->next) before = r;
    if (before && before->next != run) return nullptr;  // not in the list
    ResetLineIndex();
    // The tail's runs are taken off the count here, and AttachRuns counts them again when they
    // return.
    for (TextRun* r = run; r; r = r->next) --m_runCount;
    if (run == m_head) {
        m_head = m_last = nullptr;
        m_endX = 0;
        m_endY = m_contentTop;
        m_lineHeight = 0;
    } else {
        // The open end moves back to where the cut run stood, so the next layout starts there.
        m_endX = run->x;
        m_endY = run->lineTop;
        m_last = before;
        m_lineHeight = before->Bottom() - before->lineTop;
        before->next = nullptr;
    }
    return run;
}

void RichText::AttachRuns(TextRun* list) {
    if (!list) return;
    if (m_last)
        m_last->next = list;
    else
        m_head = list;
    int count = 1;
    TextRun* last = list;
    for (; last->next; last = last->next) ++count;
    const plat::POINT end = LayoutRuns(m_endX, m_endY, list, count);
    m_endX = end.x;
    m_endY = end.y;
    m_last = last;
    m_runCount += count;
    // The line count may still include lines of a tail cut off earlier, so it is rebuilt from the
    // positions and not trusted to the layout's additions.
    RecountLines();
}

void RichText::Relayout() {
    // Detaching the head resets the end to the content's top, so attaching the same list places it
    // all again.
    TextRun* all = DetachFrom(m_head);
    m_lineCount = 0;
    AttachRuns(all);
}

void RichText::RecountLines() {
    m_lineCount = 0;
    m_runCount = 0;
    m_contentWidth = 0;
    int lastTop = INT_MIN, bottom = m_contentTop;
    for (const TextRun* r = m_head; r; r = r->next) {
        ++m_runCount;
        if (r->flags & RUN_HIDDEN) continue;
        // Counts changes of line top, that is, finished lines: three lines with the last still
        // open give 2.
        if (lastTop != INT_MIN && r->lineTop != lastTop) ++m_lineCount;
        lastTop = r->lineTop;
        bottom = r->Bottom();
        m_contentWidth = std::max(m_contentWidth, r->Right());
    }
    // A closed last line counts too: the layout stands on the next line.
    if (m_last && m_endY != lastTop && lastTop != INT_MIN) ++m_lineCount;
    m_contentHeight = bottom - m_contentTop;
}

// ---- line layout ----

void RichText::PlaceLine(TextRun* first, TextRun* stop, int resume, int lineTop, int height) {
    if (resume != 0 && height > m_lineHeight) {
        // The line grew taller than when its first runs were placed: all of it moves down.
        for (TextRun* r = m_head; r; r = r->next)
            if (!(r->flags & RUN_HIDDEN) && r->lineTop == lineTop) {
                first = r;
                break;
            }
        m_boundX = 0;
        m_boundY = lineTop - 1;
        resume = 0;
    }
    int x = resume;
    const TextRun* previous = nullptr;
    for (TextRun* r = first; r && r != stop; r = r->next) {
        // A hidden run takes no width; it shares the position of the visible run before it.
        if (r->flags & RUN_HIDDEN) {
            r->x = previous ? previous->x : x;
            r->y = previous ? previous->y : lineTop;
            r->lineTop = lineTop;
            continue;
        }
        r->x = x;
        // Aligns bottoms: on a line at 100 with a height of 20, a run 14 high gets y 106.
        r->y = lineTop + height - r->height;
        r->lineTop = lineTop;
        x += r->width + r->spacing;
        previous = r;
    }
}

plat::POINT RichText::LayoutRuns(int startX, int lineTop, TextRun* first, int count) {
    if (SingleLine()) {
        // Without wrapping there is one line as tall as the view, and m_lineCount is not raised.
        m_lineHeight = m_viewHeight;
        int x = startX;
        int n = 0;
        const TextRun* previous = nullptr;
        for (TextRun* r = first; r && n < count; r = r->next, ++n) {
            if (r->flags & RUN_HIDDEN) {
                r->x = previous ? previous->x : x;
                r->y = previous ? previous->y : lineTop;
                r->lineTop = lineTop;
                continue;
            }
            r->x = x;
            // Leaves one pixel below: in a view 20 high, a run of 18 stands at y 1. Taller runs
            // are held at 0 or lower down, not above.
            r->y = std::max(0, lineTop + m_viewHeight - r->height - 1);
            r->lineTop = lineTop;
            x += r->width + r->spacing;
            m_contentWidth = std::max(m_contentWidth, x);
            previous = r;
        }
        return plat::POINT{x, lineTop};
    }
    const int width = m_viewWidth;
    // The open line's height from the last call, kept because m_lineHeight is overwritten when a
    // line closes.
    const int storedHeight = m_lineHeight;
    int x = startX, resume = startX, h = storedHeight;
    TextRun* lineFirst = first;
    TextRun* r = first;
    int n = 0;
    // Looks no further than the `count` runs of this call.
    auto nextVisible = [&](TextRun* from, int at) {
        for (; from && at < count; from = from->next, ++at)
            if (!(from->flags & RUN_HIDDEN)) return from;
        return static_cast<TextRun*>(nullptr);
    };
    auto close = [&](int height) {
        ++m_lineCount;
        // The step includes line spacing, while the runs themselves are placed by the bare height.
        lineTop += Advance(height);
        x = 0;
        resume = 0;
        h = 0;
        m_lineHeight = 0;
    };
    while (r && n < count) {
        TextRun* next = r->next;
        if (r->flags & RUN_HIDDEN) {
            r = next;
            ++n;
            continue;
        }
        const int w = r->width + r->spacing;
        if (x + w > width) {
            if (x > 0) {
                // The line that was left open by the last call ends before this run.
                PlaceLine(lineFirst, r, resume, lineTop, h);
                close(h);
            }
            lineFirst = r;
            if (w > width) {
                // Wider than the view: it stands alone and the text goes on below it.
                PlaceLine(r, next, 0, lineTop, r->height);
                ++m_lineCount;
                lineTop += r->height;
                lineFirst = next;
                r = next;
                ++n;
                continue;
            }
        }
        x += w;
        h = std::max(h, int(r->height));
        const bool ends = r->flags & RUN_NEWLINE;
        TextRun* following = nextVisible(next, n + 1);
        // Looks one visible run ahead: in a width of 100 with x at 90, a following run of 10 still
        // fits and one of 14 closes the line now. With none following, the line stays open for the
        // next call.
        const bool goesOn =
            !ends && (!following || x + following->width + following->spacing <= width);
        if (!goesOn) {
            // PlaceLine compares against the height from before this call. This matters only while
            // `resume` is not 0, so on the continued line.
            m_lineHeight = storedHeight;
            // Hidden runs before the next visible one are placed with this line, not the next.
            PlaceLine(lineFirst, following ? following : next, resume, lineTop, h);
            close(h);
            lineFirst = following;
        }
        r = next;
        ++n;
    }
    // The unfinished line gets positions but is neither counted nor stepped past, so the next
    // append can continue it.
    if (lineFirst && (x > 0 || h > 0)) {
        m_lineHeight = storedHeight;
        PlaceLine(lineFirst, r, resume, lineTop, h);
    }
    m_contentWidth = std::max(m_contentWidth, x);
    m_lineHeight = h;
    return plat::POINT{x, lineTop};
}

// ---- the line limit ----

void RichText::ApplyLimit() {
    while (m_lineCount > m_maxLines)
        if (!DropOldestLine()) break;  // a limit below 1 stops when nothing can go
    m_contentHeight = m_last ? m_last->Bottom() - m_contentTop : 0;
    if (m_contentHeight > m_viewHeight && m_last) {
        if (m_flags & RTV_CARET) {
            const int line = m_last->Bottom() - m_last->lineTop;
            // A caret needs room for one more line below the text. With a line step of 20 and
            // m_extraBottom of 8, 20 is added.
            m_contentHeight += std::max(Advance(line), m_extraBottom);
        } else {
            m_contentHeight += m_extraBottom;
        }
    }
    // Content that fits the view has nowhere to scroll, so it shows from its top.
    if (m_contentHeight < m_viewHeight) m_scrollY = m_contentTop;
}

bool RichText::DropOldestLine() {
    if (m_lineCount < 2 || !m_head) return false;
    const int b = m_head->Bottom();
    // Runs on a line share their bottom edge, so this takes exactly the first line's worth; the
    // last run is kept in any case.
    while (m_head && m_head->Bottom() == b && m_head != m_last) {
        TextRun* gone = m_head;
        m_head = gone->next;
        // The index's lines stand in list order: a line going first is its first entry.
        if (!m_lineIndex.empty() && m_lineIndex.front() == gone) m_lineIndex.pop_front();
        // Pointers to the run are dropped before its block goes back to the pool; a null caret run
        // means the end of the text.
        if (m_indexEnd == gone) ResetLineIndex();
        if (m_caretRun == gone) m_caretRun = nullptr;
        if (m_selStart == gone || m_selEnd == gone) m_selStart = m_selEnd = nullptr;
        RemoveObjectRun(gone);
        --m_runCount;
    }
    m_contentHeight -= b - m_contentTop;
    // The top moves down instead of every remaining run moving up: dropping a line from 0 to 20
    // sets it to 20 and the other positions stay valid.
    m_contentTop = b;
    m_scrollY = std::max(m_scrollY, b);
    --m_lineCount;
    return true;
}

// Gives back the run along with what it holds. The caller must have unlinked it already and cannot
// read it afterwards.
void RichText::RemoveObjectRun(TextRun* run) {
    if (!run) return;
    if (run->flags & RUN_OBJECT) {
        if (EntityBase* object = GetObjectById(int(run->code))) RemoveObject(object, true);
        m_drawn.erase(std::remove(m_drawn.begin(), m_drawn.end(), int(run->code)), m_drawn.end());
        m_objectMap.erase(run);
    }
    // A link has one object for all its runs, mapped to the first, so only that run's removal
    // takes it away.
    if ((run->flags & RUN_LINK) && (run->flags & RUN_LINK_START)) {
        if (EntityBase* link = GetObjectById(ObjectOf(run))) {
            // Cleared first, so the hover state does not point to a removed link.
            if (link == m_hoveredLink) m_hoveredLink = nullptr;
            RemoveObject(link, true);
        }
        m_objectMap.erase(run);
    }
    m_pool.Free(run);
}

int RichText::Clear() {
    HideDrawnObjects();
    ClearSelection();
    // Links and inline objects go while the map and the list can still be read; both are emptied
    // below.
    for (const auto& [run, id] : m_objectMap)
        if (EntityBase* object = GetObjectById(id)) RemoveObject(object, true);
    for (const TextRun* r = m_head; r; r = r->next)
        if (r->flags & RUN_OBJECT)
            if (EntityBase* object = GetObjectById(int(r->code))) RemoveObject(object, true);
    m_objectMap.clear();
    // The content top returns to 0, undoing the shift left by dropped lines.
    m_endX = m_endY = m_contentTop = m_scrollX = m_scrollY = 0;
    m_contentHeight = m_contentWidth = m_lineHeight = m_lineCount = m_runCount = 0;
    m_cachedTop = 0x0F000000;
    m_caretRun = m_head = m_last = nullptr;
    ResetLineIndex();
    m_pendFirst = m_pendLast = nullptr;
    m_pendCount = 0;
    m_hoveredLink = nullptr;
    // Faces after the first two can go, as the runs that pointed to them are being discarded.
    m_faceCount = std::min(m_faceCount, 2);
    if (m_textCanvas) {
        m_textCanvas->Clear();
        m_textCanvas->Invalidate();
    }
    // Releases all run blocks at once, so none is freed singly; by now no member set above refers
    // to one.
    m_pool.Reset();
    UpdateScrollBar();
    if (CaretShown()) UpdateCaret(nullptr);
    return 1;
}

std::string RichText::RunText(const TextRun* run) const {
    if (!run) return {};
    if (run->flags & RUN_OBJECT) {
        // The cast gives null for an object that is gone or is not an InlineObject, and the run
        // then counts as empty text.
        auto* object = dynamic_cast<InlineObject*>(Lookup(int(run->code)));
        return object ? object->GetText() : std::string();
    }
    std::string text(1, char(run->code & 0xFF));
    if (run->flags & RUN_DOUBLE) text += char(run->code >> 8);
    return text;
}

void RichText::OpenUrl(const char* url) {
    // Only web addresses and the program's own folders open; markup cannot start anything else.
    if (url) plat::ShellExecute(0, "open", url, nullptr, nullptr, plat::SW_SHOWNORMAL);
}

int RichText::OnUrlLoad(const std::string&, const std::string&, int, const std::string*) {
    return 0;
}
