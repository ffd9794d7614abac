// CQsjpApp: the game's application, the one application object of the process (TheApp, made
// at the start of main with the process-wide rules object). It fixes the game code "qsjp", the
// server port 21686 and version 4.4; owns the request sender, the notification dispatcher and the
// game-state holder; keeps the table settings of [GAMESET] in the game's settings file (read at
// start, written at exit); and serves the table view and the panels: the settings, the seat
// ranks of the rank notifications, the game results, the welfare and notice files, the base
// rate, the view value and the notice bar's text.
//
// Offline (replay mode) the start-up runs on placeholder hall fields and players, and the chat
// input takes the offline commands (qsjp_app_commands.cpp). Choices where the game leaves a case
// open: the game's sounds play while SoundEffect is 1 (IsSoundMuted still answers SoundEffect,
// which the table view inverts); the base rate is taken from the room's base deposit in the game
// state; a result in match mode updates at most eight entries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/card_game_app.h"
#include "game/qsjp_game_client.h"
#include "game/qsjp_notify_handler.h"
#include "platform/record_io.h"
#include "rules/game_state_holder.h"

class CQsjpTableView;

inline constexpr const char* kQsjpGameCode = "qsjp";
inline constexpr int kQsjpServerPort = 21686;
inline constexpr int kQsjpVersionMajor = 4;
inline constexpr int kQsjpVersionMinor = 4;

// A seat's rank from the rank notifications: the seat 0..2, its value and a 16-byte text that
// may come without its zero.
struct SeatPlayerInfo {
    static constexpr size_t kSize = 24;
    int32_t seat = 0;
    int32_t value = 0;
    char text[16] = {};
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.seat), v(r.value), v(r.text);
    }
};

class CQrChargeDlg;

class CQsjpApp : public CCardGameApp {
public:
    CQsjpApp();
    ~CQsjpApp() override;

    // The replay type, the settings, the replay command line, the framework's start-up and the
    // main window; offline the placeholders first and the sample table after.
    bool InitInstance() override;
    // The settings are written, then the framework shuts down.
    int ExitInstance() override;
    // The framework's main-window steps on the game's window class, CMainFrame.
    int CreateMainWindow() override;
    // The game's own frame scene.
    CGameFrame* CreateGameFrame() override;
    // The framework's and the game's "chat" and "hand" (qsjp_headless_queries.cpp).
    void InstallHeadlessQueries() override;

    // ---- Slots of the card-game layer and the framework ----
    int GetPlayerCount() override { return 3; }
    CServerNotifyHandler* GetNotifyHandler() override { return &m_notifyHandler; }
    CGameServerClient* GetGameClient() override { return &m_client; }
    CGameStateHolder* GetGameStateHolder() override { return &m_holder; }
    // The holder's 4084-byte record, which the enter replies fill.
    uint8_t* GetGameState() override;
    uint8_t* GetRoomSettings() override { return m_roomSettings; }
    int IsSoundMuted() override { return m_soundEffect; }
    EngineObject* GetActiveView() override { return GetGameView(); }
    int ApplyGameResult(const uint8_t* body, size_t length) override;
    // Whatever the hall's option says, this game records none of its own games.
    int IsExtraOptionBit17() override { return 0; }
    int GetRejectLookCard() override { return m_rejectLookCard; }
    int GetTurnSeconds() override;
    int GetLevelRank() override;
    int GetMaxHandCards() override { return 16; }
    int GetViewValue() override { return m_viewValue; }
    // The offline chat commands ("/QuitGame", "/cardmaster", "/DealCard", ...): 1 when the text
    // is one of them and the application is offline (the command has run), else 0 and the
    // caller sends the text as chat.
    int OnChatCommand(const std::string& text) override;

    // ---- The game's own operations ----
    // The table view's OnArrangeTable.
    virtual void ArrangeTable();
    // A seat outside 0..2 is ignored, and so is another player's seat in a room that hides the
    // players from players; else the seat takes the rank value and text, and the user list is
    // rebuilt.
    virtual void SetSeatPlayerInfo(const SeatPlayerInfo& info);
    virtual int GetRejectPassSound() { return m_rejectPassSound; }

    // ---- Settings and services ----
    void LoadGameSettings();
    void SaveGameSettings();
    int GetSoundEffect() const { return m_soundEffect; }
    int GetMusic() const { return m_music; }
    int GetUnlikeTip() const { return m_unlikeTip; }
    // The settings panel applies the five boxes with these.
    void SetGameSettings(int soundEffect, int music, int rejectLookCard, int rejectPassSound,
                         int unlikeTip);
    std::string GetWelfareConfigPath() const;
    std::string GetNotifyMsgPath() const;
    // 10 for a room amount of 500 or 2500, 20 for 12000, 50 for 100000, else 0.
    static int BaseRateFor(int32_t roomAmount);
    int GetBaseRate();
    void SetViewValue(int value) { m_viewValue = value; }
    int IsReturnedToHall() const { return m_returnedToHall; }
    void SetReturnedToHall(int flag) { m_returnedToHall = flag ? 1 : 0; }
    // The notice bar's text (notification 225805), at most 99 bytes cut on a character; a null
    // text leaves it as it was.
    using CGameApp::SetNoticeText;
    void SetNoticeText(const char* text, size_t length);
    const std::string& GetNoticeBarText() const { return m_noticeBarText; }
    // The one web dialog: the open one is destroyed first, then a new QR charge dialog is made,
    // shown and sent the address.
    virtual void OpenWebDialog(const std::string& url);
    CQrChargeDlg* GetWebDialog() const { return m_webDialog.get(); }

protected:
    bool AreGameSoundsOn() override { return m_soundEffect == 1; }
    // The hall fields that let the start-up run without a hall.
    void FillOfflineFields();
    // Three players and a hundred sample rounds for the screens of an offline start.
    void FillOfflineTable();
    // "/cardmaster": the option bit of the card counter set (its pack loaded when it was not),
    // the counter made and shown.
    void ShowCardMaster(CQsjpTableView* view);

private:
    int m_soundEffect = 0;
    int m_music = 0;
    int m_rejectLookCard = 0;
    int m_rejectPassSound = 0;
    int m_unlikeTip = 0;
    CQsjpGameClient m_client;
    CQsjpNotifyHandler m_notifyHandler;
    CQsjpGameStateHolder m_holder;
    int m_returnedToHall = 0;
    int m_viewValue = 0;
    std::string m_noticeBarText;
    std::unique_ptr<CQrChargeDlg> m_webDialog;
    uint8_t m_roomSettings[244] = {};
};

// The process's application, made with the process-wide rules object on the first call
// (qsjp_app_instance.cpp); only the program calls it.
CQsjpApp& TheApp();
