// The game's application without a screen: the replay file type in the registry, the replay
// command line, the [GAMESET] settings, the base rate, the seat ranks, the game results, the
// lost connection and the game's sounds.
#include "game/qsjp_app.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/game_frame_wnd.h"
#include "platform/ini.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "rules/table_records.h"
#include "services/resource_web_dlg.h"
#include "tests/framework/app_fixture.h"
#include "tests/support/recording_sound_library.h"

namespace {

// Stands in for the real application so that tests can set its protected state through the using
// declarations. A message box is recorded rather than shown, which lets a test check its text and
// its absence.
class TestQsjpApp : public CQsjpApp {
public:
    void ShowMessageBox2(const std::string& text, int seconds, int style,
                         const std::string& face) override {
        // Text, seconds, style and face are joined by "|" so that one string comparison covers all
        // four arguments. An empty face leaves a trailing "|".
        boxes.push_back(text + "|" + std::to_string(seconds) + "|" + std::to_string(style) + "|" +
                        face);
    }
    void Seat(int chair, int32_t userId) {
        // The record is cleared first, so a chair seated a second time keeps no silver, score or
        // counts from before. The seated count only grows: seating chairs 0, 1 and 2 gives 3, and
        // seating chair 0 again leaves it at 3.
        PlayerRecord& p = m_players.seats[chair];
        p = PlayerRecord{};
        p.userId = userId;
        p.chair = chair;
        m_players.seatedCount = std::max(m_players.seatedCount, chair + 1);
    }
    using CGameApp::m_chairNo;
    using CGameApp::m_commandLine;
    using CGameApp::m_matchMode;
    using CGameApp::m_roomFlags;
    using CGameApp::m_roomOptions;
    std::vector<std::string> boxes;
};

class QsjpAppTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        m_app = std::make_unique<TestQsjpApp>();
    }
    void TearDown() override {
        // The application goes before the base fixture tears down its surroundings, the reverse of
        // SetUp. The command line belongs to the process, so it is emptied here or the next test
        // would start with it.
        m_app.reset();
        plat::SetCommandLine("");
        AppFixture::TearDown();
    }
    std::string DefaultValue(const std::string& subKey) {
        plat::HKEY key = 0;
        // Stays as the answer when the key can't be opened, which tells a missing key from one
        // with an empty default value.
        std::string value = "<none>";
        if (plat::RegOpenKeyEx(plat::HKEY_CLASSES_ROOT, subKey.c_str(), &key) ==
            plat::ERROR_SUCCESS) {
            // A null value name asks for the key's default value.
            plat::RegQueryValueEx(key, nullptr, &value);
            plat::RegCloseKey(key);
        }
        return value;
    }
    std::unique_ptr<TestQsjpApp> m_app;
};

TEST_F(QsjpAppTest, ReplayTypeOpensWithProgramAndFileQuoted) {
    // A hall folder with a blank in its name: the open command must keep it one argument.
    MakeDir("my hall");
    // The paths expected below all start at the folder of this ExePath, not at the program's own
    // folder. m_dir already ends in a separator.
    WriteNative("system/vlmo.ini", "[SYSTEM]\nExePath=" + m_dir + "my hall/hall.bin\n");
    m_app->RegisterReplayType();
    const std::string root = m_dir + "my hall/";
    EXPECT_EQ(DefaultValue(".kqrep"), "KqReplay");
    EXPECT_EQ(DefaultValue("KqReplay"), "砾川游存盘文件");
    EXPECT_EQ(DefaultValue("KqReplay\\DefaultIcon"), root + "share\\Image\\common\\replayico.ico");
    // "%1" has its own quotes too, so a replay file with a blank in its path also arrives as one
    // argument.
    EXPECT_EQ(DefaultValue("KqReplay\\Shell\\Open\\Command"),
              "\"" + root + "Replayer.exe\" \"%1\"");
}

TEST_F(QsjpAppTest, ReplayCommandLineNeedsAnExistingFileEndingInKqrep) {
    WriteNative("game one.kqrep", "x");
    WriteNative("game.KQREP", "x");
    WriteNative("notes.txt", "x");
    MakeDir("folder.kqrep");
    struct Case {
        std::string line;
        int replay;
        // The stored path doesn't depend on the replay answer: an existing file with another
        // ending is still stored, while a missing file or a folder leaves the path empty. The
        // ending is matched by case, so game.KQREP is stored but is no replay.
        std::string stored;
    };
    const Case cases[] = {
        {"\"" + m_dir + "game one.kqrep\"", 1, m_dir + "game one.kqrep"},
        {m_dir + "notes.txt", 0, m_dir + "notes.txt"},
        {m_dir + "game.KQREP", 0, m_dir + "game.KQREP"},
        {m_dir + "missing.kqrep", 0, ""},
        {m_dir + "folder.kqrep", 0, ""},
        {"1|127.0.0.1|2|3|4|5|6|7|0", 0, ""},
        // A line that names the program first, as a shell line would.
        {plat::ProgramDir() + plat::ProgramFileName() + " " + m_dir + "game one.kqrep", 1,
         m_dir + "game one.kqrep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case gets a new application, since a replay mode or path left by an earlier case
        // would hide a failure in a later one. The command line is set after construction, so the
        // check has to read it when called.
        auto app = std::make_unique<TestQsjpApp>();
        plat::SetCommandLine(c.line);
        app->CheckReplayCommandLine();
        EXPECT_EQ(app->IsReplayMode(), c.replay);
        EXPECT_EQ(app->IsOfflineMode(), c.replay);
        EXPECT_EQ(app->GetReplayPath(), c.stored);
    }
}

TEST_F(QsjpAppTest, GameSettingsReadZeroWhenMissingAndAreAllWrittenInOrder) {
    WriteNative("qsjp.ini", "[GAMESET]\nMusic=1\n");
    m_app->LoadGameSettings();
    // The file holds only Music, so the other four settings show what a missing key reads as.
    EXPECT_EQ(m_app->GetSoundEffect(), 0);
    EXPECT_EQ(m_app->GetMusic(), 1);
    EXPECT_EQ(m_app->GetRejectLookCard(), 0);
    EXPECT_EQ(m_app->GetRejectPassSound(), 0);
    EXPECT_EQ(m_app->GetUnlikeTip(), 0);

    // The first exit writes all five, in their order.
    ::unlink((m_native + "/qsjp.ini").c_str());
    m_app->SetGameSettings(1, 1, 0, 1, 0);
    m_app->SaveGameSettings();
    // The whole file is compared, which fixes the order of the keys, the CRLF line ends and the
    // writing of zeros as well as ones.
    EXPECT_EQ(ReadNative("qsjp.ini"),
              "[GAMESET]\r\nSoundEffect=1\r\nMusic=1\r\nRejectKanPaiAsk=0\r\n"
              "RejectPassSound=1\r\nUnLikeTip=0\r\n");
}

TEST_F(QsjpAppTest, BaseRateByRoomAmountAndFilePaths) {
    // The amounts are matched one by one, not by range: 1000 lies between 500 and 2500, which both
    // give 10, yet it gives 0.
    const std::pair<int32_t, int> rates[] = {{500, 10}, {2500, 10}, {12000, 20}, {100000, 50},
                                             {1000, 0}, {0, 0},     {-500, 0}};
    for (const auto& [amount, rate] : rates) EXPECT_EQ(CQsjpApp::BaseRateFor(amount), rate);
    // The cast isn't checked at run time, so it relies on this application creating a
    // CQsjpGameStateHolder. The deposit of 12000 set here must lead GetBaseRate to the 20 of the
    // table above.
    static_cast<CQsjpGameStateHolder*>(m_app->GetGameStateHolder())->GetStartRecord().baseDeposit =
        12000;
    EXPECT_EQ(m_app->GetBaseRate(), 20);
    EXPECT_EQ(m_app->GetWelfareConfigPath(), m_dir + "WelfareConfig.ini");
    EXPECT_EQ(m_app->GetNotifyMsgPath(), m_dir + "NotifyMsg.ini");
}

TEST_F(QsjpAppTest, SeatRanksOnlyForSeatsTheUserMaySee) {
    m_app->m_chairNo = 1;
    SeatPlayerInfo info;
    info.value = 7;
    plat::SetFieldText(info.text, "将军");
    // Neither number is a chair of this table; both must be ignored without writing to any of the
    // three seats.
    for (const int seat : {3, -1}) {
        info.seat = seat;
        m_app->SetSeatPlayerInfo(info);
    }
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m_app->GetSeat(c)->levelId, 0);

    // With this option only the user's own chair, 1, takes a rank.
    m_app->m_roomOptions = ROOM_OPT_HIDE_PLAYERS;
    info.seat = 0;
    m_app->SetSeatPlayerInfo(info);  // another player's seat stays hidden
    EXPECT_EQ(m_app->GetSeat(0)->levelId, 0);
    info.seat = 1;
    m_app->SetSeatPlayerInfo(info);
    EXPECT_EQ(m_app->GetSeat(1)->levelId, 7);
    EXPECT_EQ(plat::FieldText(m_app->GetSeat(1)->levelName), "将军");

    // The hiding option is still set here, so the spectator flag has to override it.
    m_app->m_commandLine.lookOn = 1;  // a spectator sees every seat
    info.seat = 2;
    std::memset(info.text, 'A', sizeof info.text);  // no zero in the text
    m_app->SetSeatPlayerInfo(info);
    // The copy is bounded by the field rather than by a zero in the source: the name comes back as
    // exactly 15 letters.
    EXPECT_EQ(plat::FieldText(m_app->GetSeat(2)->levelName), std::string(15, 'A'));
}

// A result of three chairs: score changes, deposit changes and fees at their offsets.
std::vector<uint8_t> Result(std::initializer_list<int32_t> score,
                            std::initializer_list<int32_t> deposit,
                            std::initializer_list<int32_t> fee, int32_t absentMask,
                            int32_t chairCount = 3) {
    // Starts zeroed, so chairs left out of a list have no change. std::copy checks no bounds: a
    // list must not be longer than its array.
    GameResultRecord r{};
    r.chairCount = chairCount;
    std::copy(score.begin(), score.end(), r.scoreDelta);
    std::copy(deposit.begin(), deposit.end(), r.depositDelta);
    std::copy(fee.begin(), fee.end(), r.fee);
    // Each chair gets a different level, chair 0 getting 40, so a mix-up of chairs would show.
    for (int c = 0; c < 8; ++c) r.levelAfter[c] = 40 + c;
    plat::SetFieldText(r.levelTitle[0], "举人");
    // Bit c leaves chair c out of the result; 1 << 2 masks chair 2.
    r.absentMask = absentMask;
    std::vector<uint8_t> bytes = plat::RecordBytes(r);
    // Fixes the length at 704 bytes, zero-filled past the record.
    bytes.resize(704, 0);
    return bytes;
}

TEST_F(QsjpAppTest, ResultsCountBySilverInSilverRoomsAndSkipMaskedChairs) {
    for (int c = 0; c < 3; ++c) m_app->Seat(c, 100 + c);
    m_app->GetSeat(0)->silver = 1000;
    m_app->GetSeat(0)->score = 50;
    m_app->m_roomFlags = ROOM_FLAG_SILVER;
    // Chair 0 wins on silver (deposit + fee) though its score falls; chair 1 loses; chair 2
    // is masked out.
    const auto silver = Result({-5, 3, 2}, {100, -40, -60}, {-10, 0, 0}, 1 << 2);
    ASSERT_EQ(m_app->ApplyGameResult(silver.data(), silver.size()), 1);
    const PlayerRecord& p0 = *m_app->GetSeat(0);
    // 1000 + 100 - 10 = 1090. The net change of 90 decides the win and fills the score cell, while
    // the score still moves by its own change, 50 - 5 = 45.
    EXPECT_EQ(p0.silver, 1090);
    EXPECT_EQ(p0.score, 45);
    EXPECT_EQ(p0.wins, 1);
    EXPECT_EQ(p0.rounds, 1);
    EXPECT_EQ(p0.levelId, 40);
    EXPECT_EQ(plat::FieldText(p0.levelName), "举人");
    EXPECT_EQ(m_app->GetSeat(1)->losses, 1);
    EXPECT_EQ(m_app->GetSeat(2)->rounds, 0);
    // The arguments are the chair, then the round counted from 0; the second result below lands in
    // round 1.
    EXPECT_EQ(m_app->GetScoreCell(0, 0), 90);
    EXPECT_EQ(m_app->GetScoreCell(1, 0), -40);
    EXPECT_EQ(m_app->GetLastGameResult().size(), 704u);

    // A score room counts by the score, a zero as a draw.
    m_app->m_roomFlags = 0;
    // Chair 0 gets a deposit change of 50 with a score change of 0: it would be a win if silver
    // still counted.
    const auto score = Result({0, -3, 3}, {50, 0, 0}, {0, 0, 0}, 0);
    ASSERT_EQ(m_app->ApplyGameResult(score.data(), score.size()), 1);
    EXPECT_EQ(m_app->GetSeat(0)->draws, 1);
    EXPECT_EQ(m_app->GetSeat(2)->wins, 1);
    EXPECT_EQ(m_app->GetScoreCell(2, 1), 3);

    EXPECT_EQ(m_app->ApplyGameResult(score.data(), 431), 0);  // short: nothing taken
    // Still 2 from the two accepted results; the short one added no round.
    EXPECT_EQ(m_app->GetSeat(0)->rounds, 2);

    // Counts the server gave at the top of the range stay there.
    m_app->GetSeat(0)->rounds = m_app->GetSeat(0)->draws = INT32_MAX;
    // Chair 0 draws again in this result, so both counters would step past INT32_MAX without the
    // limit.
    ASSERT_EQ(m_app->ApplyGameResult(score.data(), score.size()), 1);
    EXPECT_EQ(m_app->GetSeat(0)->rounds, INT32_MAX);
    EXPECT_EQ(m_app->GetSeat(0)->draws, INT32_MAX);
}

TEST_F(QsjpAppTest, MatchResultOverEightPlayersTouchesEight) {
    m_app->m_matchMode = 1;
    PlayerTable& table = m_app->GetPlayerTable();
    for (int c = 0; c < 8; ++c) table.tablePlayers[c].score = 100;
    // Claims 12 players although the table has room for eight changes; a loop trusting that count
    // would run past them.
    std::vector<uint8_t> result = Result({1, 2, 3}, {}, {}, 0, 12);
    // The eight changes that match mode applies lie from byte 160 on, four bytes each,
    // little-endian: 100 + 5 = 105.
    for (int c = 0; c < 8; ++c) plat::SetLeI32(result.data() + 160 + 4 * c, 5);
    ASSERT_EQ(m_app->ApplyGameResult(result.data(), result.size()), 1);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(table.tablePlayers[c].score, 105) << c;
    // A match result goes to the table players and leaves the seat's round count alone.
    EXPECT_EQ(m_app->GetSeat(0)->rounds, 0);
}

TEST_F(QsjpAppTest, LostConnectionShowsItsTextAndMarksTheRestartOnlyOnline) {
    m_app->SetOfflineMode(1);
    m_app->OnNetworkFailure();
    EXPECT_TRUE(m_app->boxes.empty());
    EXPECT_EQ(m_app->IsRestartOnExit(), 0);
    m_app->SetOfflineMode(0);
    m_app->OnNetworkFailure();
    EXPECT_EQ(m_app->boxes,
              (std::vector<std::string>{"您的网络出现了异常，请重新登录大厅。|10|48|"}));
    EXPECT_EQ(m_app->IsRestartOnExit(), 1);
}

TEST_F(QsjpAppTest, GameSoundsPlayWhileSoundEffectIsOn) {
    RecordingSoundLibrary::Log log;
    // Sounds held from earlier are released before the factory is set, so that the recording
    // library gets used.
    plat::ReleaseShortSounds();
    plat::SetSoundLibraryFactory([&] { return std::make_unique<RecordingSoundLibrary>(&log); });
    MakeDir("res/sound");
    WriteNative("res/sound/29012.wav", "RIFF-on");
    m_app->PlayGameSound(29012, plat::SND_ASYNC);  // SoundEffect 0
    m_app->SetGameSettings(1, 0, 0, 0, 0);
    EXPECT_EQ(m_app->IsSoundMuted(), 1);  // answers SoundEffect, as the table view reads it
    m_app->PlayGameSound(29012, plat::SND_ASYNC);
    // The recording library points at the local log, and the factory captures it by reference;
    // both must be gone before the log leaves scope.
    plat::ReleaseShortSounds();
    plat::SetSoundLibraryFactory(nullptr);
    // A single entry shows that the first call, made with the setting at 0, played nothing
    // although the file was there.
    EXPECT_EQ(log.played, (std::vector<std::string>{"RIFF-on"}));
}

TEST_F(QsjpAppTest, NoticeBarTextIsCutAndANullTextKeepsIt) {
    // The length may exceed the text: 100 is passed for four characters, and the text still ends
    // at its zero.
    m_app->SetNoticeText("今日公告", 100);
    EXPECT_EQ(m_app->GetNoticeBarText(), "今日公告");
    m_app->SetNoticeText(nullptr, 100);
    EXPECT_EQ(m_app->GetNoticeBarText(), "今日公告");
    std::string wide = "a";
    for (int i = 0; i < 60; ++i) wide += "字";
    m_app->SetNoticeText(wide.c_str(), wide.size());
    // Counted in bytes: 1 for the letter and 2 for each of 49 characters make 99, so no character
    // is split.
    EXPECT_EQ(m_app->GetNoticeBarText().size(), 99u);  // "a" and 49 characters
    EXPECT_EQ(m_app->GetViewValue(), 0);
    m_app->SetViewValue(1);
    EXPECT_EQ(m_app->GetViewValue(), 1);
}

TEST_F(QsjpAppTest, ASecondWebDialogDestroysTheFirstBeforeItOpens) {
    m_app->OpenWebDialog("http://pay.test/qr?n=1");
    ASSERT_NE(m_app->GetWebDialog(), nullptr);
    // The handle is kept by value because the dialog behind it is gone after the second opening.
    const plat::HWND first = m_app->GetWebDialog()->m_hWnd;
    EXPECT_TRUE(plat::IsWindowVisible(first));
    // The first has not taken its address yet: it goes with the window (ASan sees no leak).
    m_app->OpenWebDialog("http://pay.test/qr?n=2");
    EXPECT_FALSE(plat::IsWindow(first));
    const plat::HWND second = m_app->GetWebDialog()->m_hWnd;
    EXPECT_TRUE(plat::IsWindowVisible(second));
    plat::MSG msg;
    // The filter lets only this message through. The first one found must belong to the second
    // window, so the first window's message went with it.
    ASSERT_TRUE(plat::PeekMessage(&msg, 0, WM_POST_INIT, WM_POST_INIT, plat::PM_REMOVE));
    EXPECT_EQ(msg.hwnd, second);
    // Read before the dispatch, while the message still holds the address.
    EXPECT_STREQ(reinterpret_cast<const char*>(msg.wParam), "http://pay.test/qr?n=2");
    // PM_REMOVE took the message off the queue, so it must be dispatched by hand to reach the
    // dialog.
    plat::DispatchMessage(&msg);
    EXPECT_FALSE(plat::PeekMessage(&msg, 0, WM_POST_INIT, WM_POST_INIT, plat::PM_NOREMOVE));
}

}  // namespace
