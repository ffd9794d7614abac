// The user list's rows: drawing, the row menu, the row events and the allowed lookers.
#include "side_panel/user_list_block.h"

#include <algorithm>

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "engine/rect_panel.h"
#include "framework/chat_line.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/game_server_client.h"
#include "game/table_links.h"
#include "platform/display.h"
#include "services/truncate_with_dots.h"
#include "side_panel/chat_text_view.h"
#include "side_panel/input_bar.h"
#include "side_panel/player_call.h"
#include "side_panel/pop_menu.h"
#include "side_panel/pop_menu_item.h"

namespace {

// The canvas is created with this colour and then takes the same value as its colour key, so both
// uses in Create must stay in step.
constexpr uint32_t kKeyColor = 0xff00ff;
constexpr const char* kRowPicture = "UserListBlock";

// The menu's items, in order.
enum MenuItem { MI_NAME, MI_DETAILS, MI_SILVER, MI_SCORE, MI_LEVEL, MI_LOOK, MI_CALL, MI_COPY };

std::string Cut(const std::string& text, int size) {
    return TruncateWithDots(text, size);
}

}  // namespace

// Sizes below 1 are raised to 1 for the canvas. If no canvas comes back, the block stays without
// one and the drawing and hit-testing methods return early on the null pointer. The canvas's
// pointer events are bound to this block's id, which is how they reach OnEvent.
void CUserListBlock::Create(int width, int height) {
    m_canvas = CreateCanvas(std::max(1, width), std::max(1, height), kKeyColor);
    if (!m_canvas) return;
    m_canvas->SetColorKey(kKeyColor);
    m_canvas->SetPen(0, 1.0);
    m_canvas->SetAlpha(1.0);
    m_canvas->Clear();
    Attach(m_canvas, LINK_PART);
    Resize(width, height);
    m_canvas->BindEventTo(EVT_LBUTTONDOWN, GetId(), ULB_ROW_LEFT_PRESS, 0, 0);
    m_canvas->BindEventTo(EVT_RBUTTONDOWN, GetId(), ULB_ROW_RIGHT_PRESS, 0, 0);
    m_canvas->BindEventTo(EVT_MOUSEMOVE, GetId(), ULB_POINTER_MOVED, 0, 0);
    m_canvas->BindEventTo(EVT_MOUSELEAVE, GetId(), ULB_POINTER_LEFT, 0, 0);
    SetFocusable(true);
}

void CUserListBlock::BuildMenu() {
    // A second call does nothing, and neither does a call before the block belongs to an object
    // module. In that case m_menu stays null and ShowMenu has no effect, so BuildMenu has to
    // follow the adding of the block.
    if (m_menu || !GetObjectModule()) return;
    m_menu = new CPopMenu;
    GetObjectModule()->AddObject(m_menu, nullptr);
    m_menu->Create(162, 30, 12, 0xF0F0F0);
    m_menu->SetFocusable(true);
    m_menu->SetZ(GetZ() + 100);
    struct Item {
        const char* text;
        int32_t code;
        int bold;
    };
    // The order must match MenuItem, because FillMenu finds each item by that index. The items
    // with an empty text get theirs in FillMenu from the selected row, except for the name,
    // silver, score and level values no text is ever set here.
    const Item items[] = {
        {"", ULB_INFO_ITEM, 0},           {"查看详细", ULB_VIEW_DETAILS, 1},
        {"", ULB_INFO_ITEM, 0},           {"", ULB_INFO_ITEM, 0},
        {"", ULB_INFO_ITEM, 0},           {"允许旁观看牌", ULB_TOGGLE_LOOK_PERMIT, 1},
        {"呼叫玩家", ULB_CALL_PLAYER, 1}, {"复制玩家名", ULB_COPY_NAME, 1},
    };
    for (size_t i = 0; i < std::size(items); ++i) {
        EventRecord click;
        MakeEventRecord(&click, GetId(), items[i].code, 0, 0);
        m_menu->AddItem(items[i].text, &click, 0, 0, items[i].bold);
        // FillMenu's indices count the items alone: MI_LOOK is still 5 although three separators
        // come before it. A separator can therefore move without changing MenuItem, while a new
        // item cannot be inserted without it.
        if (i == MI_NAME || i == MI_DETAILS || i == MI_LEVEL) m_menu->AddSeparator();
    }
    m_menu->Hide();
}

// The row is stored unchecked; both press handlers first make sure that it holds a user. The
// menu's actions later work on this stored row, not on the one under the pointer.
void CUserListBlock::Select(int row) {
    m_selected = row;
    PlaySoundEffect("SndSelectBlock", 1, nullptr);
}

// Showing works on m_selected, so Select has to come first; without a valid selected row nothing
// is shown. Hiding leaves the selection alone, which lets the action handlers close the menu first
// and still read the chosen row afterwards.
void CUserListBlock::ShowMenu(int show, int x, int y) {
    if (!m_menu) return;
    if (!show) {
        m_menu->Hide();
        m_menu->Invalidate();
        return;
    }
    const UserListRecord* row = GetRow(m_selected);
    if (!row) return;
    SetFocus(m_menu->GetId());
    PlaceMenu(x, y);
    FillMenu(*row);
    for (int i = 0; CPopMenuItem* item = m_menu->GetItem(i); ++i) item->DrawState(0);
    m_menu->Show();
    m_menu->Invalidate();
}

void CUserListBlock::PlaceMenu(int x, int y) {
    const double w = m_menu->GetWidth(), h = m_menu->GetHeight();
    if (x < 0 || y < 0) {
        m_menu->MoveTo(GetRight() - 10, GetTop() + h / 2);
        return;
    }
    // The position is the menu's centre, so half its size is added to put its upper left corner
    // just beside the pointer. With a width of 162 and x = 669, cx is 751.5; if the panel ends at
    // 800, the right edge at 832.5 is too far and cx becomes 800 - 81 = 719.
    double cx = x + (w + 1) / 2 + 1, cy = y + (h + 1) / 2 + 1;
    // Pulled back inside the side panel.
    if (EntityBase* panel = FindObject("SubSystem")) {
        const plat::RECT r = ScreenRectOf(panel);
        if (cx + w / 2 > r.right) cx = r.right - w / 2;
        if (cy + h / 2 > r.bottom) cy = r.bottom - h / 2;
    }
    m_menu->MoveTo(cx, cy);
}

void CUserListBlock::FillMenu(const UserListRecord& row) {
    CGameApp* app = GetGameApp();
    const PlayerRecord& p = row.player;
    if (CPopMenuItem* item = m_menu->GetItem(MI_NAME)) {
        PictureView icon;
        const std::string picture = GetTableCharacterPicture(p.characterId, 1);
        GetRes(&icon, picture.c_str(), 0);
        if (icon.record && icon.height > 30) icon.height = 30;
        item->SetIcon(icon);
        item->SetText(plat::FieldText(p.name).c_str());
    }
    if (CPopMenuItem* item = m_menu->GetItem(MI_SILVER))
        item->SetText(FormatText("银子：%d两", p.silver).c_str());
    if (CPopMenuItem* item = m_menu->GetItem(MI_SCORE))
        item->SetText(FormatText("积分：%d分", p.score).c_str());
    if (CPopMenuItem* item = m_menu->GetItem(MI_LEVEL))
        item->SetText(FormatText("级别：%s", plat::FieldText(p.levelName).c_str()).c_str());
    // Without the application the call and look items keep whatever state they had, since both
    // depend on the chairs and on who is a spectator.
    if (!app) return;
    const bool ownIsSpectator = app->IsLookOn() != 0;
    const int chair = app->GetUserChair(p.userId);
    const bool rowIsSpectator = app->IsLookOnUser(p.userId) != 0;
    if (CPopMenuItem* item = m_menu->GetItem(MI_CALL)) {
        // The own user (on the own chair and no spectator) and users without a chair cannot be
        // called; a spectator watching the own chair can.
        const bool self = chair == app->GetChairNo() && !rowIsSpectator;
        item->EnableWithEvent(!ownIsSpectator && chair != -1 && !self);
    }
    if (CPopMenuItem* item = m_menu->GetItem(MI_LOOK)) {
        const bool can =
            app->IsPlaying() && rowIsSpectator && !ownIsSpectator && chair == app->GetChairNo();
        // The caption names what a click would do, the opposite of the present state. When the
        // item is disabled the caption falls back to the allowing text, even if the user is still
        // in the permit set.
        item->SetText(can && IsLookPermitted(p.userId) ? "禁止旁观看牌" : "允许旁观看牌");
        item->EnableWithEvent(can);
    }
}

// Both indices point into m_rows and would refer to other users once the rows are filled again.
// The look permits are kept by user id instead, so they survive a reload and have their own reset.
void CUserListBlock::Clear() {
    m_rows.clear();
    m_selected = -1;
    m_hover = -1;
}

// Only the pointer is kept: the vector must outlive its use here, and changes to it show at the
// next drawing. With null, rows get their background but no cells.
void CUserListBlock::SetColumns(const std::vector<UserListColumn>* columns) {
    m_columns = columns;
}

// The new row's index is the returned count minus 1. Nothing is drawn until RedrawAll or DrawRow
// runs.
int CUserListBlock::AddRecord(const UserListRecord& record) {
    m_rows.push_back(record);
    return int(m_rows.size());
}

int CUserListBlock::RedrawAll() {
    for (int row = 0; row < int(m_rows.size()); ++row) DrawRow(row);
    if (m_canvas) m_canvas->Invalidate();
    return 1;
}

void CUserListBlock::DrawRow(int row) {
    const UserListRecord* r = GetRow(row);
    if (!m_canvas || !r) return;
    const int h = GetRowHeight(), w = m_canvas->GetCanvasWidth(), y = row * h;
    CGameApp* app = GetGameApp();
    m_canvas->ClearRect(0, y, w, y + h);
    m_canvas->SetPen(app ? app->GetPlayerViewTextColor() : 0, 1.0);
    PictureView back;
    // Frame 0 is the lit row, and frames 1 and 2 alternate. Row 0 has parity 1 and gets 1 % 2 + 1
    // = 2; row 1 has parity 2 and gets 2 % 2 + 1 = 1.
    GetRes(&back, kRowPicture, r->hover ? 0 : r->parity % 2 + 1);
    if (back.record) m_canvas->DrawPicture(&back, 0, y, w, h, 0, 1.0);
    m_canvas->Invalidate();
    // A blank row ends here with its background only, so its zeroed score and silver are not
    // written out as numbers.
    if (r->player.userId < 1) return;
    const bool own = app && r->player.userId == app->GetUserID();
    m_canvas->SetFont(12, own ? 700 : 400, "宋体");
    if (!m_columns) return;
    int x = 0;
    for (const UserListColumn& column : *m_columns) {
        DrawCell(column, *r, x, y);
        // Cells start at the sum of the widths before them: with columns of 138 and 60, the second
        // starts at 138 and a third at 198.
        x += column.width;
    }
}

std::string CUserListBlock::CellText(const UserListColumn& column, const UserListRecord& row) {
    const PlayerRecord& p = row.player;
    switch (column.kind) {
        case ULC_NAME:
            return plat::FieldText(p.name);
        case ULC_SCORE:
            return FormatText("%d", p.score);
        case ULC_SILVER:
            return FormatText("%d", p.silver);
        case ULC_LEVEL:
            return Cut(plat::FieldText(p.levelName), 10);
        case ULC_WEALTH:
            return Cut(GetWealthLevelName(p.silver), 10);
        case ULC_WATCHED: {
            CGameApp* app = GetGameApp();
            // Only a spectator has a text here: the name of the user on the chair he watches.
            // Seated players get an empty cell.
            return p.lookOn && app ? Cut(app->GetChairUserName(p.chair), 10) : std::string();
        }
        case ULC_NICKNAME:
            return Cut(plat::FieldText(p.nickname), 12);
        case ULC_GENDER:
            return p.gender == 1 ? "美女" : p.gender == 0 ? "帅哥" : "";
        default:
            return std::string();
    }
}

void CUserListBlock::DrawCell(const UserListColumn& column, const UserListRecord& row, int x,
                              int y) {
    if (column.kind == ULC_NAME) {
        DrawNameCell(row, x, y);
        return;
    }
    const std::string text = CellText(column, row);
    if (!text.empty()) m_canvas->DrawTextAt(x + 4, y + 12, text.c_str());
}

void CUserListBlock::DrawNameCell(const UserListRecord& row, int x, int y) {
    const PlayerRecord& p = row.player;
    PictureView icon;
    if (p.lookOn) {
        GetRes(&icon, "bit_LookOn", 0);
        // The spectator picture keeps its size and is centred in a 32 by 30 box. A 16 by 16
        // picture lands at x + 1 + 8 and y + 3 + 7. A player's picture is stretched to 32 by 30
        // instead, so the name can start at x + 34 in both cases.
        if (icon.record)
            m_canvas->DrawPicture(&icon, x + 1 + (32 - icon.width) / 2,
                                  y + 3 + (30 - icon.height) / 2, icon.width, icon.height, 0, 1.0);
    } else {
        const std::string picture = GetTableCharacterPicture(p.characterId, 1);
        if (!picture.empty() && GetRes(&icon, picture.c_str(), 0)->record)
            m_canvas->DrawPicture(&icon, x + 1, y + 1, 32, 30, 0, 1.0);
    }
    m_canvas->DrawTextAt(x + 34, y + 12, plat::FieldText(p.name).c_str());
}

void CUserListBlock::Resize(double width, double height) {
    const int w = std::max(1, int(width)), h = std::max(1, int(height));
    if (m_canvas) {
        m_canvas->SetCanvasSize(w, h);
        // The qualified call runs the base class's Resize directly, bypassing any override in the
        // canvas class; the pixel size has already been set by the line before.
        m_canvas->EntityBase::Resize(w, h);
        m_canvas->Invalidate();
    }
    EntityBase::Resize(w, h);
    Invalidate();
}

// Frame 0 gives the height for all rows. The result is 0 when the picture is not found, so callers
// that divide by it must test it first, as RowAt does.
int CUserListBlock::GetRowHeight() {
    PictureView view;
    GetRes(&view, kRowPicture, 0);
    return view.record ? view.height : 0;
}

int CUserListBlock::RowAt(int x, int y) {
    if (!m_canvas) return -1;
    // Rows scrolled out of view still lie on the canvas, so a point is tested against the clip
    // rectangle before the canvas. The right and bottom edges are outside.
    if (GetFlags() & OBJF_CLIP) {
        plat::RECT clip;
        GetClipRect(&clip);
        if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return -1;
    }
    const double left = m_canvas->GetLeft(), top = m_canvas->GetTop();
    if (x < left || x >= left + m_canvas->GetCanvasWidth() || y < top ||
        y >= top + m_canvas->GetCanvasHeight())
        return -1;
    const int h = GetRowHeight();
    if (h <= 0) return -1;
    // With the canvas top at 100, a row height of 30 and y = 165, this gives 65 / 30, cut to row
    // 2. The result is not compared with the number of rows; GetRow and Row do that.
    return int((y - top) / h);
}

const UserListRecord* CUserListBlock::GetRow(int row) const {
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

UserListRecord* CUserListBlock::Row(int row) {
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

std::string CUserListBlock::GetName(int row) {
    const UserListRecord* r = GetRow(row);
    return r ? plat::FieldText(r->player.name) : std::string();
}

// A missing row reads as 0, the same as a blank row's user id. The handlers' single test for a
// user id above 0 therefore rejects blank rows, rows past the end and the -1 from RowAt together.
int32_t CUserListBlock::Value(int row, int32_t PlayerRecord::*field) const {
    const UserListRecord* r = GetRow(row);
    return r ? r->player.*field : 0;
}

int32_t CUserListBlock::GetUserId(int row) {
    return Value(row, &PlayerRecord::userId);
}

int32_t CUserListBlock::GetCharacter(int row) {
    return Value(row, &PlayerRecord::characterId);
}

int32_t CUserListBlock::GetSilver(int row) {
    return Value(row, &PlayerRecord::silver);
}

int32_t CUserListBlock::GetScore(int row) {
    return Value(row, &PlayerRecord::score);
}

std::string CUserListBlock::GetLevelText(int row) {
    const UserListRecord* r = GetRow(row);
    return r ? plat::FieldText(r->player.levelName) : std::string();
}

void CUserListBlock::RemoveLookPermit(const PlayerRecord& record) {
    m_lookPermits.erase(record.userId);
    // Erasing the last id can leave the set's buckets allocated; swapping with a fresh set
    // releases them. An id that is not in the set is simply ignored.
    if (m_lookPermits.empty()) std::unordered_set<int32_t>().swap(m_lookPermits);
}

void CUserListBlock::ResetLookPermits() {
    std::unordered_set<int32_t>().swap(m_lookPermits);
}

int CUserListBlock::OnEvent(EventRecord* event) {
    switch (event->code) {
        case ULB_ROW_LEFT_PRESS:
            OnLeftPress(event);
            return 1;
        case ULB_ROW_RIGHT_PRESS:
            OnRightPress(event);
            return 1;
        case ULB_POINTER_MOVED:
            OnPointerMoved(event);
            return 1;
        case ULB_POINTER_LEFT:
            OnPointerLeft();
            return 1;
        case ULB_CLOSE_MENU:
            ShowMenu(0, 0, 0);
            return 1;
        case ULB_INFO_ITEM:
            if (m_menu && m_menu->IsVisible()) ShowMenu(0, 0, 0);
            return 1;
        case ULB_COPY_NAME:
            CopyName();
            return 1;
        case ULB_VIEW_DETAILS:
            ViewDetails();
            return 1;
        case ULB_CALL_PLAYER:
            CallPlayer();
            return 1;
        case ULB_TOGGLE_LOOK_PERMIT:
            ToggleLookPermit();
            return 1;
        default:
            return AttachableObject::OnEvent(event);
    }
}

namespace {
// Meaningful only for the canvas's pointer events, whose param2 carries the address of the input
// state. The handlers return when it is null.
const InputState* InputOf(const EventRecord* event) {
    return reinterpret_cast<const InputState*>(event->param2);
}
}  // namespace

void CUserListBlock::OnLeftPress(const EventRecord* event) {
    const InputState* input = InputOf(event);
    if (!input) return;
    const int row = RowAt(input->x, input->y);
    // A press on a blank row or outside the rows returns before anything changes, so the selection
    // stays and an open menu is not closed by it.
    if (GetUserId(row) <= 0) return;
    Select(row);
    ShowMenu(0, 0, 0);
    // Clicking a name starts a chat line addressed to that user. The input takes markup: the
    // name, the user's own choice, goes in escaped.
    if (auto* bar = dynamic_cast<CInputBar*>(FindObject("InputBar")))
        bar->AppendInput(FormatChatLine("%s，", GetName(row)).c_str());
}

void CUserListBlock::OnRightPress(const EventRecord* event) {
    const InputState* input = InputOf(event);
    if (!input) return;
    const int row = RowAt(input->x, input->y);
    if (GetUserId(row) <= 0) return;
    // The selection must be made before ShowMenu, which reads m_selected to fill the menu.
    Select(row);
    ShowMenu(1, input->x, input->y);
}

void CUserListBlock::SetHover(int row, int on) {
    if (UserListRecord* r = Row(row)) {
        r->hover = on;
        DrawRow(row);
    }
}

void CUserListBlock::OnPointerMoved(const EventRecord* event) {
    const InputState* input = InputOf(event);
    if (!input) return;
    const int row = RowAt(input->x, input->y);
    // Staying on one row costs no redraw. Moving onto a blank row keeps the last user's row lit
    // until another user's row is entered or the pointer leaves.
    if (row == m_hover || GetUserId(row) <= 0) return;
    // The old row is put out before m_hover changes, as its index is lost afterwards. An index of
    // -1 is harmless here because SetHover ignores rows that do not exist.
    SetHover(m_hover, 0);
    m_hover = row;
    SetHover(row, 1);
}

void CUserListBlock::OnPointerLeft() {
    SetHover(m_hover, 0);
    m_hover = -1;
}

void CUserListBlock::CopyName() {
    if (GetRow(m_selected)) plat::SetClipboardText(GetName(m_selected));  // failures ignored
    ShowMenu(0, 0, 0);
}

void CUserListBlock::ViewDetails() {
    ShowMenu(0, 0, 0);
    if (!GetRow(m_selected)) return;
    CGameApp* app = GetGameApp();
    // A null application or a frame of another class both give a null pointer here, and then no
    // popup is asked for.
    if (auto* frame = dynamic_cast<CGameFrame*>(app ? app->GetGameFrame() : nullptr))
        frame->ShowPopupForUser(GetUserId(m_selected), 1);
}

void CUserListBlock::CallPlayer() {
    ShowMenu(0, 0, 0);
    const int32_t user = GetUserId(m_selected);
    if (!CanCallPlayer(user)) return;
    PlaySoundEffect("SndFa", 1, nullptr);
    CallPlayerAtTable(user);
}

void CUserListBlock::ToggleLookPermit() {
    ShowMenu(0, 0, 0);
    CGameApp* app = GetGameApp();
    const int32_t user = GetUserId(m_selected);
    // Checked again at the click, because the user may have stopped watching since the menu was
    // filled.
    if (!app || user < 1 || !app->IsLookOnUser(user)) return;
    CGameServerClient* client = app->GetGameClient();
    const bool allowed = IsLookPermitted(user);
    std::string text;
    // The server is told first, with 1 to allow and 0 to forbid. If the sending fails, the permit
    // set stays as it was and no chat line appears.
    if (!client || !client->SendGameValue(text, user, allowed ? 0 : 1)) return;
    if (allowed) {
        m_lookPermits.erase(user);
    } else {
        m_lookPermits.insert(user);
    }
    // Both names are the players' own choice: escaped, so neither can open a tag in the chat.
    app->ShowChatLine(FormatChatLine(" <c=%d>%s%s%s看牌 \r\n", int(kLookPermitLineColor),
                                     app->GetUserName(app->GetUserID()), allowed ? "禁止" : "允许",
                                     app->GetUserName(user)));
}
