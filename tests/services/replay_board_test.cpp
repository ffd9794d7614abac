// The replay board: playback timing on the fake clock through a recording notification handler,
// same-millisecond packets, the snapshot, stepping back muted, seeking by the bar and at the end,
// the button matrix, the time text and tooltips, the open-file dialog, both formats' header
// records, the recording guards and the frame scene's maker.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/engine_util.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/progress_bar.h"
#include "framework/player_records.h"
#include "framework/scene_makers.h"
#include "platform/clock.h"
#include "platform/filechooser.h"
#include "platform/fs.h"
#include "platform/record_io.h"
#include "platform/window.h"
#include "services/replay_board.h"
#include "tests/services/charge_fixture.h"

namespace {

// A board that keeps whether sounds are muted.
template <class Base>
class MutedBoard : public Base {
public:
    // Notes the last state asked for and does not call the base, so the tests can see muting
    // without any sound.
    int SetSoundMute(bool mute) override {
        muted = mute;
        return 1;
    }
    bool muted = false;
};
using BoardV1 = MutedBoard<CReplayBoardV1>;
using BoardV2 = MutedBoard<CReplayBoardV2>;

// One notification as it arrived: its code, the fake clock's tick at that moment, whether the
// board was muted, and a copy of its bytes.
struct Played {
    int32_t code;
    uint32_t tick;
    bool muted;
    std::string data;
};

// Stands in for the game's handler. The board plays packets by notifying it, so the order, timing
// and muting of playback can be read from `played`.
class RecordingHandler : public CServerNotifyHandler {
public:
    void OnNotify(int32_t code, const uint8_t* data, size_t length) override {
        played.push_back({code, plat::GetTickCount(), muted && *muted,
                          std::string(reinterpret_cast<const char*>(data), length)});
    }
    std::vector<int32_t> Codes() const {
        std::vector<int32_t> codes;
        for (const Played& p : played) codes.push_back(p.code);
        return codes;
    }
    std::vector<Played> played;
    // Borrowed from the board made last by MakeBoard. It stays null when the boards are built
    // another way, and packets then count as not muted.
    const bool* muted = nullptr;
};

// Milliseconds are cut off, not rounded, and a negative time counts as zero. 3725000 ms is 3725 s,
// which is 3600 + 2 * 60 + 5 and so "01:02:05".
TEST(ReplayTime, MinutesAndSecondsAndHoursFromOneHourOn) {
    const struct {
        int ms;
        const char* text;
    } cases[] = {{0, "00:00"},       {999, "00:00"},        {59999, "00:59"},      {61000, "01:01"},
                 {3599999, "59:59"}, {3600000, "01:00:00"}, {3725000, "01:02:05"}, {-5, "00:00"}};
    for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.ms), c.text) << c.ms;
}

// The tests record packets on a board, save them to a file and open that file on the same board,
// so writer and reader are checked against each other. Time moves only when a test moves the fake
// clock.
class ReplayBoardTest : public PanelTest {
protected:
    ReplayBoardTest() {
        AddPicture("Rep_bitBoard", Strip(600, 40, 1));
        for (const char* button : {"Rep_btnPlay", "Rep_btnStop", "Rep_btnReset", "Rep_btnPreStep",
                                   "Rep_btnNextStep", "Rep_btnOpenFile"})
            AddPicture(button, Strip(32, 28));
        AddPicture("Rep_Rrogressbar", Strip(240, 12, 2));
        AddPicture("Rep_RrogressKnob", Strip(12, 16, 1));
        // Both the handler and the seats are set before a board exists; the seats' ids 100 to 102
        // and names p0 to p2 are what a recording stores about the table.
        m_app.handler = &handler;
        for (int chair = 0; chair < 3; ++chair) {
            PlayerRecord* seat = m_app.GetSeat(chair);
            seat->userId = 100 + chair;
            plat::SetFieldText(seat->name, ("p" + std::to_string(chair)).c_str());
        }
    }
    // The script is global and may hold references to a test's local variables, so it is removed
    // before another test can call it.
    ~ReplayBoardTest() override { plat::SetFileDialogScript(nullptr); }

    // A board of format 1 (or 2) whose mutes the handler sees.
    template <class Board = BoardV1>
    Board* MakeBoard() {
        auto* board = AddControl<Board>();
        board->MoveTo(400, 560);
        board->Show();
        // With several boards in one test the handler follows the newest one's mute state.
        handler.muted = &board->muted;
        return board;
    }
    // Records packets (code, ms) on `board`, then writes them as a file and answers its path.
    std::string Record(CReplayBoard* board, const std::vector<std::pair<int32_t, int>>& packets,
                       bool snapshot = false) {
        // The order matters: the recording is begun, the table is written, then the packets
        // follow. In replay mode BeginRecord does nothing, so a test that has opened a file must
        // call SetReplayMode(0) before recording again.
        board->BeginRecord();
        board->RecordTable();
        const uint32_t start = plat::GetTickCount();
        for (const auto& [code, ms] : packets) {
            // The packet times are set through the clock, relative to the start, so a recording of
            // many seconds takes no real time.
            m_clock.SetTick(start + uint32_t(ms));
            const std::string data = "d" + std::to_string(code);
            board->RecordPacket(code, data.data(), int(data.size()));
            if (snapshot && code == NTF_ROUND_INFO) {
                // A snapshot is a packet record with its own head: time, code 777 and length 4,
                // followed by exactly those 4 bytes. It is added right after the round info and
                // plays back as a packet of its own.
                std::vector<uint8_t> record = plat::RecordBytes(ReplayPacketRecord{ms, 777, 4});
                record.insert(record.end(), {'s', 'n', 'a', 'p'});
                board->RecordSnapshot(record.data(), int(record.size()));
            }
        }
        std::string path;
        // SaveFile chooses the name itself and hands it back through `path`.
        EXPECT_EQ(board->SaveFile(path, 1), 1);
        return path;
    }
    // Lets `ms` pass in frames of 50 ms.
    void Pass(int ms) {
        // Whole frames are run, so a time that is no multiple of 50 is rounded up.
        for (int t = 0; t < ms; t += 50) Frame(50);
    }
    void Send(CReplayBoard* board, int32_t code, intptr_t param1 = 0) {
        EventRecord e{board->GetId(), code, param1, 0};
        EXPECT_EQ(board->OnEvent(&e), 1);
    }
    // Enabled: play, reset, previous, next.
    static std::vector<bool> Buttons(CReplayBoard* b) {
        return {b->GetPlayButton()->IsEnabled(), b->GetResetButton()->IsEnabled(),
                b->GetPrevButton()->IsEnabled(), b->GetNextButton()->IsEnabled()};
    }
    // Packets 1001, 1002, ... each `gap` ms after the one before.
    static std::vector<std::pair<int32_t, int>> Evenly(int count, int gap) {
        // Evenly(4, 12000) gives 1001 at 0, 1002 at 12000, 1003 at 24000 and 1004 at 36000 ms.
        std::vector<std::pair<int32_t, int>> packets;
        for (int i = 0; i < count; ++i) packets.push_back({1001 + i, i * gap});
        return packets;
    }

    RecordingHandler handler;
};

// The recorded gaps of 12000 ms are longer than either limit, so playback must wait the limit
// instead. It runs once with a limit set by the test and once with the board's default.
TEST_F(ReplayBoardTest, PausesAreShortenedToTheLongestDelay) {
    for (const int maxDelay : {5000, kReplayDefaultMaxDelay}) {
        SCOPED_TRACE(maxDelay);
        // The pass before left the application in replay mode, where no recording could begin.
        m_app.SetReplayMode(0);
        handler.played.clear();
        auto* board = MakeBoard();
        if (maxDelay != kReplayDefaultMaxDelay) board->SetMaxDelay(maxDelay);
        EXPECT_EQ(board->GetMaxDelay(), maxDelay);
        const std::string path = Record(board, Evenly(4, 12000));
        ASSERT_EQ(board->OpenFile(path), 1);
        EXPECT_TRUE(m_app.IsReplayMode());
        // Opening rewinds: the first packet is shown.
        EXPECT_EQ(handler.Codes(), std::vector<int32_t>{1001});
        EXPECT_EQ(handler.played[0].data, "d1001");

        // Play does not wait for the first gap: the second packet comes at once, and the delays
        // are measured from it.
        Send(board, CMD_REPLAY_PLAY);
        EXPECT_TRUE(board->IsPlaying());
        ASSERT_EQ(handler.played.size(), 2u);
        const uint32_t second = handler.played[1].tick;
        Pass(maxDelay + 200);
        ASSERT_EQ(handler.played.size(), 3u);
        const uint32_t third = handler.played[2].tick;
        // The upper bound allows for the 50 ms frames, since a packet can only play on the first
        // frame after it is due.
        EXPECT_GE(third - second, uint32_t(maxDelay));
        EXPECT_LT(third - second, uint32_t(maxDelay + 100));
        Pass(maxDelay + 200);
        ASSERT_EQ(handler.played.size(), 4u);
        EXPECT_GE(handler.played[3].tick - third, uint32_t(maxDelay));
        EXPECT_LT(handler.played[3].tick - third, uint32_t(maxDelay + 100));
        // The end: nothing more plays.
        Pass(maxDelay + 200);
        EXPECT_EQ(handler.played.size(), 4u);
        // The step is the number of packets played, so 4 is the end of this recording.
        EXPECT_EQ(board->GetStep(), 4);
    }
}

// Packets recorded in the same millisecond must play in one go, with the snapshot between the
// round info and the packet after it.
TEST_F(ReplayBoardTest, SameMillisecondPlaysTogetherAndTheSnapshotFollowsTheRoundInfo) {
    auto* board = MakeBoard();
    const std::string path = Record(
        board, {{1001, 0}, {1002, 12000}, {NTF_ROUND_INFO, 24000}, {1004, 24000}, {1005, 30000}},
        true);
    board->SetMaxDelay(5000);
    ASSERT_EQ(board->OpenFile(path), 1);
    Send(board, CMD_REPLAY_PLAY);
    // 1002 plays at once; the gap of 12000 ms to the round info is cut to 5000, so 5200 ms are
    // enough to reach it but not the packet at 30000.
    Pass(5200);
    ASSERT_EQ(handler.Codes(), (std::vector<int32_t>{1001, 1002, NTF_ROUND_INFO, 777, 1004}));
    EXPECT_EQ(handler.played[3].data, "snap");
    EXPECT_EQ(handler.played[2].tick, handler.played[4].tick);

    // Pausing stops the schedule: the tick that was due plays nothing.
    Send(board, CMD_REPLAY_PLAY);
    // The same command starts and pauses playback.
    EXPECT_FALSE(board->IsPlaying());
    // Longer than the limit of 5000 ms, so 1005 would have played if the schedule had gone on.
    Pass(7000);
    EXPECT_EQ(handler.played.size(), 5u);
    // Resuming plays the next packet at once instead of waiting out the rest of the gap.
    Send(board, CMD_REPLAY_PLAY);
    EXPECT_EQ(handler.played.size(), 6u);
    EXPECT_EQ(handler.played.back().code, 1005);
}

TEST_F(ReplayBoardTest, SteppingBackReplaysFromTheStartMuted) {
    auto* board = MakeBoard();
    ASSERT_EQ(board->OpenFile(Record(board, Evenly(6, 1000))), 1);
    // Opening already played the first packet, so four more steps give 5.
    for (int i = 0; i < 4; ++i) Send(board, CMD_REPLAY_NEXT);
    EXPECT_EQ(board->GetStep(), 5);
    handler.played.clear();
    // Packets cannot be undone, so going from step 5 to 4 means playing the first four again from
    // the start. They are muted so that the user does not hear them a second time, and the sound
    // comes back afterwards.
    Send(board, CMD_REPLAY_PREV);
    EXPECT_EQ(board->GetStep(), 4);
    EXPECT_EQ(handler.Codes(), (std::vector<int32_t>{1001, 1002, 1003, 1004}));
    for (const Played& p : handler.played) EXPECT_TRUE(p.muted);
    EXPECT_FALSE(board->muted);
    // The current time is that of the last packet played, here 1004 at 3000 ms.
    EXPECT_EQ(board->GetCurrentTime(), 3000);
}

TEST_F(ReplayBoardTest, TheBarSeeksBackFromTheStartOrOnAndTheEndIsLaterThanAnyTime) {
    auto* board = MakeBoard();
    ASSERT_EQ(board->OpenFile(Record(board, Evenly(10, 1000))), 1);  // 0 .. 9000 ms
    // The bar passes the address of its fraction in the event, so the double must live until
    // OnEvent returns.
    auto seek = [&](double fraction) {
        EventRecord e{board->GetId(), EVT_PROGRESS_CHANGED, reinterpret_cast<intptr_t>(&fraction),
                      0};
        EXPECT_EQ(board->OnEvent(&e), 1);
    };
    while (board->GetStep() < 10) Send(board, CMD_REPLAY_NEXT);
    EXPECT_FALSE(board->GetNextButton()->IsEnabled());

    // From the end to the middle: again from the start, muted, up to 4500 ms.
    handler.played.clear();
    seek(0.5);
    // Half of 9000 ms is 4500, which takes in the packets at 0 to 4000 and leaves out the one at
    // 5000: five steps, and a current time of 4000, not 4500.
    EXPECT_EQ(board->GetStep(), 5);
    EXPECT_EQ(handler.played.front().code, 1001);
    EXPECT_TRUE(handler.played.front().muted);
    EXPECT_EQ(board->GetCurrentTime(), 4000);
    // Forward: on from where it stands.
    handler.played.clear();
    seek(0.8);
    // 0.8 * 9000 = 7200, so the packet at 7000 is the last one played; a forward seek does not
    // repeat the first five.
    EXPECT_EQ(board->GetStep(), 8);
    EXPECT_EQ(handler.Codes(), (std::vector<int32_t>{1006, 1007, 1008}));

    // Past the last packet's time: everything plays and the seek stops at the end.
    board->SeekToTime(20000);
    EXPECT_EQ(board->GetStep(), 10);
    handler.played.clear();
    board->SeekToTime(20000);  // at the end already: from the start to the end again
    EXPECT_EQ(board->GetStep(), 10);
    EXPECT_EQ(handler.played.size(), 10u);
    // Time 0 is a true rewind: the step is 0 although the first packet is itself recorded at 0 ms.
    board->SeekToTime(0);
    EXPECT_EQ(board->GetStep(), 0);
    // PlayStep plays one packet and answers the wait until the next: from 1001 at 0 to 1002 at
    // 1000 ms.
    EXPECT_EQ(board->PlayStep(), 1000);
    board->SeekToStep(10);
    // At the end there is nothing to wait for, so the answer is -1 and the step does not go past
    // the last packet.
    EXPECT_EQ(board->PlayStep(), -1);
    EXPECT_EQ(board->GetStep(), 10);
}

TEST_F(ReplayBoardTest, ButtonsFollowTheRecordingAndTheStep) {
    auto* board = MakeBoard();
    // Without a recording there is nothing to play or step through; only opening a file is
    // possible.
    EXPECT_EQ(Buttons(board), (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(board->GetOpenButton()->IsEnabled());
    EXPECT_TRUE(board->GetTimeText().empty());

    // Packets at 0, 30000 and 60000 ms, so the duration is one minute.
    ASSERT_EQ(board->OpenFile(Record(board, Evenly(3, 30000))), 1);
    const struct {
        int step;
        bool disabled;
        std::vector<bool> buttons;
    } cases[] = {
        {1, false, {true, true, true, true}},   // after opening: the first packet shown
        {0, false, {true, true, false, true}},  // at the start
        {3, false, {true, true, true, false}},  // at the end
        {2, true, {true, true, false, true}},   // previous kept off by the disabled flag
        {2, false, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // Set before the seek, because a disabled board has to keep the previous button off even
        // at step 2, where it would otherwise be on.
        board->SetEnabled(c.disabled ? 0 : 1);
        board->SeekToStep(c.step);
        // The start is reached by time, which the seek test shows to end at step 0.
        if (c.step == 0) board->SeekToTime(0);
        board->UpdateButtons();
        EXPECT_EQ(Buttons(board), c.buttons);
    }

    // The time text: the bar's share of the duration, then the duration.
    board->SeekToStep(2);
    // From step 2 to 3, the last packet, so the time shown equals the duration.
    Send(board, CMD_REPLAY_NEXT);
    EXPECT_EQ(board->GetTimeText(), "01:00/01:00");
    Send(board, CMD_REPLAY_RESET);
    // A reset shows the first packet again, as opening does, so it ends at step 1 and not 0.
    EXPECT_EQ(board->GetStep(), 1);
    EXPECT_EQ(board->GetTimeText(), "00:00/01:00");

    // Tooltips: the play button's and the open button's texts, sized by their bytes.
    Send(board, CMD_REPLAY_TIP_SHOW, board->GetPlayButton()->GetId());
    ASSERT_NE(board->GetTip(), nullptr);
    EXPECT_TRUE(board->GetTip()->IsVisible());
    // Each byte takes half of 12 pixels and 6 are added: 4 bytes give 30 here, and the 8 bytes of
    // the open button's text give 54.
    EXPECT_EQ(board->GetTip()->GetCanvasWidth(), 4 * 12 / 2 + 6);
    EXPECT_EQ(board->GetTip()->GetCanvasHeight(), 18);
    EXPECT_EQ(board->GetTip()->GetX(), board->GetPlayButton()->GetX());
    EXPECT_LT(board->GetTip()->GetY(), board->GetBoardCanvas()->GetTop());
    Send(board, CMD_REPLAY_TIP_SHOW, board->GetOpenButton()->GetId());
    EXPECT_EQ(board->GetTip()->GetCanvasWidth(), 8 * 12 / 2 + 6);
    Send(board, CMD_REPLAY_TIP_HIDE);
    EXPECT_FALSE(board->GetTip()->IsVisible());
}

TEST_F(ReplayBoardTest, TheOpenDialogStartsInTheReplaysFolderAndOpensWhatWasChosen) {
    auto* board = MakeBoard();
    std::string bytes;
    // The recording is copied under a name of the test's own, so what opens later can only have
    // come from the dialog's answer.
    ASSERT_TRUE(ReadWholeFile(Record(board, Evenly(2, 1000)), bytes));
    Write("chosen.kqrep", bytes);
    const std::string path = m_folder + "/chosen.kqrep";
    std::vector<std::string> asked;
    // Takes the place of the real dialog: it keeps the arguments it was called with and answers
    // the path with a line end, which the board's side has to strip.
    plat::SetFileDialogScript([&](const std::vector<std::string>& argv, std::string& out) {
        asked = argv;
        out = path + "\n";
        return true;
    });
    Send(board, CMD_REPLAY_OPEN);
    // The choice does not arrive inside Send but later through the message queue, so messages are
    // dispatched until the first packet plays. The limit of 400 turns of 5 ms keeps a failure from
    // hanging the test.
    for (int i = 0; i < 400 && handler.played.empty(); ++i) {
        plat::MSG msg;
        while (plat::PeekMessage(&msg, 0, 0, 0, plat::PM_REMOVE)) plat::DispatchMessage(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the clock is a fake
    }
    // Recording does not notify the handler, so this packet comes from the opened file.
    ASSERT_EQ(handler.Codes(), std::vector<int32_t>{1001});
    std::string args;
    for (const std::string& a : asked) args += a + " ";
    EXPECT_NE(args.find(m_folder + "/replays/Replay Name"), std::string::npos) << args;
    EXPECT_NE(args.find("*.kqrep"), std::string::npos) << args;
    EXPECT_EQ(board->GetTimeText(), "00:00/00:01");
}

TEST_F(ReplayBoardTest, HeaderRecordsGoBackIntoTheApplication) {
    // Format 1: the room values and each seat.
    auto* board = MakeBoard();
    const std::string path = Record(board, Evenly(1, 0));
    // The seats are emptied after recording, so the values found later must have been read from
    // the file.
    for (int chair = 0; chair < 3; ++chair) *m_app.GetSeat(chair) = PlayerRecord{};
    ASSERT_EQ(board->OpenFile(path), 1);
    EXPECT_EQ(m_app.GetSeat(1)->userId, 101);
    EXPECT_EQ(plat::FieldText(m_app.GetSeat(2)->name), "p2");
    EXPECT_EQ(m_app.GetSeatedCount(), 3);

    // Format 2: the table state head and each table player, turned into its seat.
    m_app.SetReplayMode(0);
    PlayerTable& players = m_app.GetPlayerTable();
    players.stateHead.roomId = 7;
    players.stateHead.tableNo = 4;
    players.stateHead.playerCount = 3;
    players.stateHead.matchWords[6] = 9;
    for (int chair = 0; chair < 3; ++chair) {
        TablePlayerRecord& p = players.tablePlayers[chair];
        p.userId = 200 + chair;
        plat::SetFieldText(p.name, ("m" + std::to_string(chair)).c_str());
        p.score = 50 * chair;
    }
    auto* match = MakeBoard<BoardV2>();
    const std::string matchPath = Record(match, Evenly(1, 0));
    // Cleared for the same reason as the seats above.
    players.stateHead = TableStateHead{};
    for (TablePlayerRecord& p : players.tablePlayers) p = TablePlayerRecord{};
    ASSERT_EQ(match->OpenFile(matchPath), 1);
    EXPECT_EQ(players.stateHead.roomId, 7);
    EXPECT_EQ(players.stateHead.matchWords[6], 9);
    EXPECT_EQ(m_app.GetTableNo(), 4);
    EXPECT_EQ(players.tablePlayers[2].score, 100);
    // Format 2 stores table players, yet the seats must be filled as well, since the seat still
    // held 101 from the first file.
    EXPECT_EQ(m_app.GetSeat(2)->userId, 202);
    EXPECT_EQ(plat::FieldText(m_app.GetSeat(1)->name), "m1");
    // No chair was set in the table players above; the seat gets its number from its place in the
    // table.
    EXPECT_EQ(m_app.GetSeat(1)->chair, 1);
}

TEST_F(ReplayBoardTest, TheTableViewsRecordingBeginsWithTheTableAndPlaysBack) {
    auto* board = MakeBoard();
    // Used through the interface that the table view sees. RecordTable is not called here, yet the
    // opened file must hold the players.
    ReplayRecorder* recorder = board;
    recorder->BeginRecord();
    EXPECT_TRUE(recorder->IsRecording());
    const uint8_t play[3] = {1, 2, 3};
    recorder->RecordPacket(221170, play, sizeof play);
    std::string path;
    ASSERT_EQ(recorder->SaveFile(path, 1), 1);
    EXPECT_FALSE(recorder->IsRecording());
    ASSERT_EQ(board->OpenFile(path), 1);
    // Chairs 0 to 2 have a record and chair 3 is out of range, which gives null.
    ASSERT_NE(board->GetPlayerRecord(2), nullptr);
    EXPECT_EQ(board->GetPlayerRecord(3), nullptr);
    // The record is given as raw bytes with the user id in the first four, low byte first.
    EXPECT_EQ(plat::GetLeI32(board->GetPlayerRecord(1)), 101);
    EXPECT_EQ(handler.Codes(), std::vector<int32_t>{221170});
    EXPECT_EQ(handler.played[0].data, std::string("\1\2\3", 3));
}

TEST_F(ReplayBoardTest, AReplayIsNeverRecordedIntoOrSavedOver) {
    auto* board = MakeBoard();
    ASSERT_EQ(board->OpenFile(Record(board, Evenly(3, 1000))), 1);
    // Opening the file set replay mode, and that alone has to block recording, without an error.
    board->BeginRecord();  // replay mode: no recording begins
    EXPECT_FALSE(board->IsRecording());
    board->RecordPacket(5, "x", 1);
    // Still the three packets of the opened file: the one just offered was dropped.
    EXPECT_EQ(board->GetHeader().packetCount, 3);
    std::string path;
    // Nothing was recorded, so no file is written and no path is handed out.
    EXPECT_EQ(board->SaveFile(path, 1), 0);
    EXPECT_TRUE(path.empty());
    board->SeekToStep(3);
    EXPECT_EQ(board->GetStep(), 3);
    // A file that cannot be read changes nothing.
    EXPECT_EQ(board->OpenFile(m_folder + "/missing.kqrep"), 0);
    // The failed open keeps the loaded recording and its position.
    EXPECT_EQ(board->GetStep(), 3);
}

TEST_F(ReplayBoardTest, OnlyARegularFileOfAReplaysSizeIsRead) {
    auto* board = MakeBoard();
    const std::string path = Record(board, Evenly(3, 1000));
    // The same recording made sparse to 3 GB: refused by its size, never read into memory.
    const std::string big = m_folder + "/big.kqrep";
    // A true copy of a recording, so its beginning is valid and only the size can be the reason to
    // refuse it.
    ASSERT_TRUE(plat::WriteFileAtomic(big, [&] {
        std::string bytes;
        EXPECT_TRUE(plat::ReadFileBytes(path, bytes));
        return bytes;
    }()));
    // Lengthening the file this way leaves a hole that takes up almost no disk space.
    ASSERT_EQ(truncate(plat::ToNativePath(big).c_str(), int64_t(3) << 30), 0);
    const std::string fifo = m_folder + "/pipe.kqrep";
    ASSERT_EQ(mkfifo(plat::ToNativePath(fifo).c_str(), 0600), 0);  // no writer: would block
    for (const std::string& refused : {big, fifo, std::string("/dev/zero"), m_folder})
        EXPECT_EQ(board->OpenFile(refused), 0) << refused;
    // None of the refused paths got as far as showing a first packet.
    EXPECT_TRUE(handler.played.empty());
    // The recording itself still opens, so the refusals above did not come from a fault in its
    // contents.
    EXPECT_EQ(board->OpenFile(path), 1);
}

TEST_F(ReplayBoardTest, TheSceneMakerBuildsTheBoardOfTheFormat) {
    InstallReplayBoards();
    ReplayBoardMaker* maker = GetReplayBoardMaker();
    ASSERT_NE(maker, nullptr);
    // The maker gives back plain entities, since the scene does not know the board classes; the
    // casts check that format 1 and 2 each get their own.
    EntityBase* one = maker->MakeReplayBoard(m_receiver, 1);
    EntityBase* two = maker->MakeReplayBoard(m_receiver, 2);
    EXPECT_NE(dynamic_cast<CReplayBoardV1*>(one), nullptr);
    EXPECT_NE(dynamic_cast<CReplayBoardV2*>(two), nullptr);
    maker->SetMaxDelay(two, 5000);
    EXPECT_EQ(dynamic_cast<CReplayBoard*>(two)->GetMaxDelay(), 5000);

    // The table view gives the replay file at every layout: it is opened once.
    const std::string path = Record(dynamic_cast<CReplayBoard*>(one), Evenly(2, 1000));
    // Giving the file to the board opens it, which plays the first packet.
    maker->SetReplayFile(one, path);
    EXPECT_EQ(handler.Codes(), std::vector<int32_t>{1001});
    maker->SetReplayFile(one, path);
    // Giving the same path again must not open it again, or each new layout would throw the replay
    // back to its start.
    EXPECT_EQ(handler.played.size(), 1u);
    // The maker is global, so it is taken out again for the tests that follow.
    InstallReplayBoardMaker(nullptr);
}

}  // namespace
