// The game's table view over the card view's fixture: the game's application with a recording
// request sender, a music module that plays nothing and a view that records its sounds.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/music_module.h"
#include "engine_ui/picture_button.h"
#include "framework/request_codes.h"
#include "game/qsjp_app.h"
#include "game/qsjp_game_client.h"
#include "game/qsjp_table_view.h"
#include "tests/game/card_table_fixture.h"

namespace {

class RecordingQsjpClient : public CQsjpGameClient {
public:
    int SendRequest(std::string& text, int32_t code, const void* data, int32_t length,
                    int32_t& result, std::vector<uint8_t>*, int) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        sent.push_back({code, std::vector<uint8_t>(bytes, bytes + length)});
        result = code == REQ_THROW_CARDS ? throwAnswer : 0;
        text.clear();
        return 1;
    }
    std::vector<SentRequest> sent;
    int32_t throwAnswer = ERR_SUCCESS;  // the server takes the play unless a test says not
};

// The game's application with a recording request sender, seated as the test says.
class QsjpViewApp : public CQsjpApp {
public:
    CGameServerClient* GetGameClient() override { return &qsjpClient; }
    void SetSeat(int chair, int32_t userId, int lookOn = 0) {
        m_chairNo = chair;
        m_commandLine.userId = userId;
        m_commandLine.lookOn = lookOn;
    }
    void SetExtraOptions(int options) { m_extraOptions = options; }
    void SetRoomFlags(int flags) { m_roomFlags = flags; }
    void SetMatchMode(int on) { m_matchMode = on; }
    void SetSound(int soundEffect, int music) { SetGameSettings(soundEffect, music, 0, 0, 0); }
    // The view the application answers as its game view when a test gives one (there is no
    // frame scene to find it in).
    EngineObject* GetGameView() override { return gameView ? gameView : CQsjpApp::GetGameView(); }
    EngineObject* gameView = nullptr;
    void ShowMessageBox2(const std::string& text, int, int style,
                         const std::string& face) override {
        boxes.push_back(text + "|" + std::to_string(style) + "|" + face);
    }
    void ShowChatLine(const std::string& text) override { chat.push_back(text); }
    void SetSilverRoom(bool on) { m_roomFlags = on ? ROOM_FLAG_SILVER : 0; }
    RecordingQsjpClient qsjpClient;
    std::vector<std::string> boxes;
    std::vector<std::string> chat;
};

// A music module that plays nothing and tells which channel plays.
class FakeMusic : public MusicModule {
public:
    uint32_t IsPlaying(uint32_t channel) override { return channel == playing ? 1 : 0; }
    uint32_t playing = 99;
};

class TestQsjpView : public CQsjpTableView {
public:
    MusicModule* GetMusicModule() const override { return music; }
    int PlaySoundEffect(const char* name, int count, const EventRecord*) override {
        played.push_back(std::string(name) + "*" + std::to_string(count));
        return 7;
    }
    int StopSound(int channel) override {
        stopped.push_back(channel);
        return 1;
    }
    void SwitchRoom(int32_t id) override { switchedTo.push_back(id); }
    void CloseMainWindow() override { ++closes; }
    void ShowChatBubble(int seat, const char* text) override {
        bubbles.push_back(std::to_string(seat) + ":" + text);
        CQsjpTableView::ShowChatBubble(seat, text);
    }
    ActionHandle ActionDelay(uint32_t ms, const EventRecord* done) override {
        const ActionHandle h = CQsjpTableView::ActionDelay(ms, done);
        if (done && done->code == CMD_CHAT_BUBBLE_HIDE) bubbleHides.push_back({ms, h});
        if (done) delays.push_back({ms, done->code});
        if (done) delayHandles.push_back(h);
        return h;
    }
    void WriteOwnChat(const char* text) override { chats.push_back(text); }
    void StopAction(ActionHandle h) override {
        if (h.counter) stoppedActions.push_back(h);
        CQsjpTableView::StopAction(h);
    }
    int closes = 0;
    std::vector<std::string> bubbles;
    std::vector<std::pair<uint32_t, ActionHandle>> bubbleHides;
    std::vector<std::string> chats;
    std::vector<ActionHandle> stoppedActions;
    std::vector<std::pair<uint32_t, int32_t>> delays;  // every delay: (ms, command)
    std::vector<ActionHandle> delayHandles;            // and its handle
    MusicModule* music = nullptr;
    std::vector<std::string> played;
    std::vector<int> stopped;
    std::vector<int32_t> switchedTo;
};

class QsjpViewTest : public CardTableTest {
protected:
    QsjpViewTest() {
        const struct {
            const char* name;
            int w, h, frames;
        } art[] = {
            {"btnReMaind", 76, 36, 4},
            {"理牌", 50, 24, 4},
            {"理牌无效", 50, 24, 4},
            {"恢复", 50, 24, 4},
            {"语音", 50, 24, 4},
            {"自动设银", 80, 28, 4},
            {"分享按钮", 70, 28, 4},
            {"兑换活动按钮", 90, 40, 4},
            {"btn_Cardmaster", 60, 26, 4},
            {"slogan", 200, 30, 1},
            {"bit_gamesetboard", 250, 230, 1},
            {"bit_cardmaster", 300, 170, 1},
            {"pnf微笑", 24, 24, 4},
            {"升级说明框", 200, 120, 1},
            {"我知道了", 60, 24, 4},
            {"头像升级动画", 60, 60, 4},
            {"升级动画", 200, 200, 4},
            {"公告框", 400, 200, 1},
            {"确定按钮", 60, 24, 4},
        };
        for (const auto& a : art) AddPicture(a.name, Animated(Strip(a.w, a.h, a.frames)));
        // This fixture's application is the current one: it gets the seats the card view's
        // fixture gave its own.
        m_game.SetSeat(0, 1000);
        m_game.GetPlayerTable() = CardTableTest::m_game.GetPlayerTable();
    }

    void MakeQsjpView(int width = 1280, int height = 760) {
        m_qsjp = new TestQsjpView;
        m_qsjp->music = &m_music;
        m_qsjp->SetName(kTableViewName);
        m_objects->AddObject(m_qsjp, nullptr);
        const plat::RECT r{0, 0, width, height};
        m_qsjp->SetRect(&r);
    }
    int Command(int32_t code, intptr_t p1 = 0, intptr_t p2 = 0) {
        EventRecord e;
        MakeEventRecord(&e, m_qsjp->GetId(), code, p1, p2);
        return m_qsjp->OnEvent(&e);
    }
    PictureButton* Button(const char* name) {
        return dynamic_cast<PictureButton*>(m_qsjp->FindObject(name));
    }
    std::vector<SentRequest>& Sent() { return m_game.qsjpClient.sent; }
    // A chat record of the user: the text from byte 36.
    void Chat(int32_t userId, const std::string& text) {
        std::vector<uint8_t> record(36);
        std::memcpy(record.data(), &userId, sizeof userId);
        record.insert(record.end(), text.begin(), text.end());
        record.push_back(0);
        m_qsjp->OnChatLine(record.data(), record.size());
    }

    QsjpViewApp m_game;
    FakeMusic m_music;
    TestQsjpView* m_qsjp = nullptr;
};

}  // namespace
