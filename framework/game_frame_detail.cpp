// The frame scene's pop-ups and broadcasts: the player detail board in its match and ordinary
// layouts with placing and fading, character pictures, the system board, the auto-play mark,
// the three message-box forms, the slide-in of notice boxes and the commands to the children.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/paint_module.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/game_view.h"
#include "framework/hall_protocol.h"
#include "framework/scene_commands.h"
#include "framework/scene_makers.h"
#include "platform/display.h"
#include "platform/fs.h"

namespace {

constexpr uint32_t kKeyColor = 0xff00ff;
// The depths put the auto-play mark lowest, the detail board above it and the boxes on top, since
// a box adds a positive multiple of its serial to 90000.
constexpr double kDetailZ = 70000;
constexpr double kAutoPlayZ = 52000;
constexpr int kBoxZBase = 90000;
constexpr uint32_t kNameColor = 3725542;
constexpr uint32_t kTextColor = 13495505;
constexpr uint32_t kFirstLinesColor = 6023382;

// "%.2f%%" of part x 100 / whole, or the fallback when the whole is 0.
std::string Rate(int64_t part, int64_t whole, const char* fallback) {
    // Tested first because the callers pass game totals that are 0 for a new player. The win rate
    // then reads "100%" and the disconnect rate "0.00%"; with 3 of 8 the result is "37.50%".
    if (whole == 0) return fallback;
    return FormatText("%.2f%%", double(part) * 100.0 / double(whole));
}

// The detail record the match card shows, built from a match table's seat.
PlayerDetailRecord DetailFromTablePlayer(const TablePlayerRecord& player) {
    // Works on the byte forms of both records, so the offsets below must follow any change to
    // either layout. The copies read the seat up to byte 216 and write the card up to byte 136,
    // and nothing here checks those bounds.
    const std::vector<uint8_t> from = plat::RecordBytes(player);
    uint8_t to[PlayerDetailRecord::kSize] = {};
    auto copy = [&](size_t at, size_t source, size_t size) {
        std::memcpy(to + at, from.data() + source, size);
    };
    copy(0, 0, 20);    // words 0 to 4
    copy(20, 20, 48);  // name and nickname
    copy(68, 96, 8);
    copy(76, 264, 4);
    copy(80, 108, 20);   // words 108 to 124
    copy(104, 184, 32);  // words 184 to 212; the word at 100 stays 0
    PlayerDetailRecord record{};
    plat::ReadRecord(record, to, sizeof to);
    return record;
}

}  // namespace

void CGameFrame::SendTo(EntityBase* target, int32_t code, intptr_t param1) {
    // A null child is skipped, so broadcasts may run before either view is set. The event lives on
    // this stack frame, so a handler must copy what it wants to keep beyond the call.
    if (!target) return;
    EventRecord event;
    MakeEventRecord(&event, 0, code, param1, 0);
    target->OnEvent(&event);
}

void CGameFrame::Broadcast(int32_t code, intptr_t param1, bool refreshUserList) {
    SendTo(m_mainGame, code, param1);
    SendTo(m_subSystem, code, param1);
    // Sent last, so the side panel has already handled the news itself when it is told to refresh
    // its list.
    if (refreshUserList) SendTo(m_subSystem, CMD_USERLIST_REFRESH, 0);
}

void CGameFrame::OnPlayerEnter(PlayerRecord* record) {
    // The record travels as a bare pointer inside param1. Ownership stays with the caller, and
    // each child has to cast it back to the same type.
    Broadcast(CMD_PLAYER_ENTER, reinterpret_cast<intptr_t>(record), true);
}
void CGameFrame::OnHallPlayerRecord(PlayerRecord* record) {
    Broadcast(CMD_LOOKON_ENTER, reinterpret_cast<intptr_t>(record), true);
}
void CGameFrame::OnPlayerLeave(PlayerRecord* record) {
    Broadcast(CMD_PLAYER_LEAVE, reinterpret_cast<intptr_t>(record), true);
}
void CGameFrame::OnPlayerChanged(PlayerRecord* record) {
    // Not done through Broadcast with its refresh flag, because the record has to be cleared
    // between the news and the refresh. The children still see the old contents, while a refresh
    // that reads this record finds it empty. With a null record the commands go out all the same
    // and just the reset is skipped.
    SendTo(m_mainGame, CMD_LOOKON_LEAVE, reinterpret_cast<intptr_t>(record));
    SendTo(m_subSystem, CMD_LOOKON_LEAVE, reinterpret_cast<intptr_t>(record));
    if (record) *record = PlayerRecord{};
    SendTo(m_subSystem, CMD_USERLIST_REFRESH, 0);
}
void CGameFrame::OnSeatsChanged() {
    Broadcast(CMD_RANDOM_SEATED, 0, true);
}
void CGameFrame::OnStatusCmd20() {
    Broadcast(CMD_TABLE_CHANGED, 0, true);
}
void CGameFrame::OnStatusCmd21(intptr_t value) {
    Broadcast(CMD_SAFEBOX_NOTICE, value, false);
}
void CGameFrame::OnStatusCmd104(intptr_t value) {
    SendTo(m_subSystem, CMD_CHARGE_RESULT, value);
}
void CGameFrame::OnStatusCmd62(intptr_t value) {
    CGameApp* app = GetGameApp();
    if (!app) return;
    // The targets come from the application, not from this scene's own child pointers, and the
    // side panel is served before the table view, the reverse of Broadcast. SendTo covers either
    // being null.
    SendTo(app->GetSidePanel(), CMD_STATUS_62, value);
    SendTo(app->GetGameView(), CMD_STATUS_62, value);
}
void CGameFrame::RefreshMainGame() {
    SendTo(m_mainGame, CMD_REFRESH_TABLE, 0);
}

// ---- The detail board ----

CanvasEntity* CGameFrame::DetailBoard(bool matchCard) {
    // The board is made once, so matchCard counts just on the call that creates it: the place of
    // the buy button and the mouse enter and leave commands stay as that first card set them.
    if (m_detailBoard) return m_detailBoard;
    PictureView picture;
    GetRes(&picture, "bit_playerdetail", 0);
    // The floor of 1 keeps the canvas size positive when the background picture reports no width
    // or height.
    m_detailBoard =
        CreateCanvas(std::max(1, picture.width), std::max(1, picture.height), kKeyColor);
    if (!m_detailBoard) return nullptr;
    CanvasEntity* board = m_detailBoard;
    board->SetTopmost();
    board->SetZ(kDetailZ);
    board->SetDraggable(true);
    // Places a button in scene coordinates worked out from the board's present position, just
    // above the board in depth, and then links it as a part. Its click is a command to this scene,
    // so the handler for it belongs in the scene's OnEvent.
    auto addButton = [&](const char* name, int32_t command, double x, double y) {
        PictureView view;
        GetRes(&view, name, 0);
        EventRecord click;
        MakeEventRecord(&click, GetId(), command, 0, 0);
        auto* button = new PictureButton;
        AddObject(button);
        button->Create(&view, &click, PBF_ENTER_KEY, 0);
        button->SetSound(1, "SndTouchButton");
        button->SetSound(2, "SndHitButton");
        button->MoveTo(x, y);
        button->SetZ(board->GetZ() + 0.1);
        board->AddChild(button, LINK_PART);
        return button;
    };
    PictureView close;
    GetRes(&close, "btn_redcrossEx", 0);
    // Positions are centres: half the button's width plus 10 leaves a 10-pixel gap to the board's
    // right edge. A button 20 wide is centred 20 pixels inside that edge.
    addButton("btn_redcrossEx", CMD_PLAYER_DETAIL_CLOSE, board->GetRight() - close.width / 2.0 - 10,
              board->GetTop() + 19);
    addButton("btn_buycharacter", CMD_BUY_CHARACTER,
              matchCard ? board->GetLeft() + 75 : board->GetX(), board->GetTop() + 290);
    const int self = GetId();
    if (matchCard) {
        board->BindEventTo(EVT_MOUSEENTER, self, CMD_DETAIL_ENTER, 0, 0);
        board->BindEventTo(EVT_MOUSELEAVE, self, CMD_DETAIL_LEAVE, 0, 0);
    }
    board->BindEventTo(EVT_RCLICK, self, CMD_PLAYER_DETAIL_CLOSE, 0, 0);
    // The board starts hidden and drawing a card does not change that. ShowSmallPlayerBoard and
    // ShowPlayerBoards are what place it and make it visible.
    board->Hide();
    return board;
}

void CGameFrame::HideDetailBoard() {
    if (!m_detailBoard) return;
    m_detailBoard->Hide();
    m_detailBoard->Invalidate();
}

void CGameFrame::ShowPlayerDetail(const PlayerDetailRecord& record) {
    CanvasEntity* board = DetailBoard(true);
    if (!board) return;
    // Remembered for later calls: FadeOutPlayerDetail compares the user id before it hides the
    // card, and RefreshPlayerDetail asks for this user again.
    m_detailUserId = record.userId;
    m_detailCharacterId = record.characterId;
    PictureView v;
    // The canvas is reused for every player, so the former card is wiped before the layers go on:
    // background, portrait, then text. A picture without a record is left out and the rest is
    // still drawn.
    board->Clear();
    if (GetRes(&v, "bit_playerdetail", 0)->record) board->DrawPicture(&v, 0, 0, -1, -1, 0, 1);
    const std::string character = GetCharacterPicture(record.characterId, 3);
    if (!character.empty() && GetRes(&v, character.c_str(), 0)->record)
        board->DrawPicture(&v, 10, 10, 135, 270, 0, 1);
    board->SetFont(14, 700, "宋体");
    board->SetPen(kNameColor, 1.0);
    board->DrawTextCentred(190, 45, plat::FieldText(record.name).c_str());
    board->SetFont(12, 400, "宋体");
    board->SetPen(kTextColor, 1.0);
    // Labels start at x 155 and values at 205. An empty value draws the label alone, which the
    // grade row uses because its value is a picture put in the same column.
    auto line = [&](int y, const char* label, const std::string& value) {
        board->DrawTextAt(155, y, label);
        if (!value.empty()) board->DrawTextAt(205, y, value.c_str());
    };
    line(70, "段位", "");
    if (GetRes(&v, "bit_Duan", record.gradeLevel)->record)
        board->DrawPicture(&v, 205, 65, -1, -1, 0, 1);
    line(100, "段位分", FormatText("%d/%d", record.gradePoints, record.nextGradePoints));
    line(130, "赢", FormatText("%d", record.wins));
    line(150, "输", FormatText("%d", record.losses));
    line(170, "和", FormatText("%d", record.draws));
    // Widened to 64 bits before adding, so large counts cannot overflow the sum. 12 wins, 6 losses
    // and 2 draws make 20 games and a rate of "60.00%".
    const int64_t games = int64_t(record.wins) + record.losses + record.draws;
    line(190, "胜率", Rate(record.wins, games, "100%"));
    // The tag numbers and the counts alternate as arguments, so their order must match the format
    // string exactly.
    line(220, "本场",
         FormatText("<c=%d>%d胜<c=%d>%d负<c=%d>%d平", 255, record.matchWins, 65280,
                    record.matchLosses, 1892862, record.matchDraws));
    board->Invalidate();
}

void CGameFrame::ShowPlayerDetail2(const PlayerRecord& record) {
    CanvasEntity* board = DetailBoard(false);
    CGameApp* app = GetGameApp();
    if (!board) return;
    m_detailUserId = record.userId;
    m_detailCharacterId = record.characterId;
    PictureView v;
    board->Clear();
    if (GetRes(&v, "bit_playerdetail", 0)->record) board->DrawPicture(&v, 0, 0, -1, -1, 0, 1);
    board->SetFont(14, 700, "宋体");
    board->SetPen(kNameColor, 1.0);
    board->DrawTextCentred(195, 46, plat::FieldText(record.name).c_str());
    board->SetFont(12, 400, "宋体");
    auto line = [&](int y, const std::string& text) { board->DrawTextAt(145, y, text.c_str()); };
    const std::string silver = FormatText("   银 子 ： %d 两", record.silver);
    const std::string wealth = "财富等级 ： " + GetWealthLevelName(record.silver);
    const std::string score = FormatText("   积 分 ： %d", record.score);
    const std::string level = "   级 别 ： " + plat::FieldText(record.levelName);
    // Without an application the card falls back to the order for rooms that do not play for
    // silver.
    const bool silverRoom = app && app->IsSilverRoom();
    board->SetPen(kFirstLinesColor, 1.0);
    // The two lines in the first colour are the pair that matters in this room: silver and wealth
    // in a silver room, score and level elsewhere. The other pair follows at 106 and 124, so all
    // four values appear in both cases.
    line(70, silverRoom ? silver : score);
    line(88, silverRoom ? wealth : level);
    board->SetPen(kTextColor, 1.0);
    line(106, silverRoom ? score : silver);
    line(124, silverRoom ? level : wealth);
    const int64_t games = int64_t(record.wins) + record.losses + record.draws;
    line(142, FormatText("   经 验 ： %d", record.experience));
    // Disconnects are measured against the same total of wins, losses and draws as the win rate
    // below.
    line(160, "断 线 率 ： " + Rate(record.disconnects, games, "0.00%"));
    line(178, FormatText("   网 速 ： %d", record.netSpeed));
    line(196, FormatText("   赢 局 ： %d", record.wins));
    line(214, FormatText("   输 局 ： %d", record.losses));
    line(232, FormatText("   和 局 ： %d", record.draws));
    line(250, "   胜 率 ： " + Rate(record.wins, games, "100%"));
    const std::string character = GetCharacterPicture(record.characterId, 3);
    if (!character.empty() && GetRes(&v, character.c_str(), 0)->record)
        board->DrawPicture(&v, 10, 10, 135, 270, 0, 1);
    board->Invalidate();
}

void CGameFrame::ShowSmallPlayerBoard(int32_t /*userId*/, int x, int y) {
    // This method places the card but does not draw it, so the caller must have filled the board
    // for the right player first; the user id is not looked at.
    if (!m_detailBoard) return;
    const plat::RECT r = MainGameRect();
    const int bw = int(m_detailBoard->GetWidth()), bh = int(m_detailBoard->GetHeight());
    PictureView small;
    GetRes(&small, "PlayerBoardSmall", 0);
    const int ph = small.height;
    // The card opens away from the nearer side of the table view, with one edge at the given
    // point. In a view from 0 to 1000, x 700 and a card 300 wide give the centre 550, so its right
    // edge is at 700.
    int px = x > (r.left + r.right) / 2 ? x - bw / 2 : x + bw / 2;
    int py = y > (r.top + r.bottom) / 2 ? y - bh / 2 : y + bh / 2;
    // Keeps the card off the view's edges by the height of the small player board. The top limit
    // is applied last and wins in a low view: with a height of 400, a card 300 high and a margin
    // of 60, the bottom allows 190 but the top asks for 210, and 210 is used.
    px = std::max(px, int(r.left) + bw / 2 + ph);
    py = std::min(py, int(r.bottom) - bh / 2 - ph);
    py = std::max(py, int(r.top) + bh / 2 + ph);
    m_detailBoard->SetZ(kDetailZ);
    m_detailBoard->Show();
    // An earlier fade-out may have left the board transparent, so showing it alone would not be
    // enough.
    m_detailBoard->SetAlpha(1.0);
    m_detailBoard->MoveTo(px, py);
    m_detailBoard->Invalidate();
}

void CGameFrame::ShowPlayerBoards(int32_t /*userId*/, int pinned) {
    // Stored before the board is tested, so the pinned state is kept even when there is no card to
    // show yet.
    m_detailPinned = pinned;
    if (!m_detailBoard) return;
    const plat::RECT r = MainGameRect();
    const int bw = int(m_detailBoard->GetWidth()), bh = int(m_detailBoard->GetHeight());
    m_detailBoard->SetZ(kDetailZ);
    m_detailBoard->Show();
    m_detailBoard->SetAlpha(1.0);
    int y;
    // Lines the card's top up with the user list, unless it would then pass the view's bottom. For
    // a card 300 high and a bottom at 700, a list top of 200 gives the centre 350, while 500 would
    // give 650 and is held at 550.
    if (EntityBase* list = FindObject("UserListBar"))
        y = std::min(int(list->GetTop()) + bh / 2, int(r.bottom) - bh / 2);
    else
        y = r.top + (r.bottom - r.top) / 3;
    m_detailBoard->MoveTo(r.right - bw / 2, y);
    m_detailBoard->Invalidate();
}

void CGameFrame::FadeOutPlayerDetail(int32_t userId) {
    // The id test lets a late request for one player pass without effect when the board already
    // shows another.
    if (!m_detailBoard || userId != m_detailUserId) return;
    EventRecord hide;
    // The hide event is addressed to the board itself and handed to the fade action, so the board
    // is not hidden here. Actions still running on it are stopped first, so they cannot work
    // against the fade.
    MakeEventRecord(&hide, m_detailBoard->GetId(), EVT_HIDE, 0, 0);
    StopActions(m_detailBoard->GetId());
    ActionFadeTo(m_detailBoard, -0.2, 0.0, 0, &hide);
}

void CGameFrame::OnPlayerBoardClicked(int32_t userId, int /*x*/, int /*y*/) {
    CGameApp* app = GetGameApp();
    if (!app) return;
    // With the player list hidden, a seated user can open just his own card; a spectator is not
    // held back by this test.
    if (app->IsPlayerListHidden() && !app->IsLookOn() && userId != app->GetUserID()) return;
    if (!app->IsMatchMode()) {
        ShowPopupForUser(userId, 1);
        return;
    }
    const TablePlayerRecord* player = app->FindTablePlayer(userId);
    if (!player) {
        // The user has no seat at the match table. Setting both ids to -1 along with hiding the
        // board also keeps RefreshPlayerDetail from asking for him.
        m_detailUserId = m_detailCharacterId = -1;
        HideDetailBoard();
        return;
    }
    ShowPlayerDetail(DetailFromTablePlayer(*player));
}

void CGameFrame::ShowPopupForUser(int32_t userId, int hide) {
    CGameApp* app = GetGameApp();
    if (!app) return;
    const plat::HWND main = MainWindow();
    if (app->IsOfflineMode()) {
        const PlayerRecord* record = app->FindPlayer(userId);
        if (!record) return;
        // Drawing comes before placing because it creates the board on first use, and
        // ShowSmallPlayerBoard returns at once without one.
        ShowPlayerDetail2(*record);
        plat::POINT cursor{};
        plat::GetCursorPos(&cursor);
        // The cursor is read in screen coordinates, while the board is placed within the main
        // window.
        plat::ScreenToClient(main, &cursor);
        ShowSmallPlayerBoard(userId, cursor.x, cursor.y);
        return;
    }
    // A click passes 1, which removes this scene's own card before the hall shows the user; a
    // refresh passes 0 and leaves the card up. The message is posted, so this call does not wait
    // for the hall.
    if (hide) HideDetailBoard();
    plat::PostMessage(app->GetHallWindow(), WM_HALL_SHOW_USER, main, plat::LPARAM(userId));
}

void CGameFrame::ShowPlayerDetailAt(const PlayerDetailRecord& record) {
    // The order matters: this call makes and fills the board, and the next one can place and show
    // it just when it exists.
    ShowPlayerDetail(record);
    ShowPlayerBoards(record.userId, 1);
}

void CGameFrame::RefreshPlayerDetail() {
    // The id outlives HideDetailBoard, so visibility has to be tested as well, or a refresh would
    // bring up a card the user has closed.
    if (m_detailBoard && m_detailBoard->IsVisible() && m_detailUserId >= 0)
        ShowPopupForUser(m_detailUserId, 0);
}

std::string CGameFrame::GetCharacterPicture(int characterId, int sizeKind) {
    const std::string name = FormatText("Character%dType%d", characterId, sizeKind);
    // Asked quietly: a picture not in the packs is looked for in the hall's folder next, so it
    // is not missing yet.
    PictureView known;
    if (PaintModule* paint = GetPaintModule()) paint->GetPictureView(&known, name.c_str(), 0);
    if (known.record) return name;
    CGameApp* app = GetGameApp();
    // Every kind other than 1 and 2 means the large portrait, the size both cards draw at 135 by
    // 270.
    const char* file = sizeKind == 1 ? "32x32.png" : sizeKind == 2 ? "48x48.png" : "135x270.png";
    // The file name is appended as it is, so the character folder must already end with a
    // separator. Without an application the path stays empty and the file step is skipped.
    const std::string path = app ? app->GetCharacterDir(characterId) + file : std::string();
    if (!path.empty() && plat::FileExists(path)) {
        // Registered under the same name the lookup above uses, so later calls can find the
        // picture there without going to the folder.
        AddResourceFile(path.c_str(), name.c_str());
        return name;
    }
    // The recursion goes one level at most, because id 0 does not recurse again. A missing
    // character 7 of kind 3 is tried as "Character0Type3", and if that fails too the result is
    // empty and callers draw no portrait.
    return characterId != 0 ? GetCharacterPicture(0, sizeKind) : std::string();
}

std::string GetCharacterPictureName(int characterId, int sizeKind) {
    CGameFrame* frame = GetMainScene();
    return frame ? frame->GetCharacterPicture(characterId, sizeKind) : std::string();
}

// ---- System board and auto-play mark ----

void CGameFrame::ShowSystemBoard(const std::string& text, uint32_t color, int fontSize) {
    PictureView picture;
    // Tested before anything else, because the board takes its size from this picture. Without it
    // no board is made, and one already on screen keeps its text.
    if (!GetRes(&picture, "bit_systemboard", 0)->record) return;
    if (!m_systemBoard) {
        m_systemBoard = CreateCanvas(picture.width, picture.height, kKeyColor);
        if (!m_systemBoard) return;
        m_systemBoard->SetTopmost();
        m_systemBoard->SetDraggable(true);
        m_systemBoard->SetMargins(20, 20);
        PictureView ok;
        GetRes(&ok, "btn_gameset_ok", 0);
        EventRecord hide;
        // The button sends the hide event straight to the board, so closing it needs no scene
        // command.
        MakeEventRecord(&hide, m_systemBoard->GetId(), EVT_HIDE, 0, 0);
        auto* button = new PictureButton;
        AddObject(button);
        button->Create(&ok, &hide, PBF_ENTER_KEY, 0);
        // Placed once, relative to where the board stands at creation. The board is moved further
        // down on every call, and it is the LINK_PART link that has to carry the button along.
        button->MoveTo(m_systemBoard->GetLeft() + 135, m_systemBoard->GetTop() + 163);
        button->SetZ(m_systemBoard->GetZ() + 0.1);
        m_systemBoard->AddChild(button, LINK_PART);
    }
    CanvasEntity* board = m_systemBoard;
    // Font, pen and spacing are set on each call since the board is reused with other colours and
    // sizes. The line spacing is a whole-number quarter of the font size, so size 14 gives 3.
    board->SetFont(fontSize, 400, "宋体");
    board->SetPen(color, 1.0);
    board->SetSpacing(-1, fontSize / 4);
    board->Clear();
    board->DrawPicture(&picture, 0, 0, -1, -1, 0, 1);
    board->DrawTextWrapped(text.c_str(), 50);
    const plat::RECT r = MainGameRect();
    board->MoveTo((r.left + r.right) / 2, r.top + (r.bottom - r.top) / 3);
    board->Show();
    board->Invalidate();
    PlaySoundEffect("snd_dang", 1, nullptr);
}

void CGameFrame::ShowAutoPlayMark(int on) {
    // The mark is made on the first call even when that call turns it off. Its place in the middle
    // of the table view is worked out here just at creation, not on later calls.
    if (!m_autoPlayMark) {
        PictureView picture;
        GetRes(&picture, "animation_autoplaying", 0);
        m_autoPlayMark = CreatePicture(&picture);
        if (!m_autoPlayMark) return;
        m_autoPlayMark->SetZ(kAutoPlayZ);
        const plat::RECT r = MainGameRect();
        m_autoPlayMark->MoveTo((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
    }
    if (on) {
        ActionAnimate(m_autoPlayMark, 0, -1, 0, 0, nullptr);
        m_autoPlayMark->Show();
    } else {
        // Hiding alone would leave the animation action running on the invisible mark.
        StopActions(m_autoPlayMark->GetId());
        m_autoPlayMark->Hide();
    }
    m_autoPlayMark->Invalidate();
}

// ---- Message boxes ----

int CGameFrame::NextLayoutSerial() {
    // One counter serves message boxes and notice boxes alike. It is raised before the box is
    // made, so a maker that fails leaves a gap in the numbers, which does no harm as they need
    // only grow.
    const int n = GetIntSetting(CFG_APP_LAYOUT_SERIAL) + 1;
    SetIntSetting(CFG_APP_LAYOUT_SERIAL, n);
    return n;
}

EntityBase* CGameFrame::AddMessageBox(const std::string& text, const EventRecord* ok,
                                      const EventRecord* cancel, int seconds, int style,
                                      const std::string& face, const std::string& okPicture,
                                      const std::string& cancelPicture) {
    SceneBoxMaker* maker = GetSceneBoxMaker();
    if (!maker) return nullptr;
    const int n = NextLayoutSerial();
    // The ok and cancel pointers may be null, and in the two forms below they point at local
    // records, so the maker must copy the events it wants to send after this call returns.
    SceneBoxArgs args{text, ok, cancel, seconds, style, face, okPicture, cancelPicture};
    EntityBase* box = maker->MakeMessageBox(this, args);
    if (!box) return nullptr;
    box->Show();
    box->SetDraggable(true);
    box->MoveTo(GetViewWidth() / 2.0, GetViewHeight() / 2.0);
    // Message boxes rise by 2 per serial and notice boxes by 10: serial 5 gives 90010 here and
    // 90050 there. The serial therefore orders boxes within one kind, not between the two.
    box->SetZ(kBoxZBase + 2.0 * n);
    box->Invalidate();
    PlaySoundEffect("Snd_msg", 1, nullptr);
    return box;
}

EntityBase* CGameFrame::ShowMessageBox(const std::string& text, const EventRecord* ok,
                                       const EventRecord* cancel, int seconds, int style,
                                       const std::string& face) {
    return AddMessageBox(text, ok, cancel, seconds, style, face, "", "");
}

EntityBase* CGameFrame::ShowMessageBox2(const std::string& text, int seconds, int style,
                                        const std::string& face) {
    // Both answers come back to this scene as commands: OK asks to leave the table, cancel to
    // close the window.
    EventRecord leave, close;
    MakeEventRecord(&leave, GetId(), CMD_LEAVE_TABLE, 0, 0);
    MakeEventRecord(&close, GetId(), CMD_CLOSE_WINDOW, 0, 0);
    return AddMessageBox(text, &leave, &close, seconds, style, face, "", "");
}

EntityBase* CGameFrame::ShowMessageBox3(const std::string& text, const std::string& url, int sign,
                                        int seconds, int style, const std::string& face,
                                        const std::string& okPicture,
                                        const std::string& cancelPicture) {
    EventRecord leave, close;
    MakeEventRecord(&leave, GetId(), CMD_LEAVE_TABLE, 0, 0);
    MakeEventRecord(&close, GetId(), CMD_CLOSE_WINDOW, 0, 0);
    EntityBase* box =
        AddMessageBox(text, &leave, &close, seconds, style, face, okPicture, cancelPicture);
    // The maker needs no null test here, because a box can have come only from an existing maker.
    if (box) GetSceneBoxMaker()->SetBoxUrl(box, url, sign);
    return box;
}

void CGameFrame::SlideInNoticeBox(EntityBase* box) {
    if (!box) return;
    const int n = NextLayoutSerial();
    const int W = GetViewWidth(), H = GetViewHeight();
    const int w = int(box->GetWidth()), h = int(box->GetHeight());
    box->SetZ(kBoxZBase + 10.0 * n);
    // Starts just out of sight, with the box's top edge on the view's bottom edge. In a view of
    // 800 by 600, a box of 200 by 120 starts centred at (696, 660) and ends at (696, 536), 4
    // pixels clear of the right and bottom edges. The x is the same in both calls, so the movement
    // is purely upward.
    box->MoveTo(W - w / 2 - 4, H + h / 2);
    box->Show();
    box->Invalidate();
    ActionMoveTo(box, W - w / 2 - 4, H - h / 2 - 4, 15.0, 0.0, 15.0, nullptr);
    FlashMainWindow();
}
