// A match list row: its canvas, its drawing and its width from the view.
#include "side_panel/match_list_block.h"

#include <algorithm>

#include "engine/canvas_entity.h"
#include "engine_ui/rich_text.h"
#include "framework/common_utils.h"

namespace {

// Draws one ranking row on its own canvas and redraws it when its look or width changes. Build
// makes the canvas, binds four mouse events to the list with the row's id, stores the record and
// kind, and draws. SetHighlight and the resize message only change state and end in the same Draw,
// which asks GetFrame for the picture frame and GetResultText for the last column.
constexpr uint32_t kKeyColor = 0xff00ff;
constexpr uint32_t kTextColor = 4282664;
constexpr uint32_t kHighlightTextColor = 4223874;
constexpr const char* kRowPicture = "MatchListBlock";

}  // namespace

void CMatchListBlock::Build(int listId, int width, int height, const MatchRankRow& row, int kind) {
    m_canvas = CreateCanvas(std::max(1, width), std::max(1, height), kKeyColor);
    // On failure the record and kind keep their zero defaults, and later calls of Draw return at
    // once.
    if (!m_canvas) return;
    m_canvas->SetColorKey(kKeyColor);
    Attach(m_canvas, LINK_PART);
    m_canvas->BindEventTo(EVT_LBUTTONDOWN, listId, MLB_LEFT_PRESS, GetId(), 0);
    m_canvas->BindEventTo(EVT_RBUTTONDOWN, listId, MLB_RIGHT_PRESS, GetId(), 0);
    m_canvas->BindEventTo(EVT_MOUSEENTER, listId, MLB_POINTER_ENTER, GetId(), 0);
    m_canvas->BindEventTo(EVT_MOUSELEAVE, listId, MLB_POINTER_LEAVE, GetId(), 0);
    m_row = row;
    m_kind = kind;
    Draw();
}

int CMatchListBlock::GetFrame() const {
    // Frame 0 is the lit one and goes before the kind. The own row shares frame 1 with kind 1 and
    // differs from it by its bold text.
    if (m_highlighted) return 0;
    return m_kind == kMatchOwnRowKind ? 1 : m_kind;
}

void CMatchListBlock::Draw() {
    if (!m_canvas) return;
    m_canvas->Clear();
    PictureView back;
    GetRes(&back, kRowPicture, GetFrame());
    const int w = m_canvas->GetCanvasWidth(), h = m_canvas->GetCanvasHeight();
    if (back.record) m_canvas->DrawPicture(&back, 0, 0, w, h, 0, 1.0);
    m_canvas->SetPen(m_highlighted ? kHighlightTextColor : kTextColor, 1.0);
    m_canvas->SetFont(12, m_kind == kMatchOwnRowKind ? 700 : 400, "宋体");
    const int cy = h / 2;
    // The columns are centred at one eighth, one half and seven eighths of the width: at 160 wide,
    // at 20, 80 and 140.
    m_canvas->DrawTextCentred(w / 8, cy, FormatText("%d", m_row.rank).c_str());
    m_canvas->DrawTextCentred(w / 2, cy, GetPlayerName().c_str());
    m_canvas->DrawTextCentred(w * 7 / 8, cy, GetResultText().c_str());
    m_canvas->Invalidate();
}

void CMatchListBlock::SetHighlight(int on) {
    // Any non-zero value counts as on, and the row is redrawn even if the state stays the same.
    m_highlighted = on ? 1 : 0;
    Draw();
}

std::string CMatchListBlock::GetResultText() const {
    // An eliminated player of status -4 still shows his score.
    const bool out = m_row.outFlag != 0 && m_row.status != -4;
    return out ? std::string("出局") : FormatText("%d", m_row.score);
}

std::string CMatchListBlock::GetPlayerName() const {
    return plat::FieldText(m_row.name);
}

int CMatchListBlock::OnEvent(EventRecord* event) {
    if (event->code != MSG_OBJECT_RESIZE) return InlineObject::OnEvent(event);
    const int width = int(event->param1);
    // Only the width follows the message; the height stays. A width of 0 or less changes nothing,
    // yet the message still counts as handled.
    if (m_canvas && width > 0) {
        const int h = m_canvas->GetCanvasHeight();
        m_canvas->SetCanvasSize(width, h);
        m_canvas->Resize(width, h);
        // The columns depend on the canvas width, so the row is drawn again after the canvas has
        // its new size.
        Draw();
    }
    return 1;
}
