// The game's table view: construction, buttons, panels, layout and the game's commands.
#include "game/qsjp_table_view.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/canvas_entity.h"
#include "engine/music_module.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_number.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/scene_commands.h"
#include "game/card_counter_panel.h"
#include "game/game_set_panel.h"
#include "game/qsjp_app.h"
#include "game/qsjp_card_sprite.h"
#include "game/qsjp_game_client.h"
#include "game/qsjp_player_board.h"
#include "game/table_links.h"
#include "platform/ini.h"
#include "platform/window.h"
#include "rules/game_state_holder.h"
#include "rules/qsjp_table.h"
#include "services/auto_deposit_panel.h"
#include "services/charge_panel.h"
#include "services/qr_code_panel.h"
#include "services/ranking_panel.h"
#include "services/resource_web_dlg.h"
#include "services/sign_in_panel.h"
#include "side_panel/side_panel.h"

namespace {

constexpr double kClockZ = 10500;
// Both width limits are compared with a strict "greater than": a view exactly 1024 wide keeps the
// small layout, and one exactly 1600 wide keeps the normal clock digits.
constexpr int kLargeLayoutWidth = 1024;
constexpr int kLargeClockWidth = 1600;

// The process-wide switch of the sort-mode command: on sorts by count, off by rank.
int g_sortModeSwitch = 0;

// One row of the button table in CreateButtons. A hidden button can still be enabled, and a shown
// one can be disabled.
struct GameButton {
    const char* picture;
    int32_t command;
    const char* tip;
    bool shown;
    bool enabled;
    // Pointer to the view's member that receives the finished button, so one loop can fill
    // differently named members.
    PictureButton* CQsjpTableView::*member;
};

}  // namespace

// The table's numbers: no room, no factor, level unit 1, 3 chairs, one pack of 52 ids, hands
// of 16, 13 ranks, a 30-second turn and bids 3, 0, 1.
std::unique_ptr<CQsjpTable> MakeTableViewRules() {
    // Each call builds a separate rules object owned by the caller, so an analysis can change its
    // state without touching the shared one behind TableViewRules.
    return std::make_unique<CQsjpTable>(-1, -1, 1, 3, 0, 0, 3, 52, 1, 16, 0, 16, 13, 0, nullptr, 30,
                                        4, 2, 3, 0, 1);
}

CQsjpTable& TableViewRules() {
    // Built on the first call and kept until the process ends. Callers share this one object, so
    // anything written to it is seen by the next user.
    static const std::unique_ptr<CQsjpTable> rules = MakeTableViewRules();
    return *rules;
}

CQsjpTableView::CQsjpTableView() {
    // Called for its side effect: the shared rules are built with the view rather than at the
    // first question asked of them.
    TableViewRules();
}

CQsjpTableView::~CQsjpTableView() = default;

// ---- The game state ----

CQsjpGameStateHolder* CQsjpTableView::GetGameStateHolder() {
    // The result is null both when there is no holder and when the holder is of another class; the
    // two record getters below rely on that.
    return dynamic_cast<CQsjpGameStateHolder*>(GetHolder());
}

PlayStateRecord* CQsjpTableView::GetRoundPlay() {
    CQsjpGameStateHolder* holder = GetGameStateHolder();
    // This points into the holder's own record, not at a copy: writes change the game state, and
    // the pointer must not outlive the holder.
    return holder ? &holder->GetStateRecord().play : nullptr;
}

SeatStateRecord* CQsjpTableView::GetChairState(int chair) {
    CQsjpGameStateHolder* holder = GetGameStateHolder();
    // The chair is checked before it is used as an index, so an unset chair such as -1 gives null
    // instead of a read outside the seats.
    if (!holder || chair < 0 || chair >= GAME_CHAIRS) return nullptr;
    return &holder->GetStateRecord().seats[chair];
}

SeatStateRecord* CQsjpTableView::GetChairStateRecord(int chair) {
    return GetChairState(chair);
}

int CQsjpTableView::CheckResized() {
    plat::RECT r;
    GetRect(&r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // A stored size of 0 x 0 means "not measured yet". With views of 800x600, 800x600, 1280x800
    // and 1280x800, four calls answer 0, 0, 1, 0: a change is reported once, because the new size
    // is stored as it is reported.
    if (m_lastViewWidth == 0 && m_lastViewHeight == 0) {
        m_lastViewWidth = w;
        m_lastViewHeight = h;
        return 0;
    }
    if (w == m_lastViewWidth && h == m_lastViewHeight) return 0;
    m_lastViewWidth = w;
    m_lastViewHeight = h;
    return 1;
}

int CQsjpTableView::GetSortModeSwitch() const {
    // The switch belongs to the process, not to this view, so a view made later in the same run
    // finds it as it was last left.
    return g_sortModeSwitch;
}

void CQsjpTableView::SwitchSortMode() {
    if (IsSpectator()) return;
    g_sortModeSwitch = !g_sortModeSwitch;
    // The switch is turned over before sorting: from 0 it becomes 1 and the hand is sorted in mode
    // 6; the next call returns it to 0 and sorts in mode 1.
    SortHand(g_sortModeSwitch ? 6 : 1);
}

// ---- Creation ----

int CQsjpTableView::OnCreate() {
    // The order of these steps matters. The slogan is placed from the start button, and the reward
    // tickets take their depth from the exchange button, so CreateButtons has to run before both.
    // The clock comes first and the service panels are made within CreateBackground, before the
    // boards, cards and buttons.
    CreateClock();
    CreateBackground();
    CreateChatBubbles();
    CreateNoticeBar();
    CreateInputListener();
    CreatePlayerBoards();
    CreateCardSprites();
    CreateButtons();
    CreateSlogan();
    CGameApp* app = GetApp();
    // Without this option the counter and its button both stay null, which is why their users test
    // for them.
    if (app && app->IsExtraOptionBit18()) CreateCardCounter();
    CreateReplayBoard();
    CGameStateHolder* holder = GetHolder();
    // The table is initialised only when no game is running; a view created during a game skips
    // this step.
    if (!holder || !holder->IsPlaying()) InitTable();
    // The throw and hint buttons are made shown, but no turn is the own before the first turn
    // begins (a game entered while it runs gets its turn back from the restored state).
    HidePlayButtons();
    m_handCursor = plat::LoadCursor(0, plat::IDC_HAND);
    m_arrowCursor = plat::LoadCursor(0, plat::IDC_ARROW);
    // Mode 1 is the sort by rank. The current and the saved mode start out equal.
    m_sortMode = m_savedSortMode = 1;
    ApplySoundSetting();
    if (!IsSpectator()) ShowButton(m_autoDepositButton, true);
    CreateRewardPictures();
    m_qrPanel = new CQrCodePanel;
    AddObject(m_qrPanel);
    AddChild(m_qrPanel, LINK_OWNED);
    return 1;
}

void CQsjpTableView::CreateButtons() {
    static const GameButton buttons[] = {
        {"btn_StartGame", CMD_START_GAME, nullptr, true, true, &CQsjpTableView::m_startButton},
        {"btn_AutoPlay", CMD_TOGGLE_AUTO_PLAY, nullptr, true, true,
         &CQsjpTableView::m_autoPlayButton},
        {"btn_AskCardView", CMD_ASK_LOOK_CARD, nullptr, false, true,
         &CQsjpTableView::m_askCardButton},
        {"btnThrow", CMD_THROW, nullptr, true, true, &CQsjpTableView::m_throwButton},
        {"btnReMaind", CMD_HINT, nullptr, true, true, &CQsjpTableView::m_hintButton},
        {"理牌", CMD_ARRANGE, "将选中的牌放到最左边", true, false,
         &CQsjpTableView::m_arrangeButton},
        {"语音", CMD_VOICE_MENU, nullptr, true, true, &CQsjpTableView::m_voiceButton},
        {"理牌无效", CMD_ARRANGE_LOCKED, "升到Lv.03解锁理牌功能", false, true,
         &CQsjpTableView::m_arrangeLockedButton},
        {"恢复", CMD_ARRANGE_RESTORE, nullptr, true, false, &CQsjpTableView::m_restoreButton},
        {"自动设银", CMD_AUTO_DEPOSIT_PANEL, nullptr, true, true,
         &CQsjpTableView::m_autoDepositButton},
        {"分享按钮", CMD_SHARE, "分享到空间", true, true, &CQsjpTableView::m_shareButton},
        {"兑换活动按钮", CMD_EXCHANGE_ACTIVITY, nullptr, true, true,
         &CQsjpTableView::m_exchangeButton},
    };
    // A new button needs a row here and a member to hold it; its place still has to be given in
    // Layout, since all of them are made at 0, 0.
    for (const GameButton& b : buttons) {
        EventRecord click;
        // The event carries this view's id and the row's command, which is what ties a click to
        // the view's command handling.
        MakeEventRecord(&click, GetId(), b.command, 0, 0);
        // As at the card layer, only the ask-card button keeps the arrow.
        const int hand = b.command == CMD_ASK_LOOK_CARD ? 0 : 1;
        PictureButton* button = CreateButton(b.picture, &click, b.tip, hand, 0, 0);
        this->*b.member = button;
        // The rows made disabled are the arrange and restore buttons; EnableRankButtons turns them
        // on later.
        if (!b.enabled) button->EnableWithEvent(false);
        ShowButton(button, b.shown);
    }
    // A match's games are started by the server: its table offers no start.
    CGameApp* app = GetApp();
    // This has to follow the loop, because the table's row makes the start button shown.
    if (app && app->IsMatchMode()) ShowButton(m_startButton, false);
}

void CQsjpTableView::CreateClock() {
    // The view is made before the scene gives it its rectangle: the screen's width stands in.
    plat::RECT r;
    GetRect(&r);
    const int width = r.right > r.left ? r.right - r.left : GetViewWidth();
    m_clock = new PictureNumber;
    AddObject(m_clock);
    // The digits are chosen once, at creation: a width of 1920 takes the enlarged set, 1600 the
    // normal one. A later resize does not come back here.
    m_clock->LoadDigits(width > kLargeClockWidth ? "放大版_时钟数字" : "digiti_Clock", 2);
    // The object's name is the same for both digit sets, so a search by name does not depend on
    // the screen width.
    m_clock->SetName("digiti_Clock");
    m_clock->SetZ(kClockZ);
    m_clock->Hide();
}

template <class Panel>
Panel* CQsjpTableView::AddPanel() {
    // The panel joins the engine's objects first, then becomes an owned child of the view, and
    // ends hidden. The template's body is in this file, so the panel types have to be instantiated
    // here.
    auto* panel = new Panel;
    AddObject(panel);
    AddChild(panel, LINK_OWNED);
    panel->Hide();
    return panel;
}

void CQsjpTableView::CreateBackground() {
    // The card layer's background is made first and the service panels after it. Because they hang
    // on this step, they exist before OnCreate reaches the boards and buttons.
    CCardTableView::CreateBackground();
    CreateServicePanels();
}

void CQsjpTableView::CreateServicePanels() {
    m_gameSetPanel = AddPanel<CGameSetPanel>();
    m_autoDepositPanel = AddPanel<CAutoDepositPanel>();
    m_autoDepositPanel->BindViewValues(m_silver.AutoTakeAmountSetting(),
                                       m_silver.AutoTakeOnSetting());
    m_signInPanel = AddPanel<CSignInPanel>();
    m_rankingPanel = AddPanel<CRankingPanel>();
    m_chargePanel = AddPanel<CChargePanel>();
}

void CQsjpTableView::CreatePlayerBoards() {
    // The count is kept because Layout walks the boards with it.
    m_boardCount = PlayerCount();
    for (int chair = 0; chair < m_boardCount; ++chair) {
        const int seat = ChairToSeat(chair);
        // Boards are stored by seat, not by chair. A chair without a seat is skipped, and so is a
        // seat that already has its board, so a repeated call adds only what is lacking.
        if (seat < 0 || m_boards[seat]) continue;
        auto* board = new CQsjpPlayerBoard;
        AddObject(board);
        AddChild(board, LINK_OWNED);
        board->Create(seat);
        m_boards[seat] = board;
    }
}

void CQsjpTableView::CreateCardSprites() {
    for (int i = 0; i < kCardSprites; ++i) {
        // The sprites form a fixed pool of 52. Filled places are kept, so a repeated call neither
        // leaks nor replaces a sprite that is in use.
        if (m_cards[i]) continue;
        auto* card = new CQsjpCardSprite;
        AddObject(card);
        AddChild(card, LINK_OWNED);
        card->Hide();
        m_cards[i] = card;
    }
}

void CQsjpTableView::CreateSlogan() {
    // The slogan takes its position, depth and visibility from the start button, so without that
    // button there is nothing to attach it to.
    if (!m_startButton) return;
    PictureView view;
    GetRes(&view, "slogan", 0);
    EntityBase* slogan = m_slogan = CreatePicture(&view);
    if (!slogan) return;
    // Positions are centres, so half of both heights plus 20 leaves a gap of 20 pixels. With a
    // button 40 high centred at y 300 and a slogan 30 high, the slogan's centre is 300 + 35 + 20 =
    // 355: the button ends at 320 and the slogan begins at 340.
    slogan->MoveTo(
        m_startButton->GetX(),
        m_startButton->GetY() + (m_startButton->GetHeight() + slogan->GetHeight()) / 2 + 20);
    slogan->SetZ(m_startButton->GetZ());
    // In a match the start button is already hidden at this point, and the slogan must not stay
    // behind alone.
    if (m_startButton->IsVisible())
        slogan->Show();
    else
        slogan->Hide();
    // Layout has no placing of its own for the slogan; it is tied to the start button as a part of
    // it.
    m_startButton->AddChild(slogan, LINK_PART);
}

PictureEntity* CQsjpTableView::MakeRewardPicture(const char* name, double z) {
    PictureView view;
    GetRes(&view, name, 0);
    PictureEntity* picture = CreatePicture(&view);
    // The result is null when the picture could not be made, so callers have to test it.
    // MakeRewardNumber, in contrast, returns an object in every case.
    if (!picture) return nullptr;
    picture->SetTopmost();
    picture->SetZ(z);
    picture->Hide();
    return picture;
}

PictureNumber* CQsjpTableView::MakeRewardNumber(const char* font, double z) {
    auto* number = new PictureNumber;
    AddObject(number);
    number->LoadDigits(font, 2);
    number->SetTopmost();
    number->SetZ(z);
    number->Hide();
    return number;
}

void CQsjpTableView::CreateRewardPictures() {
    // This one test guards two parts: the bomb pictures are made together with the silver part's
    // and are not tested separately.
    if (!m_silver.HasRewardPictures()) {
        m_silver.CreateRewardPictures();
        m_bombs.CreatePictures();
    }
    // The tickets fly just under the exchange button, their number over the first.
    m_silver.CreateTickets((m_exchangeButton ? m_exchangeButton->GetZ() : 10000) - 10);
}

void CQsjpTableView::CreateCardCounter() {
    // The button and the panel are tested separately, so a repeated call makes only the one that
    // is lacking.
    if (!m_cardCounterButton) {
        EventRecord click;
        MakeEventRecord(&click, GetId(), CMD_CARD_COUNTER, 0, 0);
        m_cardCounterButton = CreateButton("btn_Cardmaster", &click, "记牌器", 1, 0, 0);
    }
    if (!m_cardCounter) {
        m_cardCounter = new CCardCounterPanel;
        AddObject(m_cardCounter);
        AddChild(m_cardCounter, LINK_OWNED);
    }
}

void CQsjpTableView::ToggleCardCounter() {
    if (!m_cardCounter) return;
    if (m_cardCounter->IsVisible()) {
        m_cardCounter->Hide();
        // Hiding is followed by a repaint request, so that the table behind the panel is drawn
        // again.
        m_cardCounter->Invalidate();
        return;
    }
    plat::RECT r;
    GetRect(&r);
    const double button = m_cardCounterButton ? m_cardCounterButton->GetHeight() : 0;
    // The panel goes into the lower right corner, just above its button. With a view ending at
    // 1024, 768, a panel of 200 x 100 and a button 30 high, the centre is 924, 688, and the
    // panel's lower edge is at 738.
    m_cardCounter->MoveTo(r.right - m_cardCounter->GetWidth() / 2,
                          r.bottom - button - m_cardCounter->GetHeight() / 2);
    // Redrawn while still hidden, so that it does not appear with its old contents first.
    m_cardCounter->Redraw();
    m_cardCounter->Show();
    m_cardCounter->Invalidate();
}

// ---- Overrides of the card layer ----

void CQsjpTableView::OnArrangeTable() {
    CCardTableView::OnArrangeTable();
    if (m_cardCounter) m_cardCounter->RefreshMenu();
}

void CQsjpTableView::OnStartClicked() {
    // Set before the card layer's handler runs, so whatever that handler calls already sees the
    // request.
    m_startRequested = 1;
    CCardTableView::OnStartClicked();
}

void CQsjpTableView::ApplySoundSetting() {
    MusicModule* music = GetMusicModule();
    CGameApp* app = GetApp();
    if (!app) return;
    // The game answers its sound-on setting: sounds play exactly while it is set.
    if (music) music->SetMuted(app->IsSoundMuted() ? 0 : 1);
    if (IsMusicOn()) {
        // The settings can be applied repeatedly while the music plays. It is started again only
        // when no channel is held or the held one has ended, so a second copy does not run over
        // the first.
        if (m_musicChannel < 0 || !music || !music->IsPlaying(uint32_t(m_musicChannel)))
            m_musicChannel = PlaySoundEffect("default", 10000, nullptr);
    } else if (m_musicChannel >= 0) {
        StopSound(m_musicChannel);
        // Back to -1, the mark for "no channel", so that switching the music on again starts it
        // afresh.
        m_musicChannel = -1;
    }
}

void CQsjpTableView::SetRect(const plat::RECT* rect) {
    // The layout kind is settled before the card layer takes the rectangle, because Layout follows
    // from that and reads it. Width 1024 gives the small layout, 1025 the large one. A null
    // rectangle leaves the kind as it was.
    if (rect) SetLargeLayout(rect->right - rect->left > kLargeLayoutWidth ? 1 : 0);
    CCardTableView::SetRect(rect);
}

// ---- Layout ----

void CQsjpTableView::Place(EntityBase* object, double x, double y) {
    // Accepting null lets Layout pass optional objects without a test at each call.
    if (!object) return;
    // Fractions are cut off, not rounded: 402.7 becomes 402.
    object->MoveTo(int(x), int(y));
    object->Invalidate();
}

void CQsjpTableView::Layout() {
    plat::RECT r;
    GetRect(&r);
    // L, T, R and B are edges in the view's own coordinates, W and H its size; the middle is
    // therefore L + W / 2, not W / 2.
    const int L = r.left, T = r.top, W = r.right - r.left, H = r.bottom - r.top;
    const int R = L + W, B = T + H;
    const bool large = IsLargeLayout();

    ResetPassHint();
    PlaceBombScores();
    // The card size depends on the view's size, so it is set before the sprites below choose
    // theirs.
    SetCardSizeSettings(W, H);

    m_plays.HideLastCardMarks();
    m_bombs.PlaceFullCloseDouble();

    Place(m_background, L + W / 2, T + H / 2);
    Place(m_gameSetPanel, L + W / 2, T + H / 2);
    for (int i = 0; i < kCardSprites; ++i)
        if (m_cards[i]) {
            m_cards[i]->ChooseCardSize();
            m_cards[i]->Refresh();
        }
    for (int seat = 0; seat < m_boardCount; ++seat)
        if (CPlayerBoard* board = m_boards[seat]) {
            board->Layout();
            // A board that has no chair yet has no hand to count.
            if (board->GetChair() >= 0) UpdateHandCount(board->GetChair());
        }

    PlaceGameStartButton(127);
    if (m_hintButton) PlacePlayButtons();

    Place(m_autoPlayButton, R - 30, B - 15);
    // The three share one spot, as they stand in for one another: arrange, its locked form, and
    // restore.
    for (EntityBase* b : {m_arrangeButton, m_arrangeLockedButton, m_restoreButton})
        Place(b, R - 30, B - 44);
    Place(m_autoDepositButton, L + 50, B - 20);
    m_panels.PlaceTablePanels();
    m_notices.Place(L, T, W, H);
    Place(m_chargePanel, L + W / 2, T + H / 2);
    // Zero without the button, so that the tickets below still get a place at the right edge.
    const double exchangeHalf = m_exchangeButton ? m_exchangeButton->GetWidth() / 2 : 0;
    // Leaves 3 pixels to the right edge: a button 60 wide has its centre at R - 33 and ends at R -
    // 3.
    if (m_exchangeButton) Place(m_exchangeButton, R - exchangeHalf - 3, T + 40);
    m_silver.PlaceTickets(R - exchangeHalf, T + 40);
    Place(m_phrases.NoticeBar(), W / 2, T + H / 3 - 50);
    if (m_clock) {
        CGameStateHolder* holder = GetHolder();
        const int seat = holder ? ChairToSeat(holder->GetCurrentChair()) : -1;
        // The clock stands beside the board of the chair whose turn it is. If there is no such
        // board it stays where it was.
        if (CPlayerBoard* board = GetBoard(seat)) {
            plat::POINT p{};
            board->GetDetailPosition(&p, IsFreeLead() ? 1 : 0);
            Place(m_clock, p.x, p.y);
        }
    }
    Place(m_voiceButton, R - 30, B - 74);
    m_phrases.PlaceVoiceMenu();
    Place(m_cardCounterButton, R - 177, B - 17);
    // The same spot as the automatic deposit button. ShowSortButtons brings this one up for a
    // spectator.
    Place(m_askCardButton, L + 50, B - 20);
    // Uses the throw button's height on the screen, so it has to come after the play buttons were
    // placed above.
    if (m_passHint && m_throwButton) Place(m_passHint, L + W / 2, m_throwButton->GetY() + 30);
    if (m_gameInfoBox) {
        // The box keeps 10 pixels from the corner in the large layout and touches it in the small
        // one.
        const int at = large ? 10 : 0;
        Place(m_gameInfoBox, L + at + m_gameInfoBox->GetWidth() / 2,
              T + at + m_gameInfoBox->GetHeight() / 2);
    }
    Place(m_result.ResultBox(), L + W / 2, T + H / 2 - 40);
    Place(m_autoDepositPanel, L + W / 2, T + H / 2);
    Place(m_signInPanel, L + W / 2, T + H / 2);
    if (m_signInPanel && m_signInPanel->IsVisible()) ShowSignInPanel();
    Place(m_rankingPanel, L + W / 2, T + H / 2);
    if (m_cardCounter) m_cardCounter->Place();
    Place(m_shareButton, L + 115, B - 20);
    Place(m_waitPicture, L + W / 2, T + H / 2);

    for (int seat = 0; seat < kSeats; ++seat) PlaceChatBubble(seat, L, T, W, H);
    if (m_qrPanel) m_qrPanel->Relayout();
    // Comes last, once everything has its new place and size.
    RedrawAll();
}

// ---- Commands ----

void CQsjpTableView::TogglePanel(EntityBase* panel, double z) {
    if (!panel) return;
    if (panel->IsVisible()) {
        panel->Hide();
    } else {
        // The depth is set at each opening, so a panel returns at the depth its command asks for
        // even if it was changed meanwhile.
        panel->SetZ(z);
        panel->Show();
    }
    panel->Invalidate();
}

void CQsjpTableView::ShowSignInPanel() {
    if (m_signInPanel) m_signInPanel->Show();
}

void CQsjpTableView::SetSignInValues(int32_t days, int32_t claimed, int32_t level) {
    if (m_signInPanel) m_signInPanel->SetState(SignInState{days, claimed, level});
}

void CQsjpTableView::MarkSignInDone() {
    if (!m_signInPanel) return;
    // The state is read, changed and written back whole, so the days and the level keep their
    // values.
    SignInState state = m_signInPanel->GetState();
    state.claimed = 1;
    m_signInPanel->SetState(state);
}

void CQsjpTableView::OpenRankingPanel() {
    if (!m_rankingPanel) return;
    // The lists are requested before the panel opens. Without a client of this game nothing is
    // requested, but the panel still opens on its first tab.
    if (auto* client =
            dynamic_cast<CQsjpGameClient*>(GetApp() ? GetApp()->GetGameClient() : nullptr))
        client->Request401008();
    m_rankingPanel->ShowTab(0);
    m_rankingPanel->Invalidate();
}

void CQsjpTableView::MarkNoticeRead() {
    CGameApp* app = GetApp();
    if (!app) return;
    const std::string file = NotifyMsgPath();
    // A file without a version counts as version 0.
    const int version = plat::GetPrivateProfileInt("notify", "version", 0, file.c_str());
    char key[32], value[16];
    // The key contains the user id, so users sharing one file keep separate marks. User 1001
    // reading version 5 leaves "1001_read=5" under [notify].
    std::snprintf(key, sizeof key, "%d_read", app->GetUserID());
    std::snprintf(value, sizeof value, "%d", version);
    plat::WritePrivateProfileString("notify", key, value, file.c_str());
    // Sets the flag alone; SetNoticeRead also brings the button panel up to date.
    m_panels.SetNoticeRead(1);
}

CQsjpApp* CQsjpTableView::GetQsjpApp() {
    return dynamic_cast<CQsjpApp*>(GetApp());
}

std::string CQsjpTableView::NotifyMsgPath() {
    CQsjpApp* app = GetQsjpApp();
    // Under an application of another class the path is empty; likewise BaseRate and IsMusicOn
    // answer 0.
    return app ? app->GetNotifyMsgPath() : std::string();
}

int CQsjpTableView::BaseRate() {
    CQsjpApp* app = GetQsjpApp();
    return app ? app->GetBaseRate() : 0;
}

int CQsjpTableView::IsMusicOn() {
    CQsjpApp* app = GetQsjpApp();
    return app ? app->GetMusic() : 0;
}

void CQsjpTableView::CloseMainWindow() {
    // Posted, not sent: the call returns at once and the window closes from the message loop,
    // after the running handler has finished with the view.
    if (CGameApp* app = GetApp())
        plat::PostMessage(app->GetMainWindowHandle(), plat::WM_CLOSE, 0, 0);
}

void CQsjpTableView::SwitchRoom(int32_t roomId) {
    if (CGameApp* app = GetApp()) app->SwitchToMatchItem(roomId);
}

void CQsjpTableView::SetLargeLayout(int on) {
    // The view's own copy is set first and does not depend on the application, so Layout has its
    // answer even without one.
    m_largeLayout = on;
    if (CQsjpApp* app = GetQsjpApp()) app->SetViewValue(on);
}

// ---- Boards, task data and side buttons ----

CQsjpPlayerBoard* CQsjpTableView::QsjpBoardOfChair(int chair) {
    if (!IsValidChair(chair)) return nullptr;
    // Goes from chair to seat to board. Null also covers a board that is not of this game's class,
    // so callers have to test it.
    return dynamic_cast<CQsjpPlayerBoard*>(GetBoard(ChairToSeat(chair)));
}

bool CQsjpTableView::IsOwnTurn() {
    CGameStateHolder* holder = GetHolder();
    // A spectator has no turn, even when the chair being watched is the current one.
    return !IsSpectator() && holder && holder->GetCurrentChair() == OwnChair();
}

// Task and level data from the server: the task and its count, or the own level that scales
// the reward.
void CQsjpTableView::SetRankValues(int32_t task, int32_t progress) {
    // The task is stored before the panel is drawn, as the drawing takes it from there.
    m_panels.SetTask(task, progress);
    ShowTaskPanel();
}

void CQsjpTableView::SetOwnRankValue(int32_t /*level*/) {
    // The own player record holds the level already; the reward follows it.
    ShowTaskPanel();
}

void CQsjpTableView::EnableRankButtons(int on) {
    // The locked button is not in this list: it is the one meant for a level that is still too
    // low, and it stays clickable.
    for (PictureButton* button : {m_arrangeButton, m_restoreButton})
        if (button) button->EnableWithEvent(on != 0);
}

CQsjpPlayerBoard* CQsjpTableView::OwnBoard() {
    // Seat 0 is the own seat, whatever the chair number.
    return dynamic_cast<CQsjpPlayerBoard*>(GetBoard(0));
}

void CQsjpTableView::ShowOwnBoardValue(int32_t value) {
    if (CQsjpPlayerBoard* own = OwnBoard()) own->SetExperience(value);
}

void CQsjpTableView::GiveOwnExperience(int32_t value) {
    if (CQsjpPlayerBoard* own = OwnBoard()) own->AddExperience(value);
}

void CQsjpTableView::RefreshBoard(int chair) {
    CQsjpPlayerBoard* board = QsjpBoardOfChair(chair);
    // The seat may hold no board yet, or one still set to another chair; drawing it then would
    // show the wrong player's record.
    if (!board || board->GetChair() != chair) return;
    board->Draw();
    board->Invalidate();
}

void CQsjpTableView::ShowSortButtons(int flag) {
    // For a spectator the flag has no effect: the ask-card button is shown and the others are left
    // as they are.
    if (IsSpectator()) {
        ShowButton(m_askCardButton, true);
        return;
    }
    // The card counter's button only where the counter exists.
    for (PictureButton* button : {m_voiceButton, m_autoPlayButton, m_cardCounterButton})
        ShowButton(button, flag != 0);
}

void CQsjpTableView::SetNoticeRead(int read) {
    // The flag goes first, because the reminder is drawn from it.
    m_panels.SetNoticeRead(read);
    ShowButtonPanel();
}

// ---- Boxes ----

CanvasEntity* CQsjpTableView::MakeNoticeBox(const char* background, double z, bool draggable) {
    PictureView view;
    GetRes(&view, background, 0);
    // A missing picture leaves no record, and with it no size to make a box of.
    if (!view.record) return nullptr;
    // The canvas takes only the picture's size. Nothing is painted here, so the caller has to draw
    // the background.
    auto* box = CreateCanvas(view.width, view.height, 0xff00ff);
    if (!box) return nullptr;
    box->SetTopmost();
    box->SetZ(z);
    if (draggable) box->SetDraggable(true);
    box->Hide();
    return box;
}

void CQsjpTableView::AddNoticeButton(CanvasEntity* box, const char* picture, int32_t command,
                                     double dz, int x, int y) {
    EventRecord click;
    MakeEventRecord(&click, GetId(), command, 0, 0);
    PictureButton* button = CreateButton(picture, &click, nullptr, 1, 0, 0);
    if (!button) return;
    button->SetTopmost();
    // Depth is relative to the box, so a button with a dz above 0.1 also lies over the texts of
    // AddNoticeText.
    button->SetZ(box->GetZ() + dz);
    const int w = int(button->GetWidth()), h = int(button->GetHeight());
    // The box's present place is used, so it should already have its position when the button is
    // added.
    const int left = int(box->GetLeft()), top = int(box->GetTop());
    const int right = left + int(box->GetWidth()), bottom = top + int(box->GetHeight());
    // Negative places count from the right or bottom edge, less half the button.
    const int bx = x == kBoxCentre ? int(box->GetX()) : right - w / 2 + x;
    // For a box from 100, 50 to 500, 350 and a button of 80 x 30, the place -10, -20 gives the
    // centre 450, 315: 10 pixels from the right edge and 20 from the bottom. With y = 5 the centre
    // is at 70, 5 pixels below the top; y = 0 touches the top edge.
    const int by = y >= 0 ? top + h / 2 + y : bottom - h / 2 + y;
    button->MoveTo(bx, by);
    box->AddChild(button, LINK_PART);
}

CanvasEntity* CQsjpTableView::AddNoticeText(CanvasEntity* box, int w, int h, int x, int y) {
    auto* text = CreateCanvas(w, h, 0xff00ff);
    if (!text) return nullptr;
    text->SetTopmost();
    text->SetZ(box->GetZ() + 0.1);
    // Unlike the places of AddNoticeButton, x and y are not relative to the box.
    text->MoveTo(x, y);
    box->AddChild(text, LINK_PART);
    return text;
}

plat::POINT CQsjpTableView::ViewCentre() {
    plat::RECT r;
    GetRect(&r);
    // Half the sum of opposite edges, not half the size, so a view that does not start at 0, 0
    // also gets its true middle.
    return plat::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void CQsjpTableView::WriteOwnChat(const char* text) {
    CGameApp* app = GetApp();
    // Without an application, or with a side panel of another class, the text is dropped silently.
    if (auto* panel = dynamic_cast<CSidePanel*>(app ? app->GetSidePanel() : nullptr))
        panel->WriteOwnChat(text);
}

CQrCodePanel* CQsjpTableView::FindQrCodePanel() {
    // Searched by name rather than taken from m_qrPanel, so the answer depends on what is
    // registered under it; null when nothing is, or when the object is of another class.
    return dynamic_cast<CQrCodePanel*>(FindObject("module_erweima"));
}
