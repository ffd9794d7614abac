// The card table view: creation, layout, command routing, seats and the lookups over the cards.
// Selection, sorting, hints and plays are in card_table_play.cpp, the reactions to the game's
// notifications in card_table_turns.cpp, the game messages in card_table_messages.cpp.
#include "game/card_table_view.h"

#include <string>

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "engine/music_module.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_number.h"
#include "engine_ui/tip_box.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/game_server_client.h"
#include "framework/scene_commands.h"
#include "framework/scene_makers.h"
#include "game/card_game_app.h"
#include "game/card_sprite.h"
#include "game/player_board.h"
#include "game/table_links.h"
#include "net/ozt_log.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "rules/cards.h"
#include "rules/game_state_holder.h"

namespace {

constexpr double kButtonZ = 10000;
constexpr double kClockZ = 10500;
constexpr double kBackgroundZ = -999990;
constexpr int kTipWidth = 120;
constexpr int kFaceWidth = 135;
constexpr int kFaceHeight = 270;
constexpr uint32_t kFaceLink = 1294571;  // LINK_PART without LINK_SHOW

struct ButtonEntry {
    const char* picture;
    int32_t command;
    const char* tip;
};

// The sort buttons in the order of m_sortButtons, then the others.
const ButtonEntry kSortButtons[6] = {
    {"btn_Sort1", CMD_SORT_SINGLE, "单张"},
    {"btn_Sort2", CMD_SORT_PAIR, "对子"},
    {"btn_Sort3", CMD_SORT_TRIPLE, "三张"},
    {"btn_SortBomb", CMD_SORT_BOMB, "炸弹"},
    {"btn_SortBig", CMD_SORT_BIG_SMALL, "大小排序"},
    {"btn_SortType", CMD_SORT_BY_COUNT, "张数排序"},
};

// Offsets of the sort line from the right edge, in the order of m_sortButtons.
const int kSortOffsets[6] = {107, 77, 47, 17, 167, 137};

}  // namespace

CCardTableView::~CCardTableView() = default;

// ---- Surroundings ----

CGameApp* CCardTableView::GetApp() {
    return GetGameApp();
}

CGameStateHolder* CCardTableView::GetHolder() {
    CGameApp* app = GetApp();
    return app ? app->GetGameStateHolder() : nullptr;
}

int CCardTableView::OwnChair() {
    CGameApp* app = GetApp();
    return app ? app->GetChairNo() : -1;
}

int CCardTableView::PlayerCount() {
    CGameApp* app = GetApp();
    const int n = app ? app->GetPlayerCount() : 3;
    return n >= 1 && n <= kMaxBoards ? n : 3;
}

bool CCardTableView::IsSpectator() {
    CGameApp* app = GetApp();
    return app && app->IsLookOn();
}

bool CCardTableView::IsReplaying() {
    CGameApp* app = GetApp();
    return app && app->IsReplayMode();
}

bool CCardTableView::IsGamePlaying() {
    CGameApp* app = GetApp();
    return app && app->IsPlaying();
}

bool CCardTableView::IsValidChair(int chair) {
    return chair >= 0 && chair < PlayerCount();
}

void CCardTableView::PlaySound(const char* name) {
    PlaySoundEffect(name, 1, nullptr);
}

void CCardTableView::WriteChat(const std::string& line) {
    if (CGameApp* app = GetApp()) app->ShowChatLine(line);
}

bool CCardTableView::IsButtonShownAndEnabled(PictureButton* button) {
    return button && button->IsVisible() && button->IsEnabled();
}

void CCardTableView::ShowButton(EntityBase* button, bool show) {
    if (!button) return;
    if (show)
        button->Show();
    else
        button->Hide();
    button->Invalidate();
}

// ---- Creation ----

int CCardTableView::OnCreate() {
    CreateClock();
    CreateBackground();
    CreateInputListener();
    CreatePlayerBoards();
    CreateCardSprites();
    CreateButtons();
    if (!IsGamePlaying()) InitTable();
    m_handCursor = plat::LoadCursor(0, plat::IDC_HAND);
    m_arrowCursor = plat::LoadCursor(0, plat::IDC_ARROW);
    m_sortMode = m_savedSortMode = 1;
    ApplySoundSetting();
    return 1;
}

void CCardTableView::CreateClock() {
    m_clock = new PictureNumber;
    AddObject(m_clock);
    m_clock->LoadDigits("digiti_Clock", 2);
    m_clock->SetName("digiti_Clock");
    m_clock->SetZ(kClockZ);
    m_clock->Hide();
}

void CCardTableView::CreateBackground() {
    PictureView view;
    GetRes(&view, "bit_BkgPattern", 0);
    m_background = CreatePicture(&view);
    if (m_background) {
        m_background->SetZ(kBackgroundZ);
        m_background->Show();
    }
    const struct {
        const char* name;
        const char* digits;
        bool signs;
    } pens[] = {{"DigitPen", "digit_Pen", true}, {"DigitPen2", "digit_Pen2", false}};
    for (const auto& pen : pens) {
        auto* number = new PictureNumber;
        AddObject(number);
        number->LoadDigits(pen.digits, 2);
        if (pen.signs) {
            PictureView plus, minus;
            GetRes(&plus, pen.digits, 10);
            GetRes(&minus, pen.digits, 11);
            number->AddGlyph("+", &plus);
            number->AddGlyph("-", &minus);
            m_baseNumber = number;
        }
        number->SetName(pen.name);
        number->SetZ(kClockZ);
        number->Hide();
    }
    GetRes(&view, "过牌提示", 0);
    m_passHint = CreatePicture(&view);
    if (m_passHint) {
        m_passHint->SetZ(kButtonZ);
        m_passHint->Hide();
    }
}

void CCardTableView::CreateInputListener() {
    EntityBase* listener = CreateEntity();
    if (!listener) return;
    listener->BindEventTo(EVT_RBUTTONDOWN, GetId(), CMD_RIGHT_PRESS, 0, 0);
    listener->BindEventTo(EVT_RBUTTONDOWN, GetId(), CMD_TABLE_CLICK, 0, 0);
    listener->BindEventTo(EVT_LBUTTONDOWN, GetId(), CMD_TABLE_CLICK, 0, 0);
    SetInputListener(listener->GetId());
}

void CCardTableView::CreatePlayerBoards() {
    m_boardCount = PlayerCount();
    for (int chair = 0; chair < m_boardCount; ++chair) {
        const int seat = ChairToSeat(chair);
        if (seat < 0 || m_boards[seat]) continue;
        auto* board = new CPlayerBoard;
        AddObject(board);
        board->Create(seat);
        m_boards[seat] = board;
    }
}

void CCardTableView::CreateCardSprites() {
    const int n = GetCardSpriteCount();
    for (int i = 0; i < n && i < kMaxCardSprites; ++i) {
        if (m_cards[i]) continue;
        auto* card = new CCardSprite;
        AddObject(card);
        card->Hide();
        m_cards[i] = card;
    }
}

PictureButton* CCardTableView::CreateButton(const char* picture, const EventRecord* command,
                                            const char* tip, int handCursor, uint32_t flags,
                                            uint32_t pictureFlags) {
    PictureView view;
    GetRes(&view, picture, 0);
    auto* button = new PictureButton;
    AddObject(button);
    button->Create(&view, command, flags, pictureFlags);
    button->SetSound(1, "SndTouchButton");
    button->SetSound(2, "SndHitButton");
    button->SetZ(kButtonZ);
    button->SetHandCursor(handCursor);
    button->SetName(picture);
    button->Hide();
    if (tip) AddTip(button, tip);
    return button;
}

void CCardTableView::AddTip(EntityBase* object, const char* text) {
    auto* tip = new TipBox;
    AddObject(tip);
    tip->AttachTo(object, text, kTipWidth);
}

void CCardTableView::CreateButtons() {
    auto make = [this](const char* picture, int32_t code, const char* tip, int hand) {
        EventRecord click;
        MakeEventRecord(&click, GetId(), code, 0, 0);
        return CreateButton(picture, &click, tip, hand, 0, 0);
    };
    m_startButton = make("btn_StartGame", CMD_START_GAME, nullptr, 1);
    m_throwButton = make("btnThrow", CMD_THROW, nullptr, 1);
    m_passButton = make("btnPass", CMD_PASS, nullptr, 1);
    m_hintButton = make("btnRemaind", CMD_HINT, nullptr, 1);
    for (int i = 0; i < 6; ++i)
        m_sortButtons[i] =
            make(kSortButtons[i].picture, kSortButtons[i].command, kSortButtons[i].tip, 1);
    m_autoPlayButton = make("btn_AutoPlay", CMD_TOGGLE_AUTO_PLAY, nullptr, 1);
    m_resultButton = make("btn_CheckResult", CMD_TOGGLE_RESULT, nullptr, 1);
    m_askCardButton = make("btn_AskCardView", CMD_ASK_LOOK_CARD, nullptr, 0);
}

void CCardTableView::ApplySoundSetting() {
    MusicModule* music = GetMusicModule();
    CGameApp* app = GetApp();
    if (music && app)
        music->SetMuted(app->IsSoundMuted() ? 0 : 1);  // the game answers its sound-on setting
}

// ---- Layout ----

void CCardTableView::SetCardSizeSettings(int, int) {
    PictureView large, small, board;
    GetRes(&large, "牌背面71x96", 0);
    GetRes(&small, "牌背面50x68", 0);
    GetRes(&board, "PlayerBoardSmall", 0);
    SetIntSetting(CFG_APP_LAYOUT_18, large.width);
    SetIntSetting(CFG_APP_LAYOUT_19, large.height);
    SetIntSetting(CFG_APP_LAYOUT_20, small.width);
    SetIntSetting(CFG_APP_LAYOUT_21, small.height);
    SetIntSetting(CFG_APP_LAYOUT_16, board.height);
    SetIntSetting(CFG_APP_TEXT_COLOR_1, 0x408000);
    SetIntSetting(CFG_APP_TEXT_COLOR_2, 0xF67130);
    SetIntSetting(CFG_APP_TEXT_COLOR_3, 0x404040);
}

void CCardTableView::Layout() {
    plat::RECT r;
    GetRect(&r);
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    const int W = R - L, H = B - T, X = L + W / 2;
    SetCardSizeSettings(W, H);
    if (m_background) {
        m_background->MoveTo(X, T + H / 2);
        m_background->Invalidate();
    }
    for (CCardSprite* card : m_cards) {
        if (!card) continue;
        card->ChooseCardSize();
        card->Refresh();
    }
    for (int seat = 0; seat < m_boardCount; ++seat) {
        CPlayerBoard* board = m_boards[seat];
        if (!board) continue;
        board->Layout();
        if (board->GetChair() >= 0) UpdateHandCount(board->GetChair());
    }
    PlaceStartButton();
    PlaceWaitPicture();
    const int cardHeight = m_cards[0] ? m_cards[0]->GetCardHeight() : 0;
    SetIntSetting(CFG_APP_LAYOUT_19, cardHeight);

    const double passHeight = m_passButton ? m_passButton->GetHeight() : 0;
    const double lineY =
        H + T - cardHeight - GetIntSetting(CFG_APP_LAYOUT_16) - 30 - passHeight / 2;
    if (m_passButton) m_passButton->MoveTo(X - 80, lineY);
    if (m_throwButton) m_throwButton->MoveTo(X, lineY);
    if (m_hintButton) m_hintButton->MoveTo(X + 80, lineY);

    if (m_clock) {
        CGameStateHolder* holder = GetHolder();
        const int seat = holder ? ChairToSeat(holder->GetCurrentChair()) : -1;
        if (CPlayerBoard* board = GetBoard(seat)) {
            plat::POINT p{};
            board->GetDetailPosition(&p, IsFreeLead() ? 1 : 0);
            m_clock->MoveTo(p.x, p.y);
        }
    }
    for (int i = 0; i < 6; ++i)
        if (m_sortButtons[i]) m_sortButtons[i]->MoveTo(R - kSortOffsets[i], B - 17);
    if (m_autoPlayButton) m_autoPlayButton->MoveTo(L + 37, B - 18);
    if (m_resultButton) m_resultButton->MoveTo(L + 107, B - 18);
    if (m_askCardButton) m_askCardButton->MoveTo(L + 35, B - 20);
    if (m_passHint && m_throwButton)
        m_passHint->MoveTo(m_throwButton->GetX(), m_throwButton->GetY() + 28);
    if (m_gameInfoBox) {
        CGameApp* app = GetApp();
        const int shift = app && app->IsMatchMode() ? 0 : 10;
        m_gameInfoBox->MoveTo(L + m_gameInfoBox->GetWidth() / 2 + shift,
                              T + m_gameInfoBox->GetHeight() / 2 + shift);
    }
    if (m_resultBoard) m_resultBoard->MoveTo(X, T + H / 2);
    RedrawAll();
}

void CCardTableView::UpdateLayout() {
    if (CPlayerBoard* own = GetBoard(0)) own->SetPlayer(OwnChair());
    EntityBase* replay = GetReplayBoard();
    if (!replay || !IsReplaying()) return;
    auto* app = dynamic_cast<CCardGameApp*>(GetApp());
    if (ReplayBoardMaker* maker = GetReplayBoardMaker(); maker && app)
        maker->SetReplayFile(replay, app->GetReplayPath());
    plat::RECT r;
    GetRect(&r);
    replay->MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    replay->Invalidate();
}

void CCardTableView::PlaceStartButton() {
    if (!m_startButton) return;
    plat::RECT r;
    GetRect(&r);
    const int W = r.right - r.left, H = r.bottom - r.top, X = r.left + W / 2;
    if (IsSeatOccupied(0)) {
        PictureView board;
        GetRes(&board, "PlayerBoardSmall", 0);
        m_startButton->MoveTo(X + 125, r.bottom - board.height - 135);
    } else {
        m_startButton->MoveTo(X, r.top + 3 * H / 4);
    }
    m_startButton->Invalidate();
}

// ---- Commands ----

int CCardTableView::OnEvent(EventRecord* event) {
    const int32_t code = event->code;
    if (code >= CMD_CARD_LBUTTONDOWN && code <= CMD_CARD_FLIGHT_DONE) {
        OnCardCommand(event);
        return 1;
    }
    if (code >= CMD_THROW && code <= CMD_TABLE_OPTION_OFF) {
        OnButtonCommand(event);
        return 1;
    }
    auto* input = reinterpret_cast<InputState*>(event->param2);
    switch (code) {
        case CMD_AUTO_PASS:
            OnPassCommand();
            return 1;
        case CMD_ARRANGE_TABLE:
            OnArrangeTable();
            return 1;
        case CMD_REFRESH_TABLE:
            OnArrangeTable2();
            return 1;
        case CMD_START_GAME:
            OnStartClicked();
            return 1;
        case CMD_LOOK_CARD_ANSWER:
            AnswerLookCard(int32_t(event->param1), int(event->param2));
            return 1;
        case CMD_MATCH_STATE_11:
            OnMatchState11();
            return 1;
        case CMD_MATCH_STATE_12:
            OnMatchState12();
            return 1;
        case CMD_MATCH_STATE_13:
            OnMatchState13();
            return 1;
        case CMD_PLAYER_ENTER:
            OnPlayerEnter(reinterpret_cast<PlayerRecord*>(event->param1));
            return 1;
        case CMD_LOOKON_ENTER:
            OnLookonEnter(reinterpret_cast<PlayerRecord*>(event->param1));
            return 1;
        case CMD_PLAYER_LEAVE:
            OnPlayerLeave(reinterpret_cast<PlayerRecord*>(event->param1));
            return 1;
        case CMD_LOOKON_LEAVE:
            OnLookonLeave(reinterpret_cast<PlayerRecord*>(event->param1));
            return 1;
        case CMD_RANDOM_SEATED:
            OnRandomSeated();
            return 1;
        case CMD_TABLE_CHANGED:
            OnTableChanged();
            return 1;
        case 80000022:
            OnMatchListUpdate();
            return 1;  // CMD_MATCH_LIST_UPDATE
        case CMD_MATCH_WAITING:
            OnMatchWaiting();
            return 1;
        case CMD_MATCH_RESULT_52:
            OnMatchResult52();
            return 1;
        case CMD_MATCH_RESULT_53:
            OnMatchResult53();
            return 1;
        case CMD_TOGGLE_SETTINGS:
            return 1;
        case CMD_SOUND_SETTING:
            ApplySoundSetting();
            return 1;
        case CMD_CHANGE_TABLE:
            RequestChangeTable();
            return 1;
        case CMD_AUTO_START:
            SendAutoStart();
            return 1;
        case CMD_VIEW_107:
            OnCommand80000107();
            return 1;
        case CMD_CLOCK_TICK:
            OnClockTick();
            return 1;
        case CMD_RESULT_BOARD_MOVE:
            if (m_resultBoard && input) {
                m_resultBoard->MoveBy(input->dx, input->dy);
                m_resultBoard->Invalidate();
            }
            return 1;
        case CMD_NEXT_GAME:
            OnNextRound();
            return 1;
        case CMD_TABLE_CLICK:
            if (m_autoPlay && input && input->hoveredId == 0) {
                plat::RECT r = GetScenePosition();
                if (r.right <= r.left) GetRect(&r);
                if (input->x >= r.left && input->x < r.right && input->y >= r.top &&
                    input->y < r.bottom)
                    ToggleAutoPlay();
            }
            return 1;
        case CMD_SHOW_FACE: {
            if (!m_resultBoard) return 1;
            if (!m_faceCanvas) {
                m_faceCanvas = CreateCanvas(kFaceWidth, kFaceHeight, 0xff00ff);
                if (!m_faceCanvas) return 1;
                m_faceCanvas->SetZ(m_resultBoard->GetZ());
                m_faceCanvas->MoveTo(m_resultBoard->GetRight() - 67, m_resultBoard->GetY());
                m_resultBoard->AddChild(m_faceCanvas, kFaceLink);
            }
            m_faceCanvas->Clear();
            const std::string name = GetTableCharacterPicture(int(event->param1), 3);
            PictureView view;
            if (!name.empty()) GetRes(&view, name.c_str(), 0);
            if (view.record) m_faceCanvas->DrawPicture(&view, 0, 0, -1, -1, 0, 1.0);
            m_faceCanvas->Show();
            m_faceCanvas->Invalidate();
            return 1;
        }
        case CMD_HIDE_FACE:
            ShowButton(m_faceCanvas, false);
            return 1;
        default:
            break;
    }
    return CGameView::OnEvent(event);
}

void CCardTableView::OnButtonCommand(EventRecord* event) {
    const int32_t code = event->code;
    switch (code) {
        case CMD_THROW:
            PlayRaised();
            break;
        case CMD_PASS:
            SendPass();
            break;
        case CMD_HINT:
            Hint();
            break;
        case CMD_ASK_LOOK_CARD:
        case CMD_ASK_LOOK_CARD2:
            AskLookCard();
            break;
        case CMD_TOGGLE_RESULT:
            ToggleResultBoard();
            break;
        case CMD_RESULT_CLOSED:
            OnResultClosed();
            break;
        case CMD_TABLE_WAITING:
            OnTableWaiting();
            break;
        case CMD_SORT_SINGLE:
            OnSortSingle(code);
            break;
        case CMD_SORT_PAIR:
            OnSortPair(code);
            break;
        case CMD_SORT_TRIPLE:
            OnSortTriple(code);
            break;
        case CMD_SORT_BOMB:
            OnSortBomb(code);
            break;
        case CMD_SORT_BIG_SMALL:
            OnSortBigSmall();
            break;
        case CMD_SORT_BY_COUNT:
            OnSortByCount();
            break;
        case CMD_SORT_BY_SUIT:
            OnSortBySuit();
            break;
        case CMD_TOGGLE_AUTO_PLAY:
            ToggleAutoPlay();
            break;
        case CMD_CLOSE_MAIN:
            if (CGameApp* app = GetApp())
                plat::PostMessage(app->GetMainWindowHandle(), plat::WM_CLOSE, 0, 0);
            break;
        case CMD_TABLE_OPTION_1:
        case CMD_TABLE_OPTION_2:
        case CMD_TABLE_OPTION_3:
            SendTableOption(0, code - CMD_TABLE_OPTION_1 + 1);
            break;
        case CMD_TABLE_OPTION_OFF:
            SendTableOption(1, 0);
            break;
        default:
            break;
    }
}

void CCardTableView::OnPassCommand() {
    SendPass();
}

void CCardTableView::SendAutoStart() {
    CGameView::SendAutoStart();
}

void CCardTableView::OnNotify211430(intptr_t record) {
    // A seated player's character changed: his board draws the new figure.
    if (!record) return;
    int32_t chair = -1;
    std::memcpy(&chair, reinterpret_cast<const uint8_t*>(record) + 4, sizeof chair);
    if (!IsValidChair(chair)) return;
    if (CPlayerBoard* board = GetBoard(ChairToSeat(chair))) board->SetPlayer(chair);
}

// ---- Start, results and table changes ----

void CCardTableView::ShowStartButton() {
    PlaceStartButton();
    ShowButton(m_startButton, true);
    StartIdleTimer();
}

void CCardTableView::OnStartClicked() {
    ShowButton(m_startButton, false);
    m_autoPlayTicks = 0;
    if (IsGamePlaying()) return;
    ResetTable();
    if (CGameStateHolder* holder = GetHolder())
        for (int chair = 0; chair < PlayerCount(); ++chair)
            if (holder->IsSeatMarked(chair))
                if (CPlayerBoard* board = GetBoard(ChairToSeat(chair))) board->ShowReady();
    CGameApp* app = GetApp();
    CGameServerClient* client = app ? app->GetGameClient() : nullptr;
    if (!client) return;
    std::string text;
    if (app->IsRoomOptionBit6() && app->IsRoomOptionBit7()) {
        if (!client->MatchStartGame(text)) ShowStartButton();
        return;
    }
    if (client->StartGame(text) || app->IsOfflineMode()) return;
    plat::MessageBox(app->GetMainWindowHandle(), text.c_str(), nullptr, plat::MB_ICONINFORMATION);
    plat::PostMessage(app->GetMainWindowHandle(), plat::WM_CLOSE, 0, 0);
}

void CCardTableView::ToggleResultBoard() {
    if (!m_resultBoard) return;
    if (m_resultBoard->IsVisible()) {
        ShowButton(m_resultBoard, false);
        return;
    }
    if (m_resultBoardItem) m_resultBoardItem->EnableWithEvent(!IsGamePlaying());
    ShowButton(m_resultBoard, true);
}

void CCardTableView::OnResultClosed() {
    ShowButton(m_resultBoard, false);
    CGameApp* app = GetApp();
    if (IsGamePlaying() || (app && app->IsMatchMode()) || IsSpectator()) return;
    ShowStartButton();
}

void CCardTableView::RequestChangeTable() {
    CGameApp* app = GetApp();
    if (!app || !app->IsRoomOptionBit6() || !(app->GetRoomOptions() & 0x80) ||
        app->IsRoomOptionBit1())
        return;
    CGameServerClient* client = app->GetGameClient();
    std::string text;
    if (!client || !client->ChangeTable(text)) return;
    if (CPlayerBoard* own = GetBoard(0)) own->ResetForGame();
    ShowStartButton();
}

void CCardTableView::ClearTableCards() {
    for (CCardSprite* card : m_cards) {
        if (!card) continue;
        card->m_cardState = CARD_CLEARED;
        card->Refresh();
    }
}

void CCardTableView::ResetTable() {
    ClearTableCards();
    for (CPlayerBoard* board : m_boards) {
        if (!board) continue;
        board->ResetForGame();
        board->HideReady();
        board->HideStatusPicture();
        board->ShowAutoPlay(false);
        board->ShowOffline(false);
        if (board->GetRestCards()) board->GetRestCards()->Hide();
    }
    ShowButton(m_resultBoard, false);
    ShowButton(m_gameInfoBox, false);
    HidePlayButtons();
    ShowSortButtons(0);
    if (CGameFrame* scene = GetMainScene()) {
        scene->HideMatchWaitWidgets();
        scene->HideMatchResult();
    }
}

// Every board shows its chair again (taken chairs only when `takenOnly`).
static void RedoBoards(CCardTableView* view, CGameApp* app, int count, bool takenOnly) {
    for (int chair = 0; chair < count; ++chair) {
        CPlayerBoard* board = view->GetBoard(view->ChairToSeat(chair));
        if (!board) continue;
        if (takenOnly && !(app && app->IsChairTaken(chair))) continue;
        board->ClearPlayer();
        if (app && app->IsChairTaken(chair)) board->SetPlayer(chair);
    }
}

void CCardTableView::OnArrangeTable() {
    if (CGameStateHolder* holder = GetHolder()) holder->ResetGameState();
    ResetTable();
    RedoBoards(this, GetApp(), PlayerCount(), false);
    PlaySound("snd_ArrageTable");
}

void CCardTableView::OnArrangeTable2() {
    OnArrangeTable();
}

void CCardTableView::OnRandomSeated() {
    RedoBoards(this, GetApp(), PlayerCount(), false);
    PlaySound("snd_ArrageTable");
}

void CCardTableView::OnTableChanged() {
    RedoBoards(this, GetApp(), PlayerCount(), true);
    PlaySound("snd_ArrageTable");
}

void CCardTableView::OnPlayerEnter(PlayerRecord* record) {
    if (!record || !IsValidChair(record->chair)) return;
    if (CPlayerBoard* board = GetBoard(ChairToSeat(record->chair))) board->SetPlayer(record->chair);
}

void CCardTableView::OnPlayerLeave(PlayerRecord* record) {
    if (!record || !IsValidChair(record->chair)) return;
    if (CPlayerBoard* board = GetBoard(ChairToSeat(record->chair))) board->ClearPlayer();
}

void CCardTableView::OnMatchWaiting() {
    if (CPlayerBoard* own = GetBoard(0)) own->SetPlayer(OwnChair());
}

// Every taken chair's board shows its chair; with `ready` its ready mark too.
static void ShowTakenChairs(CCardTableView* view, CGameApp* app, CGameStateHolder* holder,
                            int count, bool ready) {
    for (int chair = 0; chair < count; ++chair) {
        if (!app || !app->IsChairTaken(chair)) continue;
        CPlayerBoard* board = view->GetBoard(view->ChairToSeat(chair));
        if (!board) continue;
        board->SetPlayer(chair);
        if (ready && holder && holder->IsSeatMarked(chair)) board->ShowReady();
    }
}

void CCardTableView::OnMatchState11() {
    CGameApp* app = GetApp();
    ShowTakenChairs(this, app, GetHolder(), PlayerCount(), true);
    if (!app || IsSpectator()) return;
    if (!app->IsRoomOptionBit1() || app->IsRelaunched())
        ShowStartButton();
    else if (!IsGamePlaying())
        ShowWaitPicture();
}

void CCardTableView::OnMatchState12() {
    ShowTakenChairs(this, GetApp(), GetHolder(), PlayerCount(), false);
    OnGameStart();
}

void CCardTableView::OnMatchState13() {
    OnMatchState12();
}

void CCardTableView::OnTableWaiting() {
    if (IsGamePlaying() || IsSpectator()) return;
    ShowButton(m_resultBoard, false);
    if (IsReplaying()) return;
    ResetTable();
    if (CGameStateHolder* holder = GetHolder())
        for (int chair = 0; chair < PlayerCount(); ++chair)
            if (holder->IsSeatMarked(chair))
                if (CPlayerBoard* board = GetBoard(ChairToSeat(chair))) board->ShowReady();
    OnStartClicked();
}

void CCardTableView::OnMatchListUpdate() {
    CGameApp* app = GetApp();
    if (!app) return;
    const RankList& list = app->GetRankList();
    if (list.entries.empty()) {
        const int chair = OwnChair();
        if (CPlayerBoard* own = GetBoard(0); own && chair >= 0 && chair < kMaxSeats)
            own->SetMatchValues(app->GetPlayerTable().tablePlayers[chair].score,
                                app->GetMatchValue());
        return;
    }
    for (const RankEntry& entry : list.entries) {
        const int chair = app->GetUserChair(entry.userId);
        if (!IsValidChair(chair)) break;
        if (CPlayerBoard* board = GetBoard(ChairToSeat(chair)))
            board->SetMatchValues(entry.score, entry.silver);
    }
}

void CCardTableView::OnMatchResult52() {
    if (CPlayerBoard* own = GetBoard(0)) own->SetMatchValues(0, 0);
}

void CCardTableView::OnMatchResult53() {
    StopClock();
    ShowButton(m_resultBoard, false);
}

// ---- Seats and chairs ----

// The own chair counts as chair 0 when it is none of the table's (not yet seated).
int CCardTableView::ChairToSeat(int chair) {
    const int n = PlayerCount();
    if (chair < 0 || chair >= n) return -1;
    const int own = OwnChair() >= 0 && OwnChair() < n ? OwnChair() : 0;
    return (chair - own + n) % n;
}

int CCardTableView::SeatToChair(int seat) {
    const int n = PlayerCount();
    if (seat < 0 || seat >= n) return -1;
    const int own = OwnChair() >= 0 && OwnChair() < n ? OwnChair() : 0;
    return (own + seat) % n;
}

int CCardTableView::GetNextChair(int chair) {
    const int n = PlayerCount();
    return chair >= 0 ? (chair % n + n - 1) % n : -1;
}

int CCardTableView::GetPrevChair(int chair) {
    const int n = PlayerCount();
    return chair >= 0 ? (chair % n + 1) % n : -1;
}

int CCardTableView::GetNextSeat(int seat) {
    return GetNextChair(seat);
}

int CCardTableView::GetPrevSeat(int seat) {
    return GetPrevChair(seat);
}

int CCardTableView::IsSeatOccupied(int seat) {
    if (seat < 0 || seat >= PlayerCount()) return 0;
    const CPlayerBoard* board = m_boards[seat];
    return board && board->GetChair() >= 0 ? 1 : 0;
}

int CCardTableView::IsPreviousChair(int chair) {
    return chair >= 0 && chair == GetPrevChair(OwnChair()) ? 1 : 0;
}

// ---- Lookups over the cards ----

bool CCardTableView::IsOwnHandCard(const CCardSprite* sprite) {
    return sprite && sprite->m_ownerChair == OwnChair() && sprite->m_cardState == CARD_IN_HAND;
}

int CCardTableView::GetHandSprites(CCardSprite** out, int capacity) {
    // Index order: the sprites of the own hand sorted by their index.
    int n = 0;
    for (CCardSprite* card : m_cards) {
        if (!IsOwnHandCard(card) || n >= capacity) continue;
        int at = n++;
        while (at > 0 && out[at - 1]->m_index > card->m_index) {
            out[at] = out[at - 1];
            --at;
        }
        out[at] = card;
    }
    return n;
}

int CCardTableView::GetHandCards(int32_t* out, int capacity) {
    CCardSprite* hand[kMaxCardSprites];
    const int n = GetHandSprites(hand, kMaxCardSprites);
    int k = 0;
    for (int i = 0; i < n && k < capacity; ++i) out[k++] = hand[i]->m_cardId;
    return k;
}

int CCardTableView::GetRaisedCards(int32_t* out, int capacity) {
    CCardSprite* hand[kMaxCardSprites];
    const int n = GetHandSprites(hand, kMaxCardSprites);
    int k = 0;
    for (int i = 0; i < n && k < capacity; ++i)
        if (hand[i]->m_raised) out[k++] = hand[i]->m_cardId;
    return k;
}

int CCardTableView::CountRaised() {
    int n = 0;
    for (CCardSprite* card : m_cards)
        if (IsOwnHandCard(card) && card->m_raised) ++n;
    return n;
}

int CCardTableView::CountRanks(const int32_t* cards, int n, int32_t* counts) {
    return RankCountsOf(cards, n, counts);
}

int CCardTableView::CountDistinctRanks(const int32_t* cards, int n) {
    int32_t counts[RANK_COUNTERS];
    CountRanks(cards, n, counts);
    int distinct = 0;
    for (int32_t c : counts)
        if (c > 0) ++distinct;
    return distinct;
}

int CCardTableView::GetCardsOfRankCount(int count, int32_t* out, int capacity) {
    int32_t hand[kMaxCardSprites];
    const int n = GetHandCards(hand, kMaxCardSprites);
    int32_t counts[RANK_COUNTERS];
    CountRanks(hand, n, counts);
    int k = 0;
    for (int i = 0; i < n && k < capacity; ++i) {
        const int rank = CardRank(hand[i]);
        if (rank > 0 && rank < RANK_COUNTERS && counts[rank] == count) out[k++] = hand[i];
    }
    return k;
}

void CCardTableView::SortCardIds(int32_t* cards, int n) {
    const int level = LevelRank();
    // Ids from outside may be any word: the key is computed wide.
    auto key = [level](int32_t id) { return int64_t(CardOrder(id, level)) * 1000 + id; };
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (key(cards[j]) > key(cards[i])) std::swap(cards[i], cards[j]);
}

int CCardTableView::CountCards(int chair, int state) {
    int n = 0;
    for (CCardSprite* card : m_cards)
        if (card && (chair < 0 || card->m_ownerChair == chair) && card->m_cardState == state) ++n;
    return n;
}

CCardSprite* CCardTableView::FindSpriteById(int id) {
    for (CCardSprite* card : m_cards)
        if (card && card->m_cardId == id) return card;
    return nullptr;
}

void CCardTableView::StopHeldAction(ActionHandle* handle) {
    if (!(*handle == ActionHandle{})) StopAction(*handle);
    *handle = ActionHandle{};
}

CCardSprite* CCardTableView::FindSpriteOfChair(int chair, int id) {
    CCardSprite* faceDown = nullptr;
    for (CCardSprite* card : m_cards) {
        if (!card || card->m_ownerChair != chair || card->m_cardState != CARD_IN_HAND) continue;
        if (card->m_cardId == id) return card;
        // A face-down card may stand for any card; a face-up one is only itself.
        if (!faceDown && !card->m_faceUp) faceDown = card;
    }
    return faceDown;
}

CCardSprite* CCardTableView::TakePlayedCard(int chair, int seat, int32_t id, int count, int index) {
    CCardSprite* card = FindSpriteOfChair(chair, id);
    if (!card) {
        OztLog("play of chair %d: card %d is not in its hand", chair, int(id));
        return nullptr;
    }
    card->m_cardId = id;
    card->m_seatPosition = seat;
    card->m_ownerChair = chair;
    card->m_count = count;
    card->m_index = index;
    card->m_cardState = CARD_JUST_PLAYED;
    return card;
}

CCardSprite* CCardTableView::FindSpriteAt(int chair, int index) {
    for (CCardSprite* card : m_cards)
        if (card && card->m_ownerChair == chair && card->m_cardState == CARD_IN_HAND &&
            card->m_index == index)
            return card;
    return nullptr;
}

int CCardTableView::HasWatchedCards() {
    if (!IsSpectator()) return 0;
    const int chair = OwnChair();
    for (CCardSprite* card : m_cards)
        if (card && card->m_ownerChair == chair && card->m_cardState == CARD_IN_HAND &&
            card->m_faceUp)
            return 1;
    return 0;
}
