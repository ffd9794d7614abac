// CGameFrame: the root engine object of the main window, the scene "GameFrame". It paints the
// window's own frame (caption bar with icon and title, borders, table cloth), owns the caption
// buttons and the splitter, moves and sizes the borderless main window, and holds the table
// view "MainGame" (left) and the side panel "SubSystem" (right). It also carries the shared
// pop-ups of the table screen (player detail board, system board, auto-play mark, message
// boxes, slid-in notice boxes) and passes the server's seat and player news to both children.
//
// The game derives its scene from it, loads its packs in OnCreateScene and makes the children
// in OnSceneCreated (SetMainGame, SetSubSystem). The boxes and the splitter come from the
// makers of scene_makers.h. Window states: maximised (the start; the work area) and fitted
// (the minimum size at the fitted position); the splitter collapses by itself on a work area
// 800 pixels wide or less. Message boxes and slid-in boxes stack by the engine setting
// CFG_APP_LAYOUT_SERIAL, which only grows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/object_module.h"
#include "engine/rect_panel.h"
#include "framework/player_detail_record.h"
#include "framework/player_records.h"
#include "platform/window.h"

class CanvasEntity;
class MessageSequencer;
class PictureFont;
class PictureNumber;
class RichText;
struct ActionGroup;
class PictureButton;
class PictureEntity;

class CGameFrame : public RectPanel {
public:
    CGameFrame();
    ~CGameFrame() override;

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;
    void Layout() override;
    // Lays out both children, then asks the application to enter the game.
    void UpdateLayout() override;

    virtual void InitSkinValues();
    virtual void OnCreateScene() {}
    virtual void DrawTablePattern();
    virtual void DrawFrameTop();
    virtual void DrawFrameLeft();
    virtual void DrawFrameRight();
    virtual void DrawFrameBottom();
    virtual void CreateSplitter();
    virtual void CreateFrameButtons();
    virtual void OnSceneCreated() {}
    virtual void SetMainGame(RectPanel* view);
    virtual void SetSubSystem(RectPanel* panel);
    virtual int GetSidePanelWidth();
    virtual void OpenShop(int characterId);
    virtual void OnDetailCommand(int32_t /*userId*/) {}
    virtual void OnPlayerBoardClicked(int32_t userId, int x, int y);
    virtual void FadeOutPlayerDetail(int32_t userId);
    virtual void MaximizeOrFit();
    virtual void MinimizeWindow();
    virtual void MoveWindowByCursor();
    virtual void BeginMoveWindow(int x, int y);
    virtual void EndMoveWindow();
    virtual void OnSettingsClicked();
    virtual void OnHelpClicked() {}
    virtual void OpenShopHome();
    virtual int GetMinWidth();
    virtual int GetMinHeight();
    virtual void ShowSmallPlayerBoard(int32_t userId, int x, int y);
    virtual void ShowPlayerBoards(int32_t userId, int pinned);
    virtual void ShowAutoPlayMark(int on);
    // The engine's own box and board stay reachable beside the scene's forms.
    using EngineObject::ShowMessageBox;
    using EngineObject::ShowSystemBoard;
    // Null records give no command. Each answers the box, null when none could be made.
    virtual EntityBase* ShowMessageBox(const std::string& text, const EventRecord* ok,
                                       const EventRecord* cancel, int seconds, int style,
                                       const std::string& face);
    virtual EntityBase* ShowMessageBox2(const std::string& text, int seconds, int style,
                                        const std::string& face);
    virtual EntityBase* ShowMessageBox3(const std::string& text, const std::string& url, int sign,
                                        int seconds, int style, const std::string& face,
                                        const std::string& okPicture,
                                        const std::string& cancelPicture);
    virtual void RequestPlayerDetail();
    virtual void ShowPlayerDetail(const PlayerDetailRecord& record);
    virtual void ShowPlayerDetail2(const PlayerRecord& record);
    virtual void RefreshPlayerDetail();
    virtual void ShowSystemBoard(const std::string& text, uint32_t color, int fontSize);
    virtual void ShowPlayerDetailAt(const PlayerDetailRecord& record);
    // The broadcasts to the children; the record is the command's param1.
    virtual void OnSeatsChanged();
    virtual void OnPlayerEnter(PlayerRecord* record);
    virtual void OnPlayerLeave(PlayerRecord* record);
    virtual void OnHallPlayerRecord(PlayerRecord* record);
    // The record is zeroed after both children saw it.
    virtual void OnPlayerChanged(PlayerRecord* record);
    virtual void OnStatusCmd20();
    // The late match notices, queued through the sequencer as copies of 40 and 224 bytes (a
    // shorter body is filled with zeros): the end animation and the result dialog.
    virtual void OnStatusCmd27(const uint8_t* body, size_t length);
    virtual void OnStatusCmd29(const uint8_t* body, size_t length);
    virtual void ShowMatchEndAnimation();
    // The 224-byte result record: kept, and shown unless the dialog is up already.
    virtual void ShowMatchResult(const uint8_t* record);
    virtual void HideMatchResult();
    void OpenAwardPage();
    void OpenAwardPage2();
    CanvasEntity* GetResultDialog() const { return m_resultDialog; }
    EntityBase* GetAwardButton() const { return m_awardButton; }
    const std::string& GetPrizeLines() const { return m_prizeLines; }
    RichText* GetPrizeText() const { return m_prizeText; }
    const uint8_t* GetKeptResult() const { return m_matchResult; }
    static constexpr size_t kMatchResultSize = 224;
    virtual void OnStatusCmd21(intptr_t value);
    virtual void OnStatusCmd104(intptr_t value);
    virtual void OnStatusCmd62(intptr_t value);
    virtual void RefreshMainGame();

    // ---- Quit rules ----
    // A spectator, or a user the server finds in no running game, leaves at once; during a
    // force-quit request the chat box reports the wait; then the force-quit prompt, the
    // no-escape box or the confirmation box.
    virtual void OnQuitClicked();
    // The quit rules of a user in a running game (the server is asked): the waiting line, the
    // force-quit prompt or one of the two boxes; true when one of them holds the user here.
    // false for a spectator and for a user outside a running game, who may leave.
    bool HoldQuitForRunningGame();
    // The leave request: a refusal text is shown and the user stays; anything else reports to
    // the hall, stops the comm thread and closes the main window.
    virtual void LeaveTable();
    // Another player's force-quit request (the notification's body: his id, his reason from
    // byte 20 in a 64-byte field); nothing for a user not at the table.
    virtual void ShowExitRequest(const uint8_t* record, size_t length);

    // ---- Match screens (made in match mode only; elsewhere each does nothing visible) ----
    // The match widgets, made once when the application is in match mode (by OnCreate).
    void CreateMatchWidgets();
    // The application's match-state answers: broadcasts to both children.
    virtual void OnMatchState11();
    virtual void OnMatchState12();
    virtual void OnMatchState13();
    // Countdown, the waiting commands to both children, the withdraw offer, the welcome line.
    virtual void OnMatchWaiting();
    // State pictures; all but the sign-up offers close the client after the closing delay.
    virtual void ShowNoSignUp();
    virtual void ShowMatchWashout();
    virtual void ShowMatchEnd();
    virtual void ShowMatchLate();
    virtual void ShowMatchStarted();
    virtual void ShowSystemCancel();
    virtual void ShowSelfCancel();
    virtual void ShowWaitSignUpCheck();
    virtual void ShowSystemRejected();
    virtual void OnSignUpDone();
    virtual void OnWithdrawDone();
    virtual void OnMatchBegin();
    // NTF_ADVANCE_INFO: flag (16), tables still playing (20), advancing places (24), text (28).
    virtual void ShowAdvanceInfo(const uint8_t* body, size_t length);
    virtual void ShowEliminationRound();
    // Each button's request, then the button rests for 5000 ms.
    virtual void SignUpMatch();
    virtual void WithdrawMatch();
    virtual void ShowWelcomeMatch();
    void ShowWaitAnimation(int kind);
    void HideMatchWaitWidgets();
    void HideSignUpWidgets();
    void ShowCenterAnimation(const char* picture);
    void HideCenterAnimation();
    void StartCountdown();
    // One tick: a second less until the start, shown as days, hours, minutes and seconds.
    void ShowCountdown();
    void StopCountdown();
    void OnNextRoundTimer();
    MessageSequencer* GetSequencer() const { return m_sequencer; }
    PictureEntity* GetWaitAnimation() const { return m_waitAnim; }
    PictureEntity* GetCenterAnimation() const { return m_centerAnim; }
    PictureButton* GetSignUpButton() const { return m_signUp; }
    PictureButton* GetWithdrawButton() const { return m_withdraw; }
    PictureFont* GetCountdownLine() const { return m_countdownLine; }
    PictureFont* GetFeeLine() const { return m_feeLine; }
    PictureFont* GetRoundLine() const { return m_roundLine; }
    PictureFont* GetRestTablesLine() const { return m_restLine; }

    // Asks for a reason once; nothing while the prompt is up.
    void ShowForceQuitPrompt();
    // The match-mode quit board, made on first use; its OK closes the window as confirmed.
    void ShowSureQuitBox();

    RectPanel* GetMainGame() const { return m_mainGame; }
    RectPanel* GetSubSystem() const { return m_subSystem; }
    void SetPanelWidth(int width) { m_panelWidth = width; }
    void SetPanelWidth2(int width) { m_reservedWidth = width; }
    int GetPanelWidth() const { return m_panelWidth; }
    int GetPanelWidth2() const { return m_reservedWidth; }
    // 1 when the main window has the work area's size; also stored as the maximised flag.
    int IsMaximized();
    // The user's board pop-up: the scene's own board offline, else the hall shows the user.
    void ShowPopupForUser(int32_t userId, int hide);
    // "Character%dType%d", loaded from the hall's character folder when the engine has no
    // such picture; falls back to character 0, then "".
    std::string GetCharacterPicture(int characterId, int sizeKind);
    // Gives the box the next stacking place (90000 + 10n) below the view's bottom right, shows
    // it and moves it up into the corner; flashes the main window.
    void SlideInNoticeBox(EntityBase* box);

    // Parts, for the game's scene and for tests.
    EntityBase* GetSplitter() const { return m_splitter; }
    bool IsSplitterOpen() const;
    CanvasEntity* GetCaption() const { return m_caption; }
    CanvasEntity* GetLeftBorder() const { return m_left; }
    CanvasEntity* GetRightBorder() const { return m_right; }
    CanvasEntity* GetBottomBorder() const { return m_bottom; }
    CanvasEntity* GetTitleCanvas() const { return m_title; }
    PictureButton* GetFrameButton(int index) const { return m_buttons[index]; }
    CanvasEntity* GetDetailBoard() const { return m_detailBoard; }
    int32_t GetDetailUserId() const { return m_detailUserId; }
    int32_t GetDetailCharacterId() const { return m_detailCharacterId; }
    int IsDetailPinned() const { return m_detailPinned; }
    CanvasEntity* GetSystemBoard() const { return m_systemBoard; }
    PictureEntity* GetAutoPlayMark() const { return m_autoPlayMark; }
    plat::POINT GetFittedPosition() const { return m_fitted; }
    plat::POINT GetDragOrigin() const { return m_dragOrigin; }
    int GetMaximizedFlag() const { return m_maximized; }
    EntityBase* GetQuitPrompt() const { return m_quitPrompt; }
    CanvasEntity* GetSureQuitBoard() const { return m_sureQuitBoard; }

    enum FrameButton { BTN_CLOSE, BTN_FIT, BTN_MIN, BTN_SETTINGS, BTN_HELP, BTN_SHOP, BTN_COUNT };

protected:
    // Sends the command to the object's handler at once (target 0).
    static void SendTo(EntityBase* target, int32_t code, intptr_t param1);
    // "MainGame" then "SubSystem", then CMD_USERLIST_REFRESH to "SubSystem" when asked.
    void Broadcast(int32_t code, intptr_t param1, bool refreshUserList);
    // The rectangle of "MainGame", or of the scene without one.
    plat::RECT MainGameRect();
    // The canvas of the detail board, made with its parts by the first card that shows.
    CanvasEntity* DetailBoard(bool matchCard);
    void HideDetailBoard();
    void CollapseSplitter();
    void MoveMainWindow(int x, int y, int width, int height);
    int WorkAreaWidth() const;
    plat::HWND MainWindow() const;
    int NextLayoutSerial();
    // The quit and match commands; 0 for other codes.
    int OnQuitCommand(EventRecord* event);
    int OnMatchCommand(EventRecord* event);
    void LayoutMatchWidgets();
    void ShowStatePicture(const char* picture, bool closing);
    // The sign-up button under the wait animation, the fee line `feeGap` pixels right of it.
    void OfferSignUp(int feeGap);
    void PauseButton(PictureButton* button);
    int OnLateMatchCommand(EventRecord* event);
    PictureButton* AddResultButton(const char* picture, int32_t code, double x, double y);
    void SendExitRequest(const char* reason);
    EntityBase* AddMessageBox(const std::string& text, const EventRecord* ok,
                              const EventRecord* cancel, int seconds, int style,
                              const std::string& face, const std::string& okPicture,
                              const std::string& cancelPicture);

    plat::POINT m_fitted{100, 100};
    plat::POINT m_dragOrigin{-1, -1};
    int m_panelWidth = 0;
    int m_reservedWidth = 0;
    RectPanel* m_mainGame = nullptr;
    RectPanel* m_subSystem = nullptr;
    CanvasEntity* m_caption = nullptr;
    CanvasEntity* m_left = nullptr;
    CanvasEntity* m_right = nullptr;
    CanvasEntity* m_bottom = nullptr;
    CanvasEntity* m_title = nullptr;
    int m_captionHeight = 25;
    int m_leftWidth = 3;
    int m_rightWidth = 3;
    int m_bottomHeight = 3;
    PictureButton* m_buttons[BTN_COUNT] = {};
    EntityBase* m_splitter = nullptr;
    PictureEntity* m_autoPlayMark = nullptr;
    CanvasEntity* m_systemBoard = nullptr;
    CanvasEntity* m_detailBoard = nullptr;
    int32_t m_detailUserId = -1;
    int32_t m_detailCharacterId = -1;
    int m_detailPinned = 0;
    EntityBase* m_quitPrompt = nullptr;
    CanvasEntity* m_sureQuitBoard = nullptr;
    PictureEntity* m_waitAnim = nullptr;
    PictureEntity* m_centerAnim = nullptr;
    MessageSequencer* m_sequencer = nullptr;
    PictureButton* m_signUp = nullptr;
    PictureButton* m_withdraw = nullptr;
    PictureFont* m_countdownLine = nullptr;
    PictureFont* m_feeLine = nullptr;
    PictureFont* m_roundLine = nullptr;
    PictureFont* m_restLine = nullptr;
    ActionHandle m_countdown{};
    ActionGroup* m_beginGroup = nullptr;
    CanvasEntity* m_resultDialog = nullptr;
    CanvasEntity* m_resultMask = nullptr;
    PictureNumber* m_rankNumber = nullptr;
    RichText* m_prizeText = nullptr;
    EntityBase* m_awardButton = nullptr;
    std::string m_prizeLines;
    uint8_t m_matchResult[kMatchResultSize] = {};
    int m_closeSeconds = 15;
    int m_maximized = 1;
};

// The application's scene as a frame scene, null without one.
CGameFrame* GetMainScene();
// The screen rectangle of "MainGame" of the main window's scene, or of the scene without one;
// all zero without a scene.
plat::RECT GetScenePosition();
// The same for "SubSystem".
plat::RECT GetScenePosition2();
// The character picture through the main window's scene; "" without one.
std::string GetCharacterPictureName(int characterId, int sizeKind);
// The scene's message sequencer for the late match notices; null without a match scene.
MessageSequencer* GetSceneSequencer();
