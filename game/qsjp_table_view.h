// CQsjpTableView: the game's table screen "MainGame", on the card layer's view. It adds the
// game's buttons (arrange, voice, share, exchange, automatic deposit), the card counter, the
// settings, sign-in, ranking, charge and QR panels, the reward pictures and the commands that
// reach them. The frame scene makes it and the application answers it as its game view:
//     auto* view = new CQsjpTableView;
//     view->SetName("MainGame");
//     scene->AddObject(view);          // OnCreate in the order the game builds its table
//     view->SetRect(&rect);            // the large layout above 1024 pixels, then Layout
// Rules questions of one analysis take a rules object of their own (MakeTableViewRules); the
// round and chair records are answered from the application's game state.
//
// The view owns its parts, each a class of its own files (game/qsjp_table_<part>.{h,cpp}); the
// view keeps the operations the game names as short forwards to them, and its commands are one
// table of codes and handlers (qsjp_table_commands.cpp):
//     bombs     CQsjpTableBombs    bomb scores and counters, the full-close doubling, "先出牌"
//     bubbles   CQsjpTableBubbles  the seats' chat bubbles with their emoticons
//     phrases   CQsjpTablePhrases  the voice button's quick phrases and the notice bar
//     notices   CQsjpTableNotices  the level-up, level help, announcement, experience gift and
//                                  last week's rank boxes
//     silver    CQsjpTableSilver   the safe box's automatic take-out, the daily subsidy, the
//                                  share link, the exchange page and the reward animations
//     panels    CQsjpTablePanels   the base stake, the service buttons and the daily task
//     result    CQsjpTableResult   the round's end: summary, result box, level tips, higher room
//     hints     CQsjpTableHints    the own hand: hover, arrangement, sorting, throw button, hints
//     plays     CQsjpTablePlays    own and arriving plays, the own turn, clock and auto-play,
//                                  voices, last-card alerts, the deal, clearing the table
// In the view's own files: creation, layout and the service panels (qsjp_table_view.cpp), the
// round's flow (qsjp_table_round.cpp) and the commands (qsjp_table_commands.cpp).
//
// A command whose panel or picture is missing (a panel whose class is not in the build, a
// picture missing from the packs) does nothing and still answers 1.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "game/card_table_view.h"
#include "game/qsjp_table_bombs.h"
#include "game/qsjp_table_bubbles.h"
#include "game/qsjp_table_commands.h"
#include "game/qsjp_table_hints.h"
#include "game/qsjp_table_notices.h"
#include "game/qsjp_table_panels.h"
#include "game/qsjp_table_phrases.h"
#include "game/qsjp_table_plays.h"
#include "game/qsjp_table_result.h"
#include "game/qsjp_table_silver.h"
#include "services/web_charge_dlg.h"

class CAutoDepositPanel;
class CCardCounterPanel;
class CGameSetPanel;
class CQrCodePanel;
class CQsjpGameStateHolder;
class CQsjpPlayerBoard;
class CQsjpTable;
class CChargePanel;
class CRankingPanel;
class CQsjpApp;
class CSignInPanel;

// The rules the view asks for one analysis: the game's rules with the table's 21 numbers and
// the stock card callbacks. TableViewRules is the process-wide one.
std::unique_ptr<CQsjpTable> MakeTableViewRules();
CQsjpTable& TableViewRules();

class CQsjpTableView : public CCardTableView {
public:
    static constexpr int kSeats = 3;
    static constexpr int kCardSprites = 52;

    CQsjpTableView();
    ~CQsjpTableView() override;

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;
    void Layout() override;
    void SetRect(const plat::RECT* rect) override;
    void OnArrangeTable() override;
    void ResetTable() override { m_plays.ResetTable(); }
    void OnGameStart() override;
    PlayStateRecord* GetRoundPlay() override;
    SeatStateRecord* GetChairState(int chair) override;
    int GetCardSpriteCount() override { return kCardSprites; }
    void OnMatchState11() override;
    void CreatePlayerBoards() override;
    void CreateCardSprites() override;
    void CreateButtons() override;
    void CreateClock() override;
    void CreateBackground() override;
    void OnStartClicked() override;
    void ApplySoundSetting() override;
    // Playing, passing and auto-play by the game's rules; the hint button and the whole-group
    // walk are the card layer's over HintTypeMask.
    int SendPass() override { return m_plays.SendPass(); }
    void ChooseAutoPlay() override { m_hints.ChooseAutoPlay(); }
    int32_t HintTypeMask() override { return m_hints.HintTypeMask(); }
    void OnClockTick() override { m_plays.OnClockTick(); }
    void OnRoundInfo(const uint8_t* body, size_t length) override;
    void OnCardsThrown(const PlayCardsRecord& record) override { m_plays.OnCardsThrown(record); }
    void OnPlayerPass(const uint8_t* body, size_t length) override {
        m_plays.OnPlayerPass(body, length);
    }
    void OnShowHandCards(const uint8_t* body, size_t length) override;
    void InitTable() override { m_plays.InitTable(); }
    void ShowStartButton() override;
    void OnRoundInfoHook() override { m_plays.OnRoundInfoHook(); }
    void OnCommand80000107() override { m_plays.OnCommand80000107(); }
    void OnReplayStart() override { m_plays.OnReplayStart(); }
    void OnResultClosed() override { m_result.OnResultClosed(); }
    void OnMatchResult53() override {
        CCardTableView::OnMatchResult53();
        m_result.PutAwayResultBox();
    }
    void PlaceWaitPicture() override;
    plat::POINT ShowPassMark(int chair, int mark, int extra) override {
        return m_plays.ShowPassMark(chair, mark, extra);
    }
    // The pass word's picture at this layout.
    const char* PassWordPicture() const { return m_largeLayout ? "放大版_不出" : "文字_不出"; }
    void PlaceCountNumber(int chair, int count) override { m_plays.PlaceCountNumber(chair, count); }
    void SortHand(int mode) override { m_hints.SortHand(mode); }
    void OnCardsReleased() override { m_hints.OnCardsReleased(); }
    void LowerAll() override { m_hints.LowerAll(); }
    void ShowSortButtons(int flag) override;
    void BeginOwnTurn() override { m_plays.BeginOwnTurn(); }
    void ShowTurnButtons() override { m_plays.ShowTurnButtons(); }
    void HidePlayButtons() override { m_plays.HidePlayButtons(); }
    // The pass that follows a turn with nothing to beat the table, 1000 ms into that turn only.
    void OnPassCommand() override { m_plays.OnPassCommand(); }
    void PlayForTimeout() override { m_plays.PlayForTimeout(); }
    void ShowGameInfo() override { m_panels.ShowGameInfo(); }
    void OnAutoPlayTick() override { m_plays.OnAutoPlayTick(); }
    void RaiseCards(const int32_t* ids, int n) override { m_hints.RaiseCards(ids, n); }
    int PickPlayFromRaised() override { return m_hints.PickPlayFromRaised(); }
    void UpdateThrowButton() override { m_hints.UpdateThrowButton(); }
    int FindPlayAbove(const int32_t* hand, int n, int32_t* outIds, int outCap, PlayRecord last,
                      PlayRecord* out, int32_t typeMask, int wild) override {
        return m_hints.FindPlayAbove(hand, n, outIds, outCap, last, out, typeMask, wild);
    }
    int FindPlayAboveLongest(const int32_t* hand, int n, int32_t* outIds, int outCap,
                             PlayRecord last, PlayRecord* out, int32_t typeMask,
                             int wild) override {
        return m_hints.FindPlayAboveLongest(hand, n, outIds, outCap, last, out, typeMask, wild);
    }
    int ThrowSelected(const int32_t* cards, int n) override {
        return m_plays.ThrowSelected(cards, n);
    }
    void SetCardSizeSettings(int width, int height) override;
    void SetCurrentPlayer(int chair, int seconds) override;
    void RetirePlayedCards(int chair) override;

    // The game's own slots; most forward to the view's parts.
    virtual SeatStateRecord* GetChairStateRecord(int chair);
    virtual CQsjpGameStateHolder* GetGameStateHolder();
    virtual void CreateCardCounter();
    virtual void ToggleCardCounter();
    // The round's result has arrived: the winner's voice, the summary in the chat, the result
    // box.
    virtual void OnGameEnd() { m_result.OnGameEnd(); }
    // The row of service buttons with the announcement reminder; the daily task with its
    // reward, progress and claim button (nothing for a spectator).
    virtual void ShowButtonPanel() { m_panels.ShowButtonPanel(); }
    virtual void ShowTaskPanel() { m_panels.ShowTaskPanel(); }
    virtual void PrepareExpGiftNotice() { m_notices.PrepareExpGiftNotice(); }
    virtual void ShowLevelUp(int defer) { m_notices.ShowLevelUp(defer); }
    virtual void PlayLevelUpAnimation() { m_notices.PlayLevelUpAnimation(); }
    virtual void ShowLevelHelp() { m_notices.ShowLevelHelp(); }
    // Last week's place in the level ranking (4th or lower: the rank box; 1st to 3rd: the
    // top-three box, filled here and shown by SetWeekRankValue), with the server's rank text
    // of [LastWeekRank] in the game's settings; each box offers the ranking panel.
    virtual void ShowRankReward() { m_notices.ShowRankReward(); }
    virtual void PrepareTopThreeNotice() { m_notices.PrepareTopThreeNotice(); }
    virtual void ShowNotice() { m_notices.ShowNotice(); }
    virtual void ShowResultBox() { m_result.ShowResultBox(); }
    virtual void PlayTypeVoice(int newRound, const PlayCardsRecord& record) {
        m_plays.PlayTypeVoice(newRound, record);
    }
    virtual void PlayTypeSound(int chair, int32_t type, int count) {
        m_plays.PlayTypeSound(chair, type, count);
    }
    virtual void PlayTypeAnimation(const PlayCardsRecord& record) {
        m_plays.PlayTypeAnimation(record);
    }
    virtual void RaiseCardsQuiet(const int32_t* ids, int n) { m_hints.RaiseCardsQuiet(ids, n); }
    virtual void ShowLastCardMarkLeft() { m_plays.ShowLastCardMark(0); }
    virtual void ShowLastCardMarkRight() { m_plays.ShowLastCardMark(1); }
    virtual void ExtendSelection() {}
    virtual void AutoPlayLastHand() { m_plays.AutoPlayLastHand(); }
    virtual void RaiseSmallestCard() { m_plays.RaiseSmallestCard(); }
    virtual void RaiseHighestCard() { m_plays.RaiseHighestCard(); }
    // A chair scored a bomb (the record's word at +12): its seat's count and counter, the
    // silver won near the scorer and lost near the others, 5 and 10 times the room's base silver.
    virtual void OnBombScored(const uint8_t* record, size_t length) {
        m_bombs.OnScored(record, length);
    }
    virtual void OnOwnBombScored() { m_bombs.OnOwnScored(); }
    virtual void ShowBombScoreOwn() { m_bombs.ShowScore(0); }
    virtual void ShowBombScoreLeft() { m_bombs.ShowScore(1); }
    virtual void ShowBombScoreRight() { m_bombs.ShowScore(2); }
    virtual void ResetBombScoreAnimation() { m_bombs.ResetScoreAnimation(); }
    virtual void PlayBombScoreAnimation() { m_bombs.PlayScoreAnimation(); }
    virtual void PlaceBombScores() { m_bombs.PlaceCounters(); }
    virtual void RestoreBombCounters() { m_bombs.RestoreCounters(); }
    virtual void ShowFullCloseDouble() { m_bombs.ShowFullCloseDouble(); }
    virtual void AnnounceFirstPlayer() { m_bombs.AnnounceFirstPlayer(); }
    // 1 when the view's size differs from the one stored; the first call stores it and answers 0.
    virtual int CheckResized();
    // The QR panel, found by its name.
    CQrCodePanel* FindQrCodePanel();

    // Slots of the game's notifications, called by the game's notification handler; the parts
    // of the view that act on them fill them in.
    virtual void ScheduleDealFinish() { m_plays.ScheduleDealFinish(); }
    // A chair's quick phrase (0..11; any other index plays and shows nothing): its voice, and
    // the chair's board shows the phrase.
    virtual void OnVoicePhrase(int chair, int phrase) { m_phrases.OnVoicePhrase(chair, phrase); }
    virtual void CreateVoiceMenu() { m_phrases.CreateVoiceMenu(); }
    // The notice bar and its text canvas, hidden; the notice bar text scrolled in from the right,
    // then the bar fades out (hidden with an empty text).
    virtual void CreateNoticeBar() { m_phrases.CreateNoticeBar(); }
    virtual void ShowNoticeBar() { m_phrases.ShowNoticeBar(); }
    // An action moving the text over the canvas, `speed` pixels every `period` ms (at least the
    // engine's minimum) until it has moved `end` pixels.
    virtual ActionHandle StartNoticeScroll(CanvasEntity* canvas, int end, const char* text,
                                           int speed, uint32_t period) {
        return m_phrases.StartNoticeScroll(canvas, end, text, speed, period);
    }
    // A chat record (user id at 0, text from byte 36): the seat's bubble for five seconds, and
    // a quick phrase's voice.
    virtual void OnChatLine(const uint8_t* record, size_t length) {
        m_bubbles.OnChatLine(record, length);
    }
    virtual void ShowChatBubble(int seat, const char* text) { m_bubbles.Show(seat, text); }
    virtual void ClearChatBubble(int seat) { m_bubbles.Clear(seat); }
    // An emoticon at the pen (x, y) of the seat's text canvas; the pen moves on. 0 when the
    // picture is missing or would fall below the canvas.
    virtual int AddBubbleEmoticon(int seat, const char* picture, int* x, int* y) {
        return m_bubbles.AddEmoticon(seat, picture, x, y);
    }
    virtual void PlayPhraseVoice(int chair, const char* phrase) {
        m_bubbles.PlayPhraseVoice(chair, phrase);
    }
    void CreateChatBubbles() { m_bubbles.Create(); }
    // An exchange activity announced with a count above 0: its id, the exchange button shown.
    virtual void OnExchangeActivity(int count) { m_silver.OnExchangeActivity(count); }
    // The reward animations of the sign-in (silver +16, experience +20), a task (kind +28,
    // progress +32, silver +20, experience +24) and the tickets (user +0, count +4); a record
    // too short for its fields shows nothing.
    virtual void ShowSignInReward(const uint8_t* body, size_t length) {
        m_silver.ShowSignInReward(body, length);
    }
    virtual void ShowTaskReward(const uint8_t* body, size_t length) {
        m_silver.ShowTaskReward(body, length);
    }
    virtual void ShowTicketsGained(const uint8_t* body, size_t length) {
        m_silver.ShowTicketsGained(body, length);
    }
    // The body of a match panel notification for a seated user with bit 8 of word 2.
    virtual void OnPanelNotify(const uint8_t* /*body*/, size_t /*length*/) {}
    // The server's task and its progress, then the task panel redrawn; the own level arrived
    // (the own player record holds it), the reward redrawn; the week's value.
    virtual void SetRankValues(int32_t task, int32_t progress);
    // Last week's place in the level ranking, kept; a player ranked gets its box (the top
    // three theirs).
    virtual void SetWeekRankValue(int32_t value) { m_notices.SetWeekRank(value); }
    virtual void SetOwnRankValue(int32_t level);
    // The two buttons the own level unlocks ("理牌" and "恢复") enabled or not.
    virtual void EnableRankButtons(int on);
    // The experience the system gave the own player: the gift notice filled, and shown the
    // first time the user gets it ([ExpGift] of the game's settings remembers it); off hides it.
    virtual void ShowRankMark(int on) { m_notices.ShowRankMark(on); }
    // The own board shows the experience value; the own board gets experience added (sign-in,
    // task reward); a chair's board is drawn again with its record.
    virtual void ShowOwnBoardValue(int32_t value);
    virtual void GiveOwnExperience(int32_t value);
    virtual void RefreshBoard(int chair);
    // The sign-in and level panel's values (days, claimed flag, level) and its done mark.
    virtual void SetSignInValues(int32_t days, int32_t claimed, int32_t level);
    virtual void MarkSignInDone();
    // The two 1024-byte notice buffers and the read flag, then the notice display refreshed.
    virtual void SetNoticeTexts(const std::string& notice, const std::string& broadcast) {
        m_notices.SetTexts(notice, broadcast);
    }
    // The read flag, and the button panel's reminder with it.
    virtual void SetNoticeRead(int read);

    // Helpers of the layout and the commands.
    virtual void ResetPassHint() { m_hints.ResetPassHint(); }
    virtual void PlacePlayButtons() { m_plays.PlacePlayButtons(); }
    virtual void PlaceChatBubble(int seat, int left, int top, int width, int height) {
        m_bubbles.Place(seat, left, top, width, height);
    }

    // ---- Silver services, share link and exchange activity ----
    virtual void AutoTakeSilver(int amount) { m_silver.AutoTakeSilver(amount); }
    virtual void TakeSilver(int withPassword, int amount) {
        m_silver.TakeSilver(withPassword, amount);
    }
    virtual void CheckAutoFix() { m_silver.CheckAutoFix(); }
    virtual void CheckWelfare() { m_silver.CheckWelfare(); }
    virtual int IsWelfareDue() { return m_silver.IsWelfareDue(); }
    virtual void OpenShareLink() { m_silver.OpenShareLink(); }
    virtual void OpenExchangeActivity() { m_silver.OpenExchangeActivity(); }

    // The own hand's arrangement buttons by the own level: "理牌" or "恢复" above level value 1,
    // "理牌无效" otherwise, none outside a running game.
    void UpdateArrangeButtons() { m_hints.UpdateArrangeButtons(); }
    void ShowArrangeButton() { m_hints.ShowArrangeButton(); }
    void ShowRestoreButton() { m_hints.ShowRestoreButton(); }
    // Sort mode 1 <-> 6, the arrangement undone, "snd_sort".
    void ToggleSortMode() { m_hints.ToggleSortMode(); }
    // 0 when an own card in hand orders above the card, else 1.
    int IsHighestCard(int cardId) { return m_hints.IsHighestCard(cardId); }
    // 1 when the next chair holds at most one card in hand.
    int NextChairHasOneCard() { return m_hints.NextChairHasOneCard(); }

    // For the scene, the panels and the tests.
    CCardCounterPanel* GetCardCounter() const { return m_cardCounter; }
    CGameSetPanel* GetGameSetPanel() const { return m_gameSetPanel; }
    CRankingPanel* GetRankingPanel() const { return m_rankingPanel; }
    CQrCodePanel* GetQrPanel() const { return m_qrPanel; }
    CSignInPanel* GetSignInPanel() const { return m_signInPanel; }
    CAutoDepositPanel* GetAutoDepositPanel() const { return m_autoDepositPanel; }
    CChargePanel* GetChargePanel() const { return m_chargePanel; }
    int IsLargeLayout() const { return m_largeLayout; }
    EntityBase* GetSlogan() const { return m_slogan; }
    int IsStartRequested() const { return m_startRequested; }
    // The view's parts.
    CQsjpTableBombs& Bombs() { return m_bombs; }
    CQsjpTableBubbles& Bubbles() { return m_bubbles; }
    CQsjpTablePhrases& Phrases() { return m_phrases; }
    CQsjpTableNotices& Notices() { return m_notices; }
    CQsjpTableSilver& Silver() { return m_silver; }
    CQsjpTablePanels& Panels() { return m_panels; }
    CQsjpTableResult& Result() { return m_result; }
    CQsjpTableHints& Hints() { return m_hints; }
    CQsjpTablePlays& Plays() { return m_plays; }
    // The room whose minimum silver is the highest below the own silver and above the current
    // room's minimum (the hall's match items: id and low silver bound); -1 for none.
    int FindHigherRoom() { return m_result.FindHigherRoom(); }
    // The result box's level tip for the row (0 the own chair, then the others in chair order).
    void ShowLevelTip(int row) { m_result.ShowLevelTip(row); }
    int GetSortModeSwitch() const;

protected:
    friend class CQsjpNotifyHandler;  // shows the sign-in panel for last week's rank
    // The large layout of a view wider than 1024 pixels, kept in the application for the
    // boards and panels.
    virtual void SetLargeLayout(int on);
    // The application's notice file and the amount the charge page opens with.
    virtual std::string NotifyMsgPath();
    virtual int BaseRate();
    // The settings' background music switch.
    virtual int IsMusicOn();
    // The hall asked to switch to the room.
    virtual void SwitchRoom(int32_t roomId);
    // WM_CLOSE posted to the main window.
    virtual void CloseMainWindow();
    // The own chat line through the side panel (its cut and its throttle).
    virtual void WriteOwnChat(const char* text);
    // The sign-in panel shown again at its place (the panel's own Show).
    virtual void ShowSignInPanel();
    // The ranking lists asked for, the panel on its first tab.
    virtual void OpenRankingPanel();
    // The pieces of creation.
    void CreateSlogan();
    void CreateRewardPictures();
    void CreateServicePanels();

private:
    // The reward pictures' makers: hidden, topmost, at the rewards' depth unless told.
    static constexpr double kRewardZ = 11001;
    PictureEntity* MakeRewardPicture(const char* name, double z = kRewardZ);
    PictureNumber* MakeRewardNumber(const char* font = "奖励数字", double z = kRewardZ);
    void TogglePanel(EntityBase* panel, double z);
    // The game's commands: a code and its handler, which answers what OnEvent answers. One
    // table holds them all (qsjp_table_commands.cpp); null for a code the card layer handles.
    struct Command {
        int32_t code;
        int (*handler)(CQsjpTableView& view, const EventRecord& event);
    };
    static const Command* FindCommand(int32_t code);
    // The sort-mode switch turned over and the hand sorted by it (not for a spectator).
    void SwitchSortMode();
    // The start button beside the own character (x + characterDx from the middle) when it
    // shows, else below the middle.
    void PlaceGameStartButton(int characterDx);
    // [broadcast] of the notice file counts the own user's rounds of the day; the day's 1st,
    // 20th and 50th bring the notice bar 5 s later.
    void CountDailyRound();
    // Every sprite from its card slot of the game state.
    void RestoreCardSlots(const PlayStateRecord& play);
    // The advert bar's ranking page refreshed, when the own seat has a rank text.
    void RefreshRanking();
    // [notify] "%d_read" of the own user takes the notice file's version.
    void MarkNoticeRead();
    // Every own card counted again on the card counter.
    void RecountCards() { m_plays.RecountCards(); }
    CQsjpPlayerBoard* QsjpBoardOfChair(int chair);
    bool IsOwnTurn();
    // The chair's voice: "woman-" or "man-" by the record's gender, then the phrase.
    void PlayVoice(int chair, const char* phrase) { m_plays.PlayVoice(chair, phrase); }
    CQsjpApp* GetQsjpApp();
    // A panel of the view, hidden until it is asked for.
    template <class Panel>
    Panel* AddPanel();
    // The notice boxes' pieces: a hidden topmost canvas of the background picture's size (null
    // when the picture is missing); a button at x from the right edge (kBoxCentre: the box's
    // centre) and y from the top (y >= 0) or the bottom edge, each less half the button; a
    // text canvas centred at (x, y).
    static constexpr int kBoxCentre = 1 << 20;
    CanvasEntity* MakeNoticeBox(const char* background, double z, bool draggable);
    void AddNoticeButton(CanvasEntity* box, const char* picture, int32_t command, double dz, int x,
                         int y);
    CanvasEntity* AddNoticeText(CanvasEntity* box, int w, int h, int x, int y);
    // The own seat's board, of the game's kind.
    CQsjpPlayerBoard* OwnBoard();
    plat::POINT ViewCentre();
    // The object's centre moved to (x, y), when there is one.
    static void Place(EntityBase* object, double x, double y);

    friend class CQsjpTableBombs;
    friend class CQsjpTableBubbles;
    friend class CQsjpTablePhrases;
    friend class CQsjpTableNotices;
    friend class CQsjpTableSilver;
    friend class CQsjpTablePanels;
    friend class CQsjpTableResult;
    friend class CQsjpTableHints;
    friend class CQsjpTablePlays;
    CQsjpTableBombs m_bombs{*this};
    CQsjpTableBubbles m_bubbles{*this};
    CQsjpTablePhrases m_phrases{*this};
    CQsjpTableNotices m_notices{*this};
    CQsjpTableSilver m_silver{*this};
    CQsjpTablePanels m_panels{*this};
    CQsjpTableResult m_result{*this};
    CQsjpTableHints m_hints{*this};
    CQsjpTablePlays m_plays{*this};
    PictureButton* m_cardCounterButton = nullptr;
    CCardCounterPanel* m_cardCounter = nullptr;
    CGameSetPanel* m_gameSetPanel = nullptr;
    CAutoDepositPanel* m_autoDepositPanel = nullptr;
    CSignInPanel* m_signInPanel = nullptr;
    CRankingPanel* m_rankingPanel = nullptr;
    CChargePanel* m_chargePanel = nullptr;
    CQrCodePanel* m_qrPanel = nullptr;
    PictureButton* m_arrangeButton = nullptr;
    PictureButton* m_arrangeLockedButton = nullptr;
    PictureButton* m_restoreButton = nullptr;
    PictureButton* m_autoDepositButton = nullptr;
    PictureButton* m_shareButton = nullptr;
    PictureButton* m_exchangeButton = nullptr;
    PictureButton* m_voiceButton = nullptr;
    CWebChargeDlg m_webCharge;
    plat::POINT m_firstPlayerPoint{};
    EntityBase* m_slogan = nullptr;
    int m_startRequested = 0;
    int m_lastViewWidth = 0;
    int m_lastViewHeight = 0;
    int m_largeLayout = 0;
    int m_musicChannel = -1;  // the channel of the music "default" while it plays
};
