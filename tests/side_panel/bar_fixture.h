// The advert and activity bars on the control engine: the bar sizes the frame scene sets, the
// pictures the bars ask for (tabs, title, rule, the horizontal scroller, the chat skin, the
// activity icons, each its own width), an application of three chairs on a temporary program
// folder whose hall lists "good.com" on its white list, the application's main window a
// top-level window at the screen's origin, and every web view made on the scripted browser
// with the page "http://good.com/ad" and its links.
#pragma once
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/game_app.h"
#include "framework/scene_commands.h"
#include "platform/fs.h"
#include "platform/record_io.h"
#include "platform/web_fake.h"
#include "services/url_white_list.h"
#include "tests/engine_ui/control_fixture.h"

inline constexpr char kBarWhiteListKey[] = "00112233445566778899aabbccddeeff";
inline constexpr char kAdvertPage[] = "http://good.com/ad";

class BarApp : public CGameApp {
public:
    BarApp() : CGameApp("qsjp", 21686, 4, 4) { m_commandLine.userId = 123456; }
    int GetPlayerCount() override { return 3; }
    std::string AppendUserSign(const std::string& url, int withSign) override {
        return withSign ? AppendUrlQuery(url, "uid=123456&sign=S1GN") : url;
    }
    void Seat(int chair, int32_t userId, const char* name) {
        m_players.seats[chair].userId = userId;
        plat::SetFieldText(m_players.seats[chair].name, name);
    }
    using CGameApp::m_colors;
    using CGameApp::m_commandLine;
    using CGameApp::m_roomFlags;
    using CGameApp::m_roomOptions;
};

class BarTest : public ControlTest {
protected:
    BarTest() {
        UsePaintModule();
        plat::UseFakeGlyphs(true);
        m_core.SetIntSetting(CFG_APP_BAR_HEAD_HEIGHT, 28);
        m_core.SetIntSetting(CFG_APP_BAR_TITLE_HEIGHT, 22);
        m_core.SetIntSetting(CFG_APP_ROW_HEIGHT, 26);
        m_core.SetIntSetting(CFG_APP_BAR_MIN_HEIGHT, 70);
        m_core.SetIntSetting(CFG_APP_HSCROLL_HEIGHT, 14);
        AddPicture("btnAdvertTab", Strip(60, 24));
        AddPicture("btnScoreTab", Strip(50, 24));
        AddPicture("btnDepositTab", Strip(40, 24));
        AddPicture("bitHistoryTitle", Strip(8, 22, 1));
        AddPicture("jf_line", Strip(2, 16, 1));
        AddPicture("ScrollBar_HorzBack", Strip(20, 14, 1));
        AddPicture("ScrollBar_HorzBtn", Strip(20, 14, 3));
        AddPicture("ScrollBar_HorzPattern", Strip(6, 6, 1));
        AddPicture("ScrollBar_HorzLeftBtn", Strip(14, 14));
        AddPicture("ScrollBar_HorzRightBtn", Strip(14, 14));
        AddPicture("SystemChatBox1", Strip(40, 20, 1));
        AddPicture("SystemChatBox2", Strip(40, 20, 1));
        // The activity icons, 30 + kind pixels wide; the lottery's has three frames.
        const char* icons[] = {"btn_签到2", "btn_低保2", "btn_充值2", "btn_兑换2",
                               "btn_任务2", "btn_抽奖2", "btn_排行2"};
        for (int kind = 0; kind < 7; ++kind)
            AddPicture(icons[kind], Strip(30 + kind, 40, kind == 5 ? 3 : 1));

        char tmpl[] = "/tmp/qsjp_bar_XXXXXX";
        EXPECT_NE(::mkdtemp(tmpl), nullptr);
        m_native = tmpl;
        ::setenv("QSJP_PROGRAM_DIR", m_native.c_str(), 1);
        plat::ResetProgramDir();
        ::setenv("QSJP_SYSTEM_DIR", (m_native + "/system").c_str(), 1);
        for (const char* dir : {"/system", "/hall/Share/advert"})
            plat::CreateDirectoryTree(m_native + dir);
        Write("system/vlmo.ini", "[SYSTEM]\nExePath=" + m_native + "/hall/hall.bin\n");
        Write("keys.ini", std::string("[Web]\nSignKey=0123456789abcdef\nWhiteListKey=") +
                              kBarWhiteListKey + "\n");
        uint8_t key[16];
        EXPECT_TRUE(GetWhiteListKey(key));
        Write("hall/Share/advert/domain.dat", MakeWhiteListRecord("good.com", key));

        plat::SetWebViewMaker([this] {
            auto view = std::make_unique<plat::FakeWebView>();
            // Its ranking links load the page again, as the advert page's do.
            view->AddPage(kAdvertPage, {{"刷新排名", std::string(kAdvertPage) + "?r=1"},
                                        {"其他", "http://good.com/x"},
                                        {"刷新排名", kAdvertPage}});
            view->AddRedirect(std::string(kAdvertPage) + "?r=1", kAdvertPage);
            for (const char* page : {"http://good.com/x", "http://shop.good.com/"})
                view->AddPage(page);
            views.push_back(view.get());
            return view;
        });
        app = std::make_unique<BarApp>();
        app->InitHallButtons();  // the activity icons' names, as start-up fills them
        EXPECT_TRUE(
            m_host.CreateEx(0, nullptr, "main", plat::WS_POPUP, plat::RECT{0, 0, 800, 600}, 0, 0));
        app->m_pMainWnd = &m_host;
    }
    ~BarTest() override {
        m_core.UnloadAllModules();  // the bars go while their windows' parent lives
        m_host.DestroyWindow();
        Pump();
        app.reset();
        plat::SetWebViewMaker(nullptr);
        plat::UseFakeGlyphs(false);
        ::unsetenv("QSJP_SYSTEM_DIR");
        ::unsetenv("QSJP_PROGRAM_DIR");
        plat::ResetProgramDir();
        EXPECT_EQ(std::system(("rm -rf '" + m_native + "'").c_str()), 0);
    }

    void Write(const std::string& rel, const std::string& data) {
        FILE* f = std::fopen((m_native + "/" + rel).c_str(), "wb");
        ASSERT_NE(f, nullptr) << rel;
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    static void Pump() {
        plat::MSG msg;
        while (plat::PeekMessage(&msg, 0, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&msg);
    }
    // A bar of type T made, then placed with its top-left corner at (left, top) and sized.
    template <class T>
    T* MakeBar(int left, int top, int width, int height) {
        auto* bar = AddControl<T>();
        bar->SetSize(width, height);
        bar->MoveTo(left + width / 2.0, top + height / 2.0);
        bar->Show();
        bar->Layout();
        return bar;
    }
    void Send(EntityBase* to, int32_t code, intptr_t param1 = 0) {
        EventRecord r;
        MakeEventRecord(&r, to->GetId(), code, param1, 0);
        to->OnEvent(&r);
    }

    std::unique_ptr<BarApp> app;
    std::vector<plat::FakeWebView*> views;  // every view made, in order
    plat::Window m_host;
    std::string m_native;
};
