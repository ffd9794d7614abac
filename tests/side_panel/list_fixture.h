// The side panel's lists on a core with the paint module: pictures made here under the skin's
// names ("UserListBlock" rows 32 high, the header, the scroll bars' arts, the match rows), a
// side panel "SubSystem" of a known rectangle, an input bar that keeps what is put into it, and
// an application of three chairs whose request client and notification handler record what
// they are given. Tests fill the player table with Seat and Watcher.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/game_app.h"
#include "framework/game_server_client.h"
#include "framework/server_notify_handler.h"
#include "side_panel/input_bar.h"
#include "tests/engine_ui/control_fixture.h"
#include "tests/support/user_list_fixture.h"

// A request client that keeps each request's code and body and answers `answer`.
class RecordingClient : public CGameServerClient {
public:
    struct Sent {
        int32_t code;
        std::vector<uint8_t> body;
        int32_t Word(size_t at) const {
            return at + 4 <= body.size() ? plat::GetLeI32(body.data() + at) : -99;
        }
    };
    int SendRequest(std::string& text, int32_t code, const void* data, int32_t length,
                    int32_t& result, std::vector<uint8_t>*, int) override {
        const auto* p = static_cast<const uint8_t*>(data);
        sent.push_back({code, std::vector<uint8_t>(p, p + length)});
        result = 10;
        if (!answer) text = "请求发送失败。";
        return answer;
    }
    std::vector<Sent> sent;
    int answer = 1;
};

class RecordingHandler : public CServerNotifyHandler {
public:
    void OnPlayerCall(const uint8_t* body, size_t length) override {
        calls.emplace_back(body, body + length);
    }
    std::vector<std::vector<uint8_t>> calls;
};

class ListTestApp : public CGameApp {
public:
    ListTestApp() : CGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
    CGameServerClient* GetGameClient() override { return &client; }
    CServerNotifyHandler* GetNotifyHandler() override { return &handler; }
    void ShowChatLine(const std::string& text) override { chat.push_back(text); }
    using CGameApp::m_chairNo;
    using CGameApp::m_commandLine;
    using CGameApp::m_roomOptions;
    using CGameApp::m_tableNo;

    RecordingClient client;
    RecordingHandler handler;
    std::vector<std::string> chat;
};

// The input bar, reduced to what the lists put into it.
class RecordingInputBar : public CInputBar {
public:
    int OnCreate() override {
        SetName("InputBar");
        return 1;
    }
    void AppendInput(const char* text) override { appended.push_back(text); }
    std::vector<std::string> appended;
};

class ListTest : public ControlTest {
protected:
    static constexpr int kRowHeight = 32;

    ListTest() {
        UsePaintModule();
        m_paint->Resize(1200, 800);
        for (const user_list_fixture::PictureSpec& p : user_list_fixture::kPictures)
            AddPicture(p.name, Strip(p.width, p.height, p.frames));
        m_panel = AddControl<RecordingService>();
        m_panel->SetName("SubSystem");
        m_panel->Resize(300, 700);
        m_panel->MoveTo(1050, 350);  // x 900..1200, y 0..700
        m_inputBar = AddControl<RecordingInputBar>();
        m_app.m_commandLine.userId = 11;
        m_app.m_chairNo = 0;
        m_app.m_tableNo = 7;
    }

    PlayerRecord& Fill(PlayerRecord& p, int32_t userId, const char* name, int chair) {
        p = PlayerRecord{};
        p.userId = userId;
        std::memcpy(p.name, name, std::min(std::strlen(name), sizeof p.name));
        p.chair = chair;
        p.tableNo = 7;
        return p;
    }
    PlayerRecord& Seat(int chair, int32_t userId, const char* name) {
        m_app.GetPlayerTable().seatedCount++;
        return Fill(m_app.GetPlayerTable().seats[chair], userId, name, chair);
    }
    // A spectator of the chair, in the next free look-on entry.
    PlayerRecord& Watcher(int32_t userId, const char* name, int chair) {
        PlayerTable& table = m_app.GetPlayerTable();
        PlayerRecord& p = Fill(table.lookOns[table.lookOnCount++], userId, name, chair);
        p.lookOn = 1;
        return p;
    }
    // The own user as a spectator of the chair.
    void WatchAsSpectator(int chair) {
        m_app.m_commandLine.lookOn = 1;
        m_app.m_chairNo = chair;
    }

    ListTestApp m_app;
    RecordingService* m_panel = nullptr;
    RecordingInputBar* m_inputBar = nullptr;
};
