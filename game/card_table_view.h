// CCardTableView: the card games' table screen, the frame scene's child "MainGame". It owns the
// player boards (by seat position, 0 the own seat at the bottom), the card sprites, the play,
// sort and start buttons, the turn clock and the info boxes; it receives every command of its
// objects and the game's notifications and drives the play:
//     view->SetName("MainGame");      // the frame scene does this in SetMainGame
//     scene->AddObject(view);         // OnCreate builds everything
//     view->SetRect(&rect);           // Layout places it
// The own hand is the sprites whose owner is the own chair and whose state is CARD_IN_HAND.
// Rules questions go to a temporary generic rules object made for each question.
//
// The game's own view (CQsjpTableView) derives from it and overrides many slots; the slots are
// declared in the order the game's classes expect them. Chairs from outside (notifications,
// game messages) are checked against the table before anything changes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/game_view.h"
#include "game/replay_recorder.h"
#include "platform/display.h"
#include "rules/game_state_record.h"
#include "rules/play_record.h"

class AttachableObject;
class CanvasEntity;
class CCardSprite;
class CGameApp;
class CGameStateHolder;
class CPlayerBoard;
class PictureButton;
class PictureEntity;
class PictureNumber;
struct PlayerRecord;

// The view's commands (buttons, cards, the input listener, delays and repeats).
enum : int32_t {
    CMD_START_GAME = 80000004,
    CMD_LOOK_CARD_ANSWER = 80000007,
    CMD_SOUND_SETTING = 80000085,
    CMD_CHANGE_TABLE = 80000101,
    CMD_AUTO_START = 80000102,
    CMD_VIEW_107 = 80000107,
    CMD_CLOCK_TICK = 80000108,
    CMD_RESULT_BOARD_MOVE = 80000109,
    CMD_NEXT_GAME = 80000110,
    CMD_TABLE_CLICK = 80000111,
    CMD_SHOW_FACE = 80000112,
    CMD_HIDE_FACE = 80000113,
    CMD_RIGHT_PRESS = 80000120,
    CMD_THROW = 80000126,
    CMD_PASS = 80000127,
    CMD_HINT = 80000128,
    CMD_ASK_LOOK_CARD = 80000129,
    CMD_ASK_LOOK_CARD2 = 80000130,
    CMD_TOGGLE_RESULT = 80000131,
    CMD_RESULT_CLOSED = 80000132,
    CMD_TABLE_WAITING = 80000133,
    CMD_SORT_SINGLE = 80000134,
    CMD_SORT_PAIR = 80000135,
    CMD_SORT_TRIPLE = 80000136,
    CMD_SORT_BIG_SMALL = 80000137,
    CMD_SORT_BOMB = 80000138,
    CMD_SORT_BY_COUNT = 80000139,
    CMD_SORT_BY_SUIT = 80000140,
    CMD_TOGGLE_AUTO_PLAY = 80000141,
    CMD_CLOSE_MAIN = 80000142,
    CMD_TABLE_OPTION_1 = 80000144,
    CMD_TABLE_OPTION_2 = 80000145,
    CMD_TABLE_OPTION_3 = 80000146,
    CMD_TABLE_OPTION_OFF = 80000147,
    CMD_AUTO_PASS = 80000150,
};

// Game messages inside REQ_GAME_DATA and NTF_GAME_DATA.
enum : int32_t {
    GD_PLAYER_RETURNED = 19840324,
    GD_PRESENT = 19840325,
    GD_TURN_TIMEOUT = 19840327,
    GD_AUTO_PLAY_ON = 19840329,
    GD_AUTO_PLAY_OFF = 19840330,
    GD_GAME_WIN = 19840331,
    GD_GAME_MESSAGE_LAST = 19840332,
    GD_MESSAGE2_FIRST = 19840335,
    GD_SHOW_HAND = 19840337,
    GD_DEAL_FINISHED = 19840339,
    GD_BOMB_SCORE = 19840341,
};

// The engine settings the view shares with its pieces (beside CFG_APP_LAYOUT_16 and _19).
enum : int32_t {
    CFG_APP_LAYOUT_18 = 50018,
    CFG_APP_LAYOUT_20 = 50020,
    CFG_APP_LAYOUT_21 = 50021,
};

inline constexpr int kMaxCardSprites = 216;
inline constexpr int kMaxBoards = 8;
inline constexpr int32_t kPlayTypeMask = 0x81767;  // every play type of the card layer
inline constexpr int32_t kPassMark = 0x20000000;   // ShowPassMark: the pass word
inline constexpr int32_t kGameDataFailed = 10100;  // result of a request that failed

class CCardTableView : public CGameView {
public:
    CCardTableView() = default;
    ~CCardTableView() override;

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;
    void Layout() override;
    void UpdateLayout() override;
    void OnArrangeTable() override;
    void OnArrangeTable2() override;
    void ResetTable() override;
    void OnGameStart() override;
    void SendAutoStart() override;
    void OnNotify211430(intptr_t record) override;

    // The round record (chair of the play to beat, -1 for a free lead, the play, the chairs'
    // flag words) and a chair's 52-byte record; the game's view answers from its game state.
    virtual PlayStateRecord* GetRoundPlay() { return nullptr; }
    virtual SeatStateRecord* GetChairState(int /*chair*/) { return nullptr; }
    virtual int GetCardSpriteCount() { return kMaxCardSprites; }
    virtual void OnAnyNotify(int32_t code, const uint8_t* body, size_t length);
    virtual void RecordNotify(int32_t code, const uint8_t* body, size_t length);
    virtual void RecordNotifyMatch(int32_t code, const uint8_t* body, size_t length);
    virtual void OnReplaySaved() {}
    virtual CGameApp* GetApp();
    virtual void OnMatchWaiting();
    virtual void OnMatchState11();
    virtual void OnMatchState12();
    virtual void OnMatchState13();
    virtual void OnPlayerEnter(PlayerRecord* record);
    virtual void OnPlayerLeave(PlayerRecord* record);
    virtual void OnLookonEnter(PlayerRecord* /*record*/) {}
    virtual void OnLookonLeave(PlayerRecord* /*record*/) {}
    virtual void OnRandomSeated();
    virtual void OnTableChanged();
    virtual void OnCardCommand(EventRecord* event);
    virtual void OnButtonCommand(EventRecord* event);
    virtual void OnPassCommand();
    virtual void CreatePlayerBoards();
    virtual void CreateCardSprites();
    virtual void CreateInputListener();
    virtual void CreateButtons();
    virtual void CreateClock();
    virtual void CreateBackground();
    // A picture button of the view (click message `command`, the button sounds, depth 10000)
    // with a tip of 120 pixels when `tip` is not null.
    virtual PictureButton* CreateButton(const char* picture, const EventRecord* command,
                                        const char* tip, int handCursor, uint32_t flags,
                                        uint32_t pictureFlags);
    virtual void AddTip(EntityBase* object, const char* text);
    virtual void OnStartClicked();
    virtual int PlayRaised();
    virtual int SendPass();
    virtual void Hint();
    virtual void ChooseAutoPlay();
    virtual int FindWholeGroupHint();
    virtual void OnClockTick();
    virtual void ToggleAutoPlay();
    virtual void SetAutoPlay(int on);
    virtual void ApplySoundSetting();
    virtual void ToggleResultBoard();
    virtual void AskLookCard();
    virtual void AnswerLookCard(int32_t spectatorId, int allow);
    virtual void RequestChangeTable();
    virtual void OnSortSingle(int command);
    virtual void OnSortPair(int command);
    virtual void OnSortTriple(int command);
    virtual void OnSortBomb(int command);
    virtual void OnSortByCount();
    virtual void OnSortBySuit();
    virtual void OnSortBigSmall();
    virtual void OnPlayerStarted(int chair);
    virtual void OnRoundInfo(const uint8_t* body, size_t length);
    virtual void OnPlayerOffline(int32_t userId);
    virtual void OnLookCardAnswer(const uint8_t* body, size_t length);
    virtual void OnLookCardAsked(const uint8_t* body, size_t length);
    virtual void OnGameData(const uint8_t* body, size_t length);
    virtual void OnGameMessage(int32_t code, const uint8_t* payload, int length);
    virtual void OnGameMessage2(int32_t code, const uint8_t* payload, int length);
    virtual void OnCardsThrown(const PlayCardsRecord& record);
    // Words 2 chair, 4 next chair, 5 round cleared, 8 seconds.
    virtual void OnPlayerPass(const uint8_t* body, size_t length);
    virtual void OnShowHandCards(const uint8_t* body, size_t length);
    virtual void OnNextTurn(const uint8_t* body, size_t length);
    virtual void OnPlayBegin();
    // A game message; with `wait` the reply goes to the dispatcher as NTF_GAME_DATA. The
    // request's result word, kGameDataFailed when it failed.
    virtual int SendGameData(int32_t code, int length, const void* payload, int wait);
    virtual void OnAutoPlayStarted(int chair);
    virtual void OnAutoPlayStopped(int chair);
    virtual void InitTable();
    virtual void ShowStartButton();
    virtual void OnRoundInfoHook() {}
    virtual void OnCommand80000107() {}
    virtual void OnReplayStart() {}
    virtual void OnNextRound();
    virtual void OnResultClosed();
    virtual void OnTableWaiting();
    virtual void OnMatchListUpdate();
    virtual void OnMatchResult52();
    // The match's result is shown over the table: the clock stops and the last game's result
    // board is put away, so that the match's dialog is what the player sees and answers.
    virtual void OnMatchResult53();
    virtual void ShowWaitPicture();
    virtual void HideWaitPicture();
    virtual void PlaceWaitPicture();
    virtual void OnTableWaitingNotify();
    virtual void PlayThrowSound(int type, int count);
    // Puts the pass word on the chair's board for kPassMark; answers where the mark goes.
    virtual plat::POINT ShowPassMark(int chair, int mark, int extra);
    virtual void UpdateHandCount(int chair);
    virtual void PlaceCountNumber(int chair, int count);
    virtual void OrderHandByRank(int chair);
    virtual void SortHand(int mode);
    virtual void OnCardsReleased();
    virtual void LowerAll();
    virtual void RaiseSmallest();
    virtual int RaiseGroupOfSize(int size);
    virtual void RaiseRank(int rank);
    virtual void StartClock();
    virtual void StopClock();
    void OnConnectionLost() override { StopClock(); }
    virtual void ShowSortButtons(int flag);
    virtual void BeginOwnTurn();
    // The own turn's buttons shown as its start shows them: at its start, and again after a
    // throw that failed or was refused, so that the player (and the clock's time-out) can
    // still act in the turn.
    virtual void ShowTurnButtons();
    virtual void HidePlayButtons();
    virtual void PlayForTimeout();
    virtual void ShowGameInfo();
    virtual void ShowMatchInfo();
    virtual void OnAutoPlayTick();
    virtual void RaiseCards(const int32_t* ids, int n);
    virtual void RaiseRanksWithCount(int count);
    virtual int RaiseFirstPlay(const int32_t* cards, int n, int32_t typeMask, int wild);
    virtual int RaisePlayOfType(int32_t typeMask, int wild);
    virtual void RetirePlayedCards(int chair);
    // Every card off the table: the round's plays and the hands left over.
    void ClearTableCards();
    virtual int PickPlayFromRaised();
    // The auto-play's choice above the round play, searching non-strict, then strict: the first
    // play that takes each of its ranks whole (*whole true), else the first play found (*whole
    // false). False when the hand holds no play of the mask above the round play.
    bool FindAutoPlay(int32_t typeMask, PlayRecord* play, bool* whole);
    virtual void UpdateThrowButton();
    virtual void BlinkPassHint();
    // The lowest play of the mask's kinds in the hand above `last` (or any, when `last` is
    // empty): 1 with it in *out and its cards in outIds, else 0. `wild` 0 clears the rules'
    // wild-card option.
    virtual int FindPlayAbove(const int32_t* hand, int n, int32_t* outIds, int outCap,
                              PlayRecord last, PlayRecord* out, int32_t typeMask, int wild);
    // The same with every length tried from the longest down.
    virtual int FindPlayAboveLongest(const int32_t* hand, int n, int32_t* outIds, int outCap,
                                     PlayRecord last, PlayRecord* out, int32_t typeMask, int wild);
    virtual void ShowChairCards(int chair, const int32_t* ids, int count);
    virtual int ThrowSelected(const int32_t* cards, int n);
    virtual int SendTableOption(int kind, int value);
    virtual CCardSprite* FindSpriteById(int id);
    // The chair's sprite in hand showing card `id`, else its first face-down one; null when
    // neither is in the hand.
    virtual CCardSprite* FindSpriteOfChair(int chair, int id);
    // The chair's sprite for card `id` of a play of `count` cards, taken out of the hand: card,
    // seat, owner, count, index and the just-played state set, not yet refreshed. Null (and
    // logged) when the hand holds neither that card nor a face-down one.
    CCardSprite* TakePlayedCard(int chair, int seat, int32_t id, int count, int index);
    virtual CCardSprite* FindSpriteAt(int chair, int index);
    virtual int HasWatchedCards();
    // Cards of the chair (-1: any) in the state.
    virtual int CountCards(int chair, int state);
    virtual int IsPreviousChair(int chair);
    virtual int GetRaisedCards(int32_t* out, int capacity);
    virtual int GetCardsOfRankCount(int count, int32_t* out, int capacity);
    virtual int GetHandCards(int32_t* out, int capacity);
    // Per-rank counts into counts[16] (ranks of 0 or below skipped); answers the cards counted.
    virtual int CountRanks(const int32_t* cards, int n, int32_t* counts);
    virtual int CountDistinctRanks(const int32_t* cards, int n);
    virtual void SortCardIds(int32_t* cards, int n);
    virtual int CountRaised();
    virtual void SetCardSizeSettings(int width, int height);
    virtual int SeatToChair(int seat);
    virtual int ChairToSeat(int chair);
    virtual int GetNextSeat(int seat);
    virtual int GetPrevSeat(int seat);
    virtual int GetNextChair(int chair);
    virtual int GetPrevChair(int chair);
    virtual void PlaceStartButton();
    virtual int IsSeatOccupied(int seat);
    virtual void SetCurrentPlayer(int chair, int seconds);

    // For the game's view and the tests.
    CPlayerBoard* GetBoard(int seat) const {
        return seat >= 0 && seat < kMaxBoards ? m_boards[seat] : nullptr;
    }
    CCardSprite* GetCardSprite(int index) const {
        return index >= 0 && index < kMaxCardSprites ? m_cards[index] : nullptr;
    }
    PictureButton* GetPassButton() const { return m_passButton; }
    PictureButton* GetThrowButton() const { return m_throwButton; }
    PictureButton* GetHintButton() const { return m_hintButton; }
    PictureButton* GetStartButton() const { return m_startButton; }
    PictureButton* GetAutoPlayButton() const { return m_autoPlayButton; }
    PictureButton* GetResultButton() const { return m_resultButton; }
    PictureButton* GetAskCardButton() const { return m_askCardButton; }
    PictureButton* GetSortButton(int i) const {
        return i >= 0 && i < 6 ? m_sortButtons[i] : nullptr;
    }
    PictureNumber* GetClock() const { return m_clock; }
    PictureEntity* GetPassHint() const { return m_passHint; }
    CanvasEntity* GetFaceCanvas() const { return m_faceCanvas; }
    int GetSortMode() const { return m_sortMode; }
    int GetAutoPlay() const { return m_autoPlay; }
    int GetDragAnchor() const { return m_dragAnchor; }
    int GetTimeoutTicks() const { return m_timeoutTicks; }
    void SetResultBoard(EntityBase* board, AttachableObject* item) {
        m_resultBoard = board;
        m_resultBoardItem = item;
    }

protected:
    // The application's game-state holder, null without one.
    CGameStateHolder* GetHolder();
    int OwnChair();
    int PlayerCount();
    bool IsSpectator();
    bool IsReplaying();
    bool IsGamePlaying();
    bool IsValidChair(int chair);
    // The own hand's sprites in index order.
    int GetHandSprites(CCardSprite** out, int capacity);
    bool IsOwnHandCard(const CCardSprite* sprite);
    bool IsFreeLead();
    // The play to beat; empty on a free lead or without a round record.
    PlayRecord RoundPlay();
    int TurnSeconds();
    int LevelRank();
    void PlaySound(const char* name);
    void WriteChat(const std::string& line);
    bool IsButtonShownAndEnabled(PictureButton* button);
    void ShowButton(EntityBase* button, bool show);
    void FadeInfoBox(CanvasEntity* box, int centreX, int centreY);
    // The held action stopped (when there is one) and its handle forgotten.
    void StopHeldAction(ActionHandle* handle);
    // The requests of the game's request client: the result word, kGameDataFailed (or 0 for the
    // option and the ask) when the request failed or there is no client.
    int SendThrow(const PlayCardsRecord& record);
    // The own seat's play to the next chair through SendThrow.
    int SendOwnPlay(const PlayRecord& play);
    int SendPassRequest(int32_t roundChair);
    int SendAskLookCard();
    int SendTableOptionRequest(int kind, int value);
    // The play types the hint button searches (every type of the card layer here).
    virtual int32_t HintTypeMask() { return kPlayTypeMask; }
    // The replay board's recording: the board itself when it records (the services' board
    // does), none without a board.
    virtual ReplayRecorder* GetRecorder() {
        return dynamic_cast<ReplayRecorder*>(GetReplayBoard());
    }
    // The match's kind ("定局淘汰" and others) and its description for the match info box;
    // empty where the application keeps none.
    virtual std::string MatchKindText() { return std::string(); }
    virtual std::string MatchDescriptionText() { return std::string(); }

    plat::HCURSOR m_handCursor = 0;
    plat::HCURSOR m_arrowCursor = 0;
    CCardSprite* m_cards[kMaxCardSprites] = {};
    CanvasEntity* m_gameInfoBox = nullptr;
    PictureNumber* m_baseNumber = nullptr;
    PictureEntity* m_background = nullptr;
    int m_boardCount = 0;
    CPlayerBoard* m_boards[kMaxBoards] = {};
    int m_tableWord = 0;
    int m_dragAnchor = -1;
    int m_raisedCount = 0;
    PictureButton* m_startButton = nullptr;
    int m_autoPlay = 0;
    uint32_t m_autoPlayOffTime = 0;
    PictureButton* m_passButton = nullptr;
    PictureButton* m_throwButton = nullptr;
    PictureButton* m_hintButton = nullptr;
    PictureEntity* m_passHint = nullptr;
    PictureButton* m_autoPlayButton = nullptr;
    PictureButton* m_resultButton = nullptr;
    PictureButton* m_askCardButton = nullptr;
    // "btn_Sort1", "btn_Sort2", "btn_Sort3", "btn_SortBomb", "btn_SortBig", "btn_SortType".
    PictureButton* m_sortButtons[6] = {};
    int m_lastSortButton = 0;
    int m_sortMode = 1;
    int m_savedSortMode = 1;
    EntityBase* m_resultBoard = nullptr;
    AttachableObject* m_resultBoardItem = nullptr;
    CanvasEntity* m_faceCanvas = nullptr;
    ActionHandle m_clockRepeat{};
    PictureNumber* m_clock = nullptr;
    int m_timeoutTicks = 0;
    PlayRecord m_hintRecord;
    PlayRecord m_wholeGroupHint;
    PictureEntity* m_waitPicture = nullptr;
    int m_autoPlayDelay = 2;
    int m_autoPlayTicks = 0;
};
