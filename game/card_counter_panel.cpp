// The card counter: its lists, the board in its display modes, the menu and the seat boards.
#include "game/card_counter_panel.h"

#include <algorithm>
#include <cstdio>

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "engine_ui/menu_item.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/popup_menu.h"
#include "framework/game_app.h"
#include "game/table_links.h"
#include "rules/cards.h"

namespace {

// Keeps a list of the cards left and one list per seat, and paints them on a main board and on
// seat boards made when first opened. Reset, AddCard, RemoveCard and AddSeatCard change the lists;
// the drawing methods read them afresh. OnCreate has to run before Redraw has a board to paint on.
// Clicks return through OnEvent, which opens the menu and, from its items, the seat boards. Chairs
// are numbered by the table, seats count from the own chair as 0; SeatOf converts, and the seat
// arrays are indexed by seat.
constexpr char kBoardPicture[] = "bit_cardmaster";
constexpr char kSeatPicture[] = "bit_cardmaster_player";
constexpr char kRankPicture[] = "bit_cardrank";
constexpr char kSuitPicture[] = "bit_cardmaster_shape";
constexpr char kClosePicture[] = "btn_redcross";
constexpr double kBoardZ = 11000;
constexpr uint32_t kWhite = 0xffffff;
// The 2 orders above the A, as at the table.
constexpr int32_t kLevelRank = 1;
// Rank glyphs drawn per column: the 3 up to the A, then the 2 (the jokers have no glyph).
constexpr int kRankColumns = 13;

// The column of the card's rank in the order of play: 0 the 3 ... 11 the A, 12 the 2, 13 and
// 14 the jokers.
int RankColumn(int32_t id) {
    const int32_t order = CardOrder(id, kLevelRank);
    // Closes the gap in the orders: 2 gives column 0, 13 gives 11, and 20 gives 12.
    return order >= 20 ? order - 8 : order - 2;
}

// The factor of 1000 lets the order decide and the suit only break ties. Equal cards of different
// packs share a key.
int32_t SortKey(int32_t id) {
    return CardOrder(id, kLevelRank) * 1000 + CardSuit(id);
}

// The glyph of the rank shown in a column, -1 for a column without one.
int RankGlyph(int column) {
    if (column < 0 || column >= kRankColumns) return -1;
    // The picture's frames begin with the 2, so column 12 takes frame 0, column 0 (the 3) frame 1
    // and column 11 (the A) frame 12.
    return column == 12 ? 0 : column + 1;
}

void DrawFrame(CanvasEntity* canvas, const PictureView& view, int x, int y) {
    // DrawPicture takes a pointer to a view that is not const, so it gets a copy and the caller's
    // view stays as it was.
    PictureView v = view;
    canvas->DrawPicture(&v, x, y, v.width, v.height, 0.0, 1.0);
}

}  // namespace

// An empty place holds CARD_NONE, not zero; AddCard and AddSeatCard search for that value, so the
// lists must be filled before the first card comes.
CCardCounterPanel::CCardCounterPanel() {
    std::fill(std::begin(m_cards), std::end(m_cards), CARD_NONE);
    for (auto& seat : m_seatCards) std::fill(std::begin(seat), std::end(seat), CARD_NONE);
}

// The button is made at 0, 0; callers move it afterwards, because its place depends on the size it
// gets from the picture.
PictureButton* CCardCounterPanel::MakeButton(const char* picture, const EventRecord& click,
                                             double z) {
    PictureView v;
    GetRes(&v, picture, 0);
    auto* button = new PictureButton;
    AddObject(button);
    button->Create(&v, &click, 0, 0);
    button->SetZ(z);
    return button;
}

int CCardCounterPanel::OnCreate() {
    PictureView board;
    GetRes(&board, kBoardPicture, 0);
    // Fallback size, so that a missing picture still gives a usable canvas.
    const int w = board.width > 0 ? board.width : 300, h = board.height > 0 ? board.height : 170;
    m_board = CreateCanvas(w, h, 0xff00ff);
    // Without a board the lists still work: AddCard touches no canvas and Redraw returns at once.
    if (!m_board) return 1;
    if (board.record) DrawFrame(m_board, board, 0, 0);
    m_board->SetTopmost();
    m_board->SetZ(kBoardZ);
    m_board->SetDraggable(true);
    Attach(m_board, LINK_PART);
    // Right clicks on the board arrive at this object's OnEvent, which opens the menu at the
    // pointer.
    m_board->BindEventTo(EVT_RBUTTONDOWN, GetId(), EVT_RBUTTONDOWN, 0, 0);

    // The close button's corner 6 pixels below the top and 13 left of the right edge; the menu
    // button to its left.
    const double right = m_board->GetRight(), top = m_board->GetTop();
    PictureButton* close = MakeButton(kClosePicture, {GetId(), EVT_HIDE, 0, 0}, kBoardZ + 0.1);
    // MoveTo takes the centre, hence the half sizes. With the right edge at 300, the top at 0 and
    // a button of 20 by 20, the centre is 277, 16.
    close->MoveTo(right - 13 - close->GetWidth() / 2, top + 6 + close->GetHeight() / 2);
    m_board->AddChild(close, LINK_PART);
    m_menuButton = MakeButton("btn_popmenu", {GetId(), CMD_COUNTER_MENU, 0, 0}, kBoardZ + 0.1);
    m_menuButton->MoveTo(close->GetLeft() - 2 - m_menuButton->GetWidth() / 2, close->GetY());
    m_board->AddChild(m_menuButton, LINK_PART);
    Hide();
    return 1;
}

// Handles the board's right click and the menu's commands. The rest goes to the base class,
// including the EVT_HIDE that the close button sends to this object.
int CCardCounterPanel::OnEvent(EventRecord* event) {
    if (!event) return 1;
    switch (event->code) {
        case EVT_RBUTTONDOWN: {
            // For this event param2 carries a pointer to the input state; zero means there is no
            // position, and no menu opens.
            const auto* input = reinterpret_cast<const InputState*>(event->param2);
            if (input) ShowMenu(input->x, input->y);
            return 1;
        }
        case CMD_COUNTER_MENU:
            if (m_menuButton)
                ShowMenu(int(m_menuButton->GetLeft()), int(m_menuButton->GetBottom()));
            return 1;
        case CMD_COUNTER_SEAT_BOARD:
            if (m_menu) m_menu->Hide();
            ShowSeatBoard(int(event->param1));
            return 1;
        case CMD_COUNTER_OPEN_ALL:
            if (m_menu) m_menu->Hide();
            // Unused entries of m_menuChairs are negative and are passed over.
            for (int chair : m_menuChairs)
                if (chair >= 0) ShowSeatBoard(chair);
            return 1;
        case CMD_COUNTER_CLOSE_ALL:
            if (m_menu) m_menu->Hide();
            CloseOtherBoards();
            return 1;
        default:
            return AttachableObject::OnEvent(event);
    }
}

// Turns a chair into its distance from the own chair, or -1 outside the table; that test also
// catches a player count of 0 before the division. The second remainder is needed because C++
// keeps the sign: with 3 players, own chair 2 and chair 0, -2 % 3 is -2, plus 3 is 1, so the seat
// is 1.
int CCardCounterPanel::SeatOf(int chair) {
    const CGameApp* app = GetGameApp();
    const int n = TablePlayerCount();
    if (chair < 0 || chair >= n) return -1;
    const int own = app ? app->GetChairNo() : 0;
    return ((chair - own) % n + n) % n;
}

std::string CCardCounterPanel::ChairName(int chair) {
    const CGameApp* app = GetGameApp();
    return app ? app->GetChairUserName(chair) : std::string();
}

// Seat boards are hidden rather than destroyed, so ShowSeatBoard can use them again. The main
// board keeps its old picture until the next Redraw.
void CCardCounterPanel::Reset() {
    std::fill(std::begin(m_cards), std::end(m_cards), CARD_NONE);
    for (auto& seat : m_seatCards) std::fill(std::begin(seat), std::end(seat), CARD_NONE);
    for (CanvasEntity* board : m_seatBoards)
        if (board) board->Hide();
    m_count = 0;
}

// Takes the first empty place and draws nothing. A full list ignores the card and leaves m_count
// alone, so the count does not run ahead of the list.
void CCardCounterPanel::AddCard(int32_t id) {
    int32_t* free = std::find(std::begin(m_cards), std::end(m_cards), CARD_NONE);
    if (free == std::end(m_cards)) return;
    *free = id;
    ++m_count;
}

void CCardCounterPanel::RemoveCard(int32_t id) {
    // CARD_NONE would match the empty places below and lower the count for each of them.
    if (id == CARD_NONE) return;
    for (int32_t& card : m_cards)
        if (card == id) {
            card = CARD_NONE;
            --m_count;
        }
    // One pass carries each hole past the cards after it, so the cards stay in front.
    for (int i = 0; i + 1 < kCards; ++i)
        if (m_cards[i] == CARD_NONE && m_cards[i + 1] != CARD_NONE)
            std::swap(m_cards[i], m_cards[i + 1]);
    // A hidden panel is not painted, so whoever shows it needs a Redraw to bring the picture up to
    // date.
    if (IsVisible()) Redraw();
}

// Notes a card for the seat of the given chair. A known card takes the first place that is empty
// or face down, so it turns over an earlier unknown one: two face-down places and then card 17
// give 17 and one face down. Another face-down card goes to an empty place instead. When no place
// fits, the card is dropped.
void CCardCounterPanel::AddSeatCard(int chair, int32_t id) {
    const int seat = SeatOf(chair);
    if (seat < 0 || seat >= kSeats) return;
    for (int32_t& place : m_seatCards[seat])
        if (place == CARD_NONE || (place == kFaceDownCard && id != kFaceDownCard)) {
            place = id;
            if (m_seatBoards[seat] && m_seatBoards[seat]->IsVisible()) DrawSeatBoard(seat);
            return;
        }
}

PictureView* CCardCounterPanel::GetSmallCardPicture(int32_t id, PictureView* out) {
    // The remainder gives the same card of each pack the same picture.
    return GetRes(out, "bit_cardmaster_small", id % CARDS_PER_PACK);
}

void CCardCounterPanel::Redraw() {
    if (!m_board) return;
    // Sorts the list itself, with empty places last. Two empty places must compare as equal, or
    // the order would not be a valid one for the sort. DrawByRank stacks cards in list order, so
    // this has to come first for the suits to stand in order within a column.
    std::stable_sort(std::begin(m_cards), std::end(m_cards), [](int32_t a, int32_t b) {
        if (a == CARD_NONE || b == CARD_NONE) return b == CARD_NONE && a != CARD_NONE;
        return SortKey(a) < SortKey(b);
    });
    PictureView board;
    GetRes(&board, kBoardPicture, 0);
    m_board->Clear();
    if (board.record) DrawFrame(m_board, board, 0, 0);
    char text[32];
    std::snprintf(text, sizeof text, "剩余%d张", m_count);
    m_board->SetFont(14, 400, "宋体");
    m_board->SetPen(kWhite, 1.0);
    m_board->DrawTextAt(50, 16, text);
    DrawByRank(board);
    m_board->Invalidate();
}

void CCardCounterPanel::DrawByRank(const PictureView&) {
    // One slot for each column from 0 to 14. Mode 3 uses them as totals; the other modes as the
    // number of cards already met in the column, which gives the next card's row.
    int perColumn[15] = {};
    if (m_mode == 3) {
        for (int32_t id : m_cards)
            if (id != CARD_NONE) ++perColumn[std::clamp(RankColumn(id), 0, 14)];
        // The highest rank first, each with the number of its cards left under it.
        m_board->SetFont(12, 400, "宋体");
        // x moves on only for a column that has a glyph, so the jokers leave no gap: the 2 stands
        // at 8, the A at 30 and the 3 at 8 + 12 * 22 = 272.
        for (int column = 14, x = 8; column >= 0; --column) {
            const int glyph = RankGlyph(column);
            if (glyph < 0) continue;
            PictureView rank;
            GetRes(&rank, kRankPicture, glyph);
            if (rank.record) DrawFrame(m_board, rank, x, 45);
            char count[8];
            std::snprintf(count, sizeof count, "%d", perColumn[column]);
            m_board->DrawTextCentred(x + 8, 72, count);
            x += 22;
        }
        return;
    }
    if (m_mode == 1)
        for (int suit = 0; suit < 4; ++suit) {
            PictureView mark;
            GetRes(&mark, kSuitPicture, suit);
            if (mark.record) DrawFrame(m_board, mark, 5, 40 + 25 * suit);
        }
    for (int32_t id : m_cards) {
        if (id == CARD_NONE) continue;
        const int column = std::clamp(RankColumn(id), 0, 14);
        const int k = perColumn[column]++;
        PictureView face;
        // Mode 1 places a glyph by rank and suit, so equal cards of different packs fall on the
        // same spot. Mode 2 stacks a rank's cards downwards: the third 5 (column 2, k 2) is drawn
        // at 42, 58. Jokers have no glyph and are left out of both; the small pictures below show
        // them.
        if (m_mode == 1 || m_mode == 2) {
            const int glyph = RankGlyph(column);
            if (glyph < 0) continue;
            GetRes(&face, kRankPicture, glyph);
            if (!face.record) continue;
            if (m_mode == 1)
                DrawFrame(m_board, face, 25 + 16 * column, 40 + 27 * std::min(CardSuit(id), 3));
            else
                DrawFrame(m_board, face, 10 + 16 * column, 30 + 14 * k);
        } else {
            GetSmallCardPicture(id, &face);
            if (face.record) DrawFrame(m_board, face, column * face.width, k * face.height + 40);
        }
    }
}

// Works as a toggle: a call while the menu is open closes it. The menu is built on the first call
// and kept, so its chairs stay those of that moment and only the names are refreshed.
void CCardCounterPanel::ShowMenu(int x, int y) {
    if (m_menu && m_menu->IsVisible()) {
        m_menu->Hide();
        return;
    }
    if (!m_menu) {
        m_menu = new PopupMenu;
        AddObject(m_menu);
        m_menu->Create(100, 30, 12, kWhite);
        m_menu->SetZ(GetZ() + 100);
        const CGameApp* app = GetGameApp();
        const int n = TablePlayerCount(), own = app ? app->GetChairNo() : 0;
        int items = 0;
        // Starts at 1 to leave out the own seat. With 3 players and own chair 1 the items are
        // chairs 2 and 0. Each chair is stored at its item's index, which RefreshMenu relies on;
        // the fixed items must therefore come after the players.
        for (int seat = 1; seat < n && seat < kSeats; ++seat) {
            const int chair = (own + seat) % n;
            const EventRecord open{GetId(), CMD_COUNTER_SEAT_BOARD, chair, 0};
            m_menu->AddItem(ChairName(chair).c_str(), &open, 0, 0);
            m_menuChairs[items++] = chair;
        }
        const EventRecord all{GetId(), CMD_COUNTER_OPEN_ALL, 0, 0};
        const EventRecord none{GetId(), CMD_COUNTER_CLOSE_ALL, 0, 0};
        const EventRecord cancel{m_menu->GetId(), EVT_HIDE, 0, 0};
        m_menu->AddItem("全部展开", &all, 0, 0);
        m_menu->AddItem("全部关闭", &none, 0, 0);
        m_menu->AddItem("取消", &cancel, 0, 0);
    }
    RefreshMenu();
    plat::RECT view;
    GetViewRect(&view);
    const double w = m_menu->GetWidth(), h = m_menu->GetHeight();
    double left = x, top = y;
    if (view.right > view.left) {
        // The lower bound is applied last, so a menu larger than the view keeps its left and top
        // edges in sight. In a view from 0 to 800, a menu 100 wide asked for at 760 starts at 700.
        // An empty view rectangle leaves the position as asked.
        left = std::max<double>(view.left, std::min<double>(left, view.right - w));
        top = std::max<double>(view.top, std::min<double>(top, view.bottom - h));
    }
    m_menu->MoveTo(left + w / 2, top + h / 2);
    m_menu->Show();
    m_menu->Invalidate();
    SetFocus(m_menu->GetId());
}

void CCardCounterPanel::RefreshMenu() {
    if (!m_menu) return;
    // The first negative chair ends the player items; going on would overwrite the fixed items'
    // texts.
    for (int i = 0; i < kSeats && m_menuChairs[i] >= 0; ++i)
        if (MenuItem* item = m_menu->GetItem(i)) item->SetText(ChairName(m_menuChairs[i]).c_str());
}

void CCardCounterPanel::CloseOtherBoards() {
    // Seat 0, the own one, is left open.
    for (int seat = 1; seat < kSeats; ++seat)
        if (m_seatBoards[seat]) m_seatBoards[seat]->Hide();
}

void CCardCounterPanel::ShowSeatBoard(int chair) {
    const int seat = SeatOf(chair);
    if (seat < 0 || seat >= kSeats) return;
    // A reference, so that the canvas made below lands in the array and the next call finds it.
    CanvasEntity*& board = m_seatBoards[seat];
    if (!board) {
        PictureView plate;
        GetRes(&plate, kSeatPicture, 0);
        const int w = plate.width > 0 ? plate.width : 150, h = plate.height > 0 ? plate.height : 80;
        board = CreateCanvas(w, h, 0xff00ff);
        if (!board) return;
        board->SetTopmost();
        // The chair number spreads the boards in depth, and 0.1 keeps each close button above its
        // own board but below the next: chair 2 gets 11002 and its button 11002.1.
        board->SetZ(kBoardZ + chair);
        board->SetDraggable(true);
        PictureButton* close =
            MakeButton(kClosePicture, {board->GetId(), EVT_HIDE, 0, 0}, kBoardZ + chair + 0.1);
        close->MoveTo(board->GetRight() - 7 - close->GetWidth() / 2,
                      board->GetTop() + 3 + close->GetHeight() / 2);
        board->AddChild(close, LINK_PART);
    }
    DrawSeatBoard(seat);
    PlaceSeatBoard(seat);
    board->Show();
    board->Invalidate();
}

void CCardCounterPanel::DrawSeatBoard(int seat) {
    CanvasEntity* board = GetSeatBoard(seat);
    if (!board) return;
    PictureView plate, back, face;
    GetRes(&plate, kSeatPicture, 0);
    board->Clear();
    if (plate.record) DrawFrame(board, plate, 0, 0);
    CGameApp* app = GetGameApp();
    const int own = app ? app->GetChairNo() : 0, n = TablePlayerCount();
    board->SetFont(12, 400, "宋体");
    board->SetPen(kWhite, 1.0);
    board->DrawTextCentred(board->GetCanvasWidth() / 2, 10, ChairName((own + seat) % n).c_str());
    GetRes(&back, "牌背面50x68", 0);
    // Stops at the first empty place, which works because AddSeatCard fills the list from the
    // front.
    for (int k = 0; k < kSeatCards && m_seatCards[seat][k] != CARD_NONE; ++k) {
        const int32_t id = m_seatCards[seat][k];
        if (id == kFaceDownCard)
            face = back;
        else
            GetRes(&face, "牌正面50x68", id % CARDS_PER_PACK);
        if (!face.record) continue;
        // The corner strip with the rank and the suit.
        face.width = std::min(face.width, 12);
        face.height = std::min(face.height, 28);
        // Ten strips to a row: k 13 is column 3 of row 1, drawn at 49, 48.
        DrawFrame(board, face, k % 10 * 12 + 13, k / 10 * 28 + 20);
    }
    board->Invalidate();
}

void CCardCounterPanel::PlaceSeatBoard(int seat) {
    CanvasEntity* board = GetSeatBoard(seat);
    if (!board) return;
    const TableRect table = GetTableRect(this);
    const double w = board->GetWidth(), h = board->GetHeight();
    // The table's centre serves when no name plate is found for the seat.
    double x = table.left + table.width / 2.0, y = table.top + table.height / 2.0;
    char name[32];
    std::snprintf(name, sizeof name, "玩家姓名板%d", seat);
    if (EntityBase* plate = FindObject(name)) {
        // Beside the side seats' plates, towards the middle; above the own plate.
        if (seat == 1) {
            x = plate->GetRight() + 5 + w / 2;
            y = plate->GetY();
        } else if (seat == 2) {
            x = plate->GetLeft() - 5 - w / 2;
            y = plate->GetY();
        } else {
            x = plate->GetX();
            y = plate->GetTop() - 5 - h / 2;
        }
    }
    // Bounds for the board's centre: a board 150 wide on a table from 0 to 800 stays between 75
    // and 725. A board larger than the table turns the bounds round, which std::clamp does not
    // allow, so that axis is then left unclamped.
    const double left = table.left + w / 2, right = table.left + table.width - w / 2;
    const double top = table.top + h / 2, bottom = table.top + table.height - h / 2;
    if (right >= left) x = std::clamp(x, left, right);
    if (bottom >= top) y = std::clamp(y, top, bottom);
    board->MoveTo(int(x), int(y));
    board->Invalidate();
}

void CCardCounterPanel::Place() {
    // Hidden boards are passed over, since ShowSeatBoard places a board when it opens.
    for (int seat = 0; seat < kSeats; ++seat)
        if (m_seatBoards[seat] && m_seatBoards[seat]->IsVisible()) PlaceSeatBoard(seat);
    const TableRect table = GetTableRect(this);
    // The lower right corner, 30 pixels above the bottom: on a table of 800 by 600 at 0, 0, a size
    // of 300 by 170 gives the centre 650, 485.
    MoveTo(int(table.left + table.width - GetWidth() / 2),
           int(table.top + table.height - 30 - GetHeight() / 2));
    Invalidate();
}
