// The side panel "SubSystem": the right-hand column of the game window. It makes its bars as
// children (in match mode the match list, otherwise the advert bar and the user list over the
// system bar canvas; then the activity bar, the chat box and the input bar with its five side
// buttons), stacks them whenever the frame scene gives it a rectangle, routes the side-panel
// commands to them, sends the user's chat text and writes every notice line into the chat box.
//
//     auto* panel = new CQsjpSidePanel;   // the game's kind
//     scene->SetSubSystem(panel);         // named, added, OnCreate builds the bars
//     panel->SetRect(&rect);              // Layout
//
// The bars are found by name; the panel keeps no pointers to them. Records that come with the
// notification commands carry their length in parameter 2: fields are read within it and texts
// within their fields, and a record too short for a field writes nothing. Text that other
// players chose (their names, chat lines, a broadcast's sender and message) enters the chat
// markup only through EscapeMarkup; texts of the server itself stay markup.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/rect_panel.h"
#include "side_panel/user_list_block.h"

class CanvasEntity;
class CGameApp;
struct PlayerRecord;

// The side buttons' click messages, sent to the panel itself.
enum : int32_t {
    EVT_SIDE_CLEAR_CHAT = 19840395,
    EVT_SIDE_FACE = 19840396,
    EVT_SIDE_SCREENSHOT = 19840397,
    EVT_SIDE_ADVICE = 19840398,
    EVT_SIDE_SAFEBOX = 19840399,
};

// What a chat text may hold: 60 bytes, or 250 for a member.
inline constexpr size_t kChatLimit = 60;
inline constexpr size_t kMemberChatLimit = 250;
// Texts closer together than this are dropped (unless privileged or offline).
inline constexpr uint32_t kChatInterval = 2000;

// The text cut to at most `limit` bytes without splitting a two-byte character.
std::string CutChatText(const char* text, size_t limit);

// A record that came with a command: fields are read only within its length.
struct SideRecord {
    const uint8_t* data = nullptr;
    size_t length = 0;

    // false when the word does not lie within the record.
    bool Word(size_t offset, int32_t& value) const;
    int32_t WordOr0(size_t offset) const;
    // The text from offset up to its zero, the field's end (offset + size) or the record's end,
    // whichever comes first; size 0 runs to the record's end.
    std::string Text(size_t offset, size_t size = 0) const;
};

class CSidePanel : public RectPanel {
public:
    CSidePanel() = default;

    int OnCreate() override;
    int GetType() const override { return 1; }
    int OnEvent(EventRecord* event) override;
    void Layout() override;
    void UpdateLayout() override;

    virtual void EmptyHook() {}
    virtual void ResumeMatchClock();
    virtual void ClearChat();
    virtual void SaveScreenshot();
    virtual void OpenAdvicePage();
    virtual void ToggleFacePicker();
    virtual void PutInputText(const char* text, intptr_t value, int force);
    virtual void WriteOwnChat(const char* text);
    virtual void WriteChatLine(const SideRecord& record);
    virtual void WritePanelNotify(const SideRecord& record);
    virtual void ShowNotifyText(const char* text);
    virtual void OnMatchWaiting() {}
    virtual void CreateAdvertBar();
    virtual void CreateOperateBar();
    virtual void CreateUserListBar();
    virtual void CreateMatchListBar();
    virtual void CreateActivityBar();
    virtual void CreateChatBox();
    virtual void CreateInputBar();
    virtual int GetAdvertBarHeight();
    virtual int GetOperateBarHeight();
    virtual int GetMatchListBarHeight();
    virtual int GetActivityBarHeight();
    virtual int GetUserListBarHeight();
    virtual int GetUserListBlockHeight();
    virtual int GetChatBoxHeight();
    virtual int GetInputBarHeight();
    virtual void GetQuickPhrases();
    virtual void ShowQuickSilverMenu();
    virtual void CreateQuickSilverMenu();
    virtual void WriteAmuletNotice(const SideRecord& record);
    virtual void OnStatus62(intptr_t /*value*/) {}
    virtual void WritePlayerEnter(PlayerRecord* record);
    virtual void WritePlayerLeave(PlayerRecord* record);
    virtual void WriteLookonEnter(PlayerRecord* record);
    virtual void WriteLookonLeave(PlayerRecord* record);
    virtual void WriteRandomSeated();
    virtual void WriteTableChanged();
    virtual void WriteSafeBoxNotice(const SideRecord& record);
    virtual void WriteChargeResult(const SideRecord& record);
    virtual void WriteLotteryState(const SideRecord& record);
    virtual void WriteLotteryState2(const SideRecord& record);
    virtual void WriteLotteryDraw(const SideRecord& record);
    virtual void WriteLotteryBroadcast(const SideRecord& record);
    virtual void WriteServerText(const SideRecord& record);
    virtual void WriteTaskRewardFailed(const SideRecord& record);

    // The welcome line of UpdateLayout.
    void WriteWelcome();
    // The screenshot's file for that time and user: folder + "%s_%d_%d%d_%d.jpg".
    static std::string ScreenshotStem(const std::string& gameCode, int userId, int year,
                                      int monthDay, int time);
    std::string GetAdviceUrl() const;
    uint32_t GetLastSendTime() const { return m_lastSend; }
    CanvasEntity* GetSystemBarCanvas() const { return m_systemBar; }

protected:
    // Adds the bar as a child, then its OnCreate has run.
    void AddBar(EntityBase* bar);
    // The bar of that name among the engine's objects, null when there is none.
    EntityBase* Bar(const char* name);
    // Appends through the chat box's append operation (plain style, scrolled to the end).
    void AppendChat(const std::string& text);
    // Appends through the chat box's text view directly.
    void AppendToView(const std::string& text);
    // The user list's columns (id, width, caption) in order, then its Create.
    void AddUserListColumns(EntityBase* bar);
    // The columns between the name and the watched user in a silver room.
    virtual std::vector<UserListColumn> SilverRoomColumns();
    // The advert bar's score history cleared and shown again, when the bar exists.
    void ResetScoreHistory();
    // Room hides the player list and the user is not a spectator.
    bool HidesSeats() const;
    // The line that a seat change of the record's user writes.
    void WriteSeatLine(const PlayerRecord& record, const char* hiddenFormat,
                       const char* tableFormat);
    // The main window fills the work area (the frame scene's IsMaximized; no scene: no).
    virtual bool IsWindowMaximised();
    // Sends the text to the server through the request client (true when sent).
    virtual bool SendChat(const std::string& text);
    // A side button on the input bar; null picture names make none. Answers its tip.
    EntityBase* AddSideButton(const char* picture, int32_t code, const char* name, const char* tip);

private:
    uint32_t m_lastSend = 0;
    CanvasEntity* m_systemBar = nullptr;
};
