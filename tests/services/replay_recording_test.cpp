// Replay recordings of both formats: the bytes of a saved file, loading it back, the files
// refused, and where recordings are stored.
#include "services/replay_recording.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "engine/engine_object.h"
#include "engine/engine_util.h"
#include "platform/clock.h"
#include "platform/record_io.h"
#include "tests/framework/app_fixture.h"
#include "tests/services/ftp_peer.h"

namespace {

// The using-declarations open members of CGameApp to the tests, which set the command line, the
// match fields and the table info word directly.
class ReplayApp : public TestGameApp {
public:
    // Text and seconds are joined with a '|', so one string comparison checks both: a box shown
    // for 10 seconds must end in "|10".
    void ShowMessageBox2(const std::string& text, int seconds, int, const std::string&) override {
        boxes.push_back(text + "|" + std::to_string(seconds));
    }
    using CGameApp::m_commandLine;
    using CGameApp::m_matchBlock;
    using CGameApp::m_matchMode;
    using CGameApp::m_tableInfoWord;
    // The list is not cleared between loads, so a test that expects exactly one message also
    // proves that its earlier loads in the same test showed none.
    std::vector<std::string> boxes;
};

// Counts the icon saves and writes a small file in their place.
class IconSource : public EngineObject {
public:
    // The three bytes are enough for tests that only look for the file. The result is true only
    // when the write reported 1, as a real save would report its success.
    bool SaveResAsPps(const char* name, const char* file) override {
        ++saves;
        EXPECT_STREQ(name, "GameIcon");
        return WriteWholeFile(file, "pps", 3) == 1;
    }
    // Stays at 1 when a second path is made for the same title, which shows that an existing icon
    // is not written again.
    int saves = 0;
};

// Reads a little-endian 32-bit word at a byte offset without checking the length, so the caller
// must know that at + 4 bytes are there.
int32_t WordAt(const std::string& bytes, size_t at) {
    return plat::GetLeI32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

class ReplayRecordingTest : public AppFixture {
protected:
    // Seats a table of three whose values mostly differ by chair, so that a record read from the
    // wrong seat shows up. The fake clock is installed before the application is made, and every
    // date in the expectations is derived from the time set here.
    void SetUp() override {
        AppFixture::SetUp();
        m_clock.Install();
        m_clock.SetLocalTime(2017, 1, 5, 8, 4, 9);
        m_app = std::make_unique<ReplayApp>();
        m_app->m_commandLine.userId = 1001;
        m_app->m_commandLine.gameId = 77;
        m_app->m_commandLine.title = "斗地主";
        // Chair 1 belongs to user 1001, because the loop below gives each chair the id 1000 +
        // chair. The recorder's id and chair must agree this way for the header checks and for the
        // user name written beside the recordings.
        m_app->m_chairNo = 1;
        m_app->m_tableNo = 12;
        m_app->m_tableInfoWord = 0x55;
        PlayerTable& players = m_app->GetPlayerTable();
        for (int chair = 0; chair < 3; ++chair) {
            PlayerRecord& seat = players.seats[chair];
            seat.userId = 1000 + chair;
            plat::SetFieldText(seat.name, "玩家" + std::to_string(chair));
            seat.score = 10 * chair;
            seat.playSeconds = 3600;
            TablePlayerRecord& tp = players.tablePlayers[chair];
            tp.userId = 1000 + chair;
            tp.matchGrade = 7;
            tp.matchValue = 9;
            // Grade and value are the same for every chair, but the disconnects equal the chair
            // number, so this word tells the seats apart.
            tp.disconnects = chair;
        }
        players.stateHead.playerCount = 3;
        players.stateHead.tableNo = 12;
        // While this word is 0 a saved recording is not uploaded; the upload test sets it to 1.
        players.stateHead.matchWords[6] = 0;
    }
    // Undoes SetUp in reverse: the application goes first, while the fake clock is still installed
    // and the base fixture is still up.
    void TearDown() override {
        m_app.reset();
        m_clock.Uninstall();
        AppFixture::TearDown();
    }
    // Expected paths are built on this folder. The parts after it are written with backslashes, as
    // MakeFilePath returns them.
    std::string Root() const { return m_dir + "hall/"; }

    // A game of three packets, the snapshot after the first: the file's bytes and its path.
    std::string Record(ReplayRecording& rec, std::string* path = nullptr) {
        // The order of calls matters: BeginRecord comes first, then the table with its players,
        // then the packets, and SaveFile ends the recording. The icon source is set before all of
        // them, since making the path may save an icon.
        rec.SetIconSource(&m_icon);
        rec.BeginRecord();
        rec.RecordTable();
        // The first packet is therefore stamped with 100 ms, counted from the start of the
        // recording.
        m_clock.Advance(100);
        rec.RecordPacket(NTF_ROUND_INFO, "ab", 2);
        // The snapshot is handed over as a complete record: a head with time 0, code 555 and
        // length 4, followed by its four data bytes. The length in the head must match the bytes
        // appended.
        const std::vector<uint8_t> snap = [] {
            std::vector<uint8_t> b = plat::RecordBytes(ReplayPacketRecord{0, 555, 4});
            b.insert(b.end(), {'s', 'n', 'a', 'p'});
            return b;
        }();
        // The snapshot lands between the first and second packet and is not counted as a packet,
        // so the saved count stays 3.
        rec.RecordSnapshot(snap.data(), int(snap.size()));
        // With the 100 ms before, the last packets are stamped 12100 ms, which becomes the
        // duration. The wall clock moves from 8:04:09 to 8:04:21.
        m_clock.Advance(12000);
        rec.RecordPacket(300, "xyz", 3);
        // A packet without data is valid: a null pointer with length 0 stores a head alone.
        rec.RecordPacket(301, nullptr, 0);
        std::string where;
        // EXPECT is used because a fatal assertion cannot stand in a function that returns a
        // value. After a failure the caller goes on with whatever bytes were read.
        EXPECT_EQ(rec.SaveFile(where, 1), 1);
        if (path) *path = where;
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(where, bytes));
        return bytes;
    }

    plat::FakeClock m_clock;
    std::unique_ptr<ReplayApp> m_app;
    IconSource m_icon;
};

// Describes where one format keeps the fields that both formats share, so that the same test body
// can run over each. The offsets count from the start of the file, whose header is not compressed;
// packetsStart counts in the loaded buffer, where the body is inflated. Chair follows userAt, the
// start time follows dateAt, the duration follows countAt, and the end date stands just before
// endTimeAt.
struct FormatCase {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    std::unique_ptr<ReplayRecording> (*make)();
    size_t codeAt, countAt, snapshotAt, userAt, dateAt, endTimeAt, packetsStart;
};

// The last value is header + table record + three player records: 108 + 216 + 576 = 900 for format
// 1 and 172 + 252 + 540 = 964 for format 2. It holds only for a table of three.
const FormatCase kFormats[] = {
    {"format 1", [] { return std::unique_ptr<ReplayRecording>(new ReplayRecordingV1); }, 6, 52, 60,
     68, 76, 88, 108 + 216 + 3 * 192},
    {"format 2", [] { return std::unique_ptr<ReplayRecording>(new ReplayRecordingV2); }, 5, 48, 56,
     64, 136, 148, 172 + 252 + 3 * 180},
};

TEST_F(ReplayRecordingTest, SavedFileHasTheHeaderBytesAndLoadsBack) {
    for (const FormatCase& f : kFormats) {
        SCOPED_TRACE(f.name);
        // Recording moves the clock on by 12.1 seconds, so it is set back for each format;
        // otherwise the second one would get other times and another file name.
        m_clock.SetLocalTime(2017, 1, 5, 8, 4, 9);
        std::unique_ptr<ReplayRecording> rec = f.make();
        std::string path;
        const std::string file = Record(*rec, &path);
        // Saving empties the recorder's buffer, so the loading below has to work from the file's
        // bytes alone.
        EXPECT_EQ(rec->GetBuffer().GetSize(), 0);
        // The path is made when the recording ends.
        EXPECT_EQ(path, Root() + "replays\\1001\\斗地主\\斗地主_2017年1月5日8时4分21秒.kqrep");
        ASSERT_GE(file.size(), rec->HeaderSize());
        EXPECT_EQ(file.substr(0, 5), "KqRep");
        // Building the string from a char pointer stops at the first zero byte, so this also
        // checks that the code is terminated in its field.
        EXPECT_EQ(std::string(file.c_str() + f.codeAt), "qsjp");
        EXPECT_EQ(WordAt(file, f.countAt), 3);
        EXPECT_EQ(WordAt(file, f.countAt + 4), 12100);  // duration
        // The snapshot record starts after the first packet, which takes a 12-byte head and the
        // two bytes "ab": 900 + 14 = 914 in format 1 and 964 + 14 = 978 in format 2.
        EXPECT_EQ(WordAt(file, f.snapshotAt), int32_t(f.packetsStart + 12 + 2));
        EXPECT_EQ(WordAt(file, f.userAt), 1001);
        EXPECT_EQ(WordAt(file, f.userAt + 4), 1);  // chair
        EXPECT_EQ(WordAt(file, f.dateAt), 20170105);
        // Times are packed as hour * 10000 + minute * 100 + second, so 8:04:09 gives 80409,
        // without a leading zero.
        EXPECT_EQ(WordAt(file, f.dateAt + 4), 80409);
        EXPECT_EQ(WordAt(file, f.endTimeAt - 4), 20170105);
        EXPECT_EQ(WordAt(file, f.endTimeAt), 80421);
        // Only format 1 has a zero byte between the five-letter mark and the code, which is why
        // the offset of the code tells the formats apart here.
        if (f.codeAt == 6) {
            EXPECT_EQ(file[5], '\0');
            EXPECT_EQ(WordAt(file, 16), 77);  // game id
        } else {
            EXPECT_EQ(WordAt(file, 152), 0x55);  // table info word
        }

        // Another seat and user are set first, so chair 1 and user 1001 below can only come from
        // the loaded file.
        m_app->SetOwnSeat(2, 5);
        std::unique_ptr<ReplayRecording> back = f.make();
        ASSERT_EQ(back->LoadData(reinterpret_cast<const uint8_t*>(file.data()), file.size()), 1);
        EXPECT_TRUE(m_app->boxes.empty());
        EXPECT_EQ(m_app->GetChairNo(), 1);
        EXPECT_EQ(m_app->GetUserID(), 1001);
        EXPECT_EQ(back->GetPlayerCount(), 3);
        ASSERT_EQ(back->GetPacketsStart(), int(f.packetsStart));
        ReplayPacketView p;
        ASSERT_TRUE(back->GetPacketAt(back->GetPacketsStart(), p));
        EXPECT_EQ(p.head.ms, 100);
        EXPECT_EQ(p.head.code, NTF_ROUND_INFO);
        // Packet data has no terminator, so the string is built with an explicit length.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data), 2), "ab");
        ASSERT_TRUE(back->GetSnapshot(p));
        EXPECT_EQ(p.head.code, 555);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data), 4), "snap");
        // After loading, the buffer holds the header followed by the inflated body, and bodySize
        // counts the body alone.
        EXPECT_EQ(back->GetHeader().bodySize,
                  back->GetBuffer().GetSize() - int(back->HeaderSize()));
    }
}

// Reads the records straight from the buffer before anything is saved or compressed. The third
// seat is checked because a wrong record size would shift it by twice the error.
TEST_F(ReplayRecordingTest, PlayerRecordsCarryTheSeats) {
    ReplayRecordingV1 v1;
    v1.BeginRecord();
    v1.RecordTable();
    DataBuffer& b1 = v1.GetBuffer();
    // Two player records are skipped: 108 + 216 + 384 = 708.
    const uint8_t* seat2 = b1.GetAt(108 + 216 + 2 * 192);
    EXPECT_EQ(plat::GetLeI32(seat2), 1002);
    EXPECT_EQ(plat::GetLeI32(seat2 + 12), 2);  // chair
    EXPECT_EQ(plat::FieldText(reinterpret_cast<const char*>(seat2 + 28), 32), "玩家2");
    EXPECT_EQ(plat::GetLeI32(seat2 + 100), 20);        // score
    EXPECT_EQ(plat::GetLeI32(seat2 + 124), 3600);      // play time
    EXPECT_EQ(plat::GetLeI32(b1.GetAt(108 + 4)), 12);  // table no
    EXPECT_EQ(plat::GetLeI32(b1.GetAt(108 + 8)), 3);   // player count

    ReplayRecordingV2 v2;
    v2.BeginRecord();
    v2.RecordTable();
    // The same seat in format 2 is at 172 + 252 + 360 = 784.
    const uint8_t* p2 = v2.GetBuffer().GetAt(172 + 252 + 2 * 180);
    EXPECT_EQ(plat::GetLeI32(p2), 1002);
    EXPECT_EQ(plat::GetLeI32(p2 + 68), 7);   // match grade
    EXPECT_EQ(plat::GetLeI32(p2 + 76), 9);   // match value
    EXPECT_EQ(plat::GetLeI32(p2 + 112), 2);  // disconnects
}

TEST_F(ReplayRecordingTest, NoPacketsSavesCountAndDurationZero) {
    for (const FormatCase& f : kFormats) {
        SCOPED_TRACE(f.name);
        std::unique_ptr<ReplayRecording> rec = f.make();
        rec->BeginRecord();
        rec->RecordTable();
        // These five seconds must not appear in the duration, which is taken from the packets and
        // not from the time of saving.
        m_clock.Advance(5000);
        std::string path, file;
        ASSERT_EQ(rec->SaveFile(path, 1), 1);
        ASSERT_TRUE(ReadWholeFile(path, file));
        EXPECT_EQ(WordAt(file, f.countAt), 0);
        EXPECT_EQ(WordAt(file, f.countAt + 4), 0);
        // -1 marks a recording without a snapshot, since 0 would be a valid-looking offset.
        EXPECT_EQ(WordAt(file, f.snapshotAt), -1);
        // and loads back
        EXPECT_EQ(rec->LoadData(reinterpret_cast<const uint8_t*>(file.data()), file.size()), 1);
    }
}

TEST_F(ReplayRecordingTest, AnotherGameIsRefusedWithItsMessageAndEmptiesTheBuffer) {
    ReplayRecordingV1 rec;
    std::string file = Record(rec);
    // A good load fills the buffer first; without it the empty buffer checked below would prove
    // nothing.
    ASSERT_EQ(rec.LoadData(reinterpret_cast<const uint8_t*>(file.data()), file.size()), 1);
    // The code lies in the uncompressed header, so four bytes can be replaced in place and the
    // body still inflates.
    std::memcpy(&file[6], "xxzz", 4);
    EXPECT_EQ(rec.LoadData(reinterpret_cast<const uint8_t*>(file.data()), file.size()), 0);
    // Unlike the refusals of unsound files, which leave the old recording in place, this one drops
    // it.
    EXPECT_EQ(rec.GetBuffer().GetSize(), 0);
    EXPECT_EQ(m_app->boxes, std::vector<std::string>{"游戏类型不符，请选择本游戏的Replay|10"});
}

TEST_F(ReplayRecordingTest, AnotherVersionWarnsAndLoads) {
    ReplayRecordingV2 rec;
    std::string file = Record(rec);
    // Changes the first of the two version numbers from 4 to 5 and leaves the second, hence "5,4"
    // in the message.
    plat::SetLeI32(reinterpret_cast<uint8_t*>(&file[16]), 5);
    EXPECT_EQ(rec.LoadData(reinterpret_cast<const uint8_t*>(file.data()), file.size()), 1);
    EXPECT_EQ(m_app->boxes, std::vector<std::string>{
                                "%当前游戏版本:4,4，录像版本:5,4,可能出现无法预料的观看错误!|10"});
}

// A file made of the good file's header (changed by headerEdit) and its body (changed by
// bodyEdit), compressed again.
std::string Remade(const std::string& good, size_t headerSize, void (*headerEdit)(std::string&),
                   void (*bodyEdit)(std::string&)) {
    std::string header = good.substr(0, headerSize);
    // The body size is at 64 in format 1 and at 60 in format 2. It is read before headerEdit runs,
    // so an edit that spoils this word cannot disturb the inflating here.
    const int32_t bodySize = WordAt(header, headerSize == 108 ? 64 : 60);
    uint32_t length = uint32_t(bodySize);
    std::unique_ptr<uint8_t[]> inflated =
        ZlibUncompressBlock(length, good.data() + headerSize, uint32_t(good.size() - headerSize));
    std::string body(reinterpret_cast<const char*>(inflated.get()), length);
    // The header is not adjusted to the edited body. A bodyEdit that changes the length therefore
    // needs a headerEdit that writes the new size.
    if (bodyEdit) bodyEdit(body);
    if (headerEdit) headerEdit(header);
    uint32_t packed = 0;
    std::unique_ptr<uint8_t[]> deflated =
        ZlibCompressBlock(packed, body.data(), uint32_t(body.size()));
    return header + std::string(reinterpret_cast<const char*>(deflated.get()), packed);
}

// Overwrites four bytes in place; the string must already reach at + 4.
void SetWord(std::string& bytes, size_t at, int32_t value) {
    plat::SetLeI32(reinterpret_cast<uint8_t*>(&bytes[at]), value);
}

TEST_F(ReplayRecordingTest, UnsoundFilesAreRefusedAndChangeNothing) {
    ReplayRecordingV1 rec;
    const std::string good = Record(rec);
    // The body starts after the 108-byte header, so body offset 792 is the same place as buffer
    // offset 900.
    constexpr size_t kPackets = 216 + 3 * 192;  // body offset of the first packet record
    struct Bad {
        const char* name;
        std::string file;
    };
    // Each case breaks one rule. In the header, 52 is the packet count, 60 the snapshot offset, 64
    // the body size and 72 the recorder's chair; in the body, 8 is the player count and kPackets +
    // 8 the first packet's length. Chair 3 is out of range because three players use 0 to 2. A
    // count of 5 exceeds the four records, snapshot included. The snapshot offset 914 + 4 points
    // into a record, and 108 points at the table record.
    const Bad cases[] = {
        {"truncated header", good.substr(0, 100)},
        {"truncated body", good.substr(0, good.size() - 4)},
        {"body that does not inflate", good.substr(0, 108) + std::string(200, 'z')},
        {"body size above what it inflates to",
         Remade(
             good, 108, [](std::string& h) { SetWord(h, 64, WordAt(h, 64) + 1); }, nullptr)},
        {"body size over 64 MiB",
         Remade(
             good, 108, [](std::string& h) { SetWord(h, 64, 64 * 1024 * 1024 + 1); }, nullptr)},
        {"player count 9", Remade(good, 108, nullptr, [](std::string& b) { SetWord(b, 8, 9); })},
        {"player count 0", Remade(good, 108, nullptr, [](std::string& b) { SetWord(b, 8, 0); })},
        {"recorder's chair beyond the players",
         Remade(
             good, 108, [](std::string& h) { SetWord(h, 72, 3); }, nullptr)},
        {"packet length past the end",
         Remade(good, 108, nullptr, [](std::string& b) { SetWord(b, kPackets + 8, 100000); })},
        {"negative packet length",
         Remade(good, 108, nullptr, [](std::string& b) { SetWord(b, kPackets + 8, -12); })},
        {"more packets than records",
         Remade(
             good, 108, [](std::string& h) { SetWord(h, 52, 5); }, nullptr)},
        {"snapshot offset inside a record",
         Remade(
             good, 108, [](std::string& h) { SetWord(h, 60, WordAt(h, 60) + 4); }, nullptr)},
        {"snapshot offset before the packets",
         Remade(
             good, 108, [](std::string& h) { SetWord(h, 60, 108); }, nullptr)},
    };
    // The good file itself loads when remade unchanged, so each case fails for its own edit.
    const std::string same = Remade(good, 108, nullptr, nullptr);
    ASSERT_EQ(rec.LoadData(reinterpret_cast<const uint8_t*>(same.data()), same.size()), 1);
    // The seat now differs from the file's chair 1 and user 1001, so a refused load that applied
    // them before its last check would be noticed.
    m_app->SetOwnSeat(2, 5);
    // The copy is taken once, and all cases run against the same recorder, so a change made by any
    // of them is caught.
    const std::vector<uint8_t> before(rec.GetBuffer().GetAt(0),
                                      rec.GetBuffer().GetAt(rec.GetBuffer().GetSize()));
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rec.LoadData(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size()), 0);
        const std::vector<uint8_t> after(rec.GetBuffer().GetAt(0),
                                         rec.GetBuffer().GetAt(rec.GetBuffer().GetSize()));
        EXPECT_EQ(after, before);
        EXPECT_EQ(m_app->GetChairNo(), 2);
        EXPECT_EQ(m_app->GetUserID(), 5);
        // These files are refused silently, while a recording of another game shows a message.
        EXPECT_TRUE(m_app->boxes.empty());
    }
}

TEST_F(ReplayRecordingTest, ABodyOfExactlyTheLargestSizeLoads) {
    ReplayRecordingV1 rec;
    const std::string good = Record(rec);
    // The first packet grown to fill the body up to the largest size; no snapshot.
    const std::string largest = Remade(
        good, 108,
        [](std::string& h) {
            // The three header words must agree with the grown body: its new size, a single
            // packet, and no snapshot, because the old offset 914 would now lie inside that
            // packet's data.
            SetWord(h, 64, kReplayMaxBodySize);
            SetWord(h, 52, 1);
            SetWord(h, 60, -1);
        },
        [](std::string& b) {
            constexpr size_t kPackets = 216 + 3 * 192;
            b.resize(size_t(kReplayMaxBodySize));
            // The length is what remains after the 792 bytes before the packet and its 12-byte
            // head, so the record ends exactly at the end of the body. The later records become
            // part of its data.
            SetWord(b, kPackets + 8, int32_t(size_t(kReplayMaxBodySize) - kPackets - 12));
        });
    EXPECT_EQ(rec.LoadData(reinterpret_cast<const uint8_t*>(largest.data()), largest.size()), 1);
}

TEST_F(ReplayRecordingTest, FilePathWritesUserNameAndIconOnceAndStaysInsideTheUserFolder) {
    // The title holds parent folders, a colon and both separators. Cleaned it becomes "xy", which
    // names the folder, the file and the icon.
    m_app->m_commandLine.title = "..\\..\\x:/y";
    ReplayRecordingV1 rec;
    rec.SetIconSource(&m_icon);
    EXPECT_EQ(rec.MakeFilePath(), Root() + "replays\\1001\\xy\\xy_2017年1月5日8时4分9秒.kqrep");
    // The clock has not moved, so the same path comes back: the name is made from title and time
    // alone and gets no counter.
    EXPECT_EQ(rec.MakeFilePath(), Root() + "replays\\1001\\xy\\xy_2017年1月5日8时4分9秒.kqrep");
    EXPECT_EQ(m_icon.saves, 1);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(Root() + "replays\\1001\\user.text", text));
    EXPECT_EQ(text, "玩家1");  // the own user's name, no terminator
    EXPECT_TRUE(FileExists(Root() + "replays\\skins\\ico_xy.pps"));
    EXPECT_TRUE(FileExists(Root() + "replays\\1001\\xy"));

    // In match mode the game's name leads the file name.
    m_app->m_matchMode = 1;
    plat::SetFieldText(m_app->m_matchBlock.title, "周赛");
    EXPECT_EQ(rec.MakeFilePath(), Root() + "replays\\1001\\xy\\周赛_2017年1月5日8时4分9秒.kqrep");

    // A title of dots gets a folder of its own; a name ending in a lead byte keeps its '_'.
    m_app->m_commandLine.title = "...";
    plat::SetFieldText(m_app->m_matchBlock.title, "周\xD6");
    EXPECT_EQ(rec.MakeFilePath(), Root() + "replays\\1001\\_\\周_2017年1月5日8时4分9秒.kqrep");
    EXPECT_TRUE(FileExists(Root() + "replays\\1001\\_"));
}

TEST_F(ReplayRecordingTest, MatchFileGoesToTheUploadHostWhenTheTableAsksForIt) {
    FtpPeer peer("");
    WriteNative("qsjp.ini", "[Replay]\nUploadHost=" + peer.Host() + "\n");
    ReplayRecordingV2 rec;
    std::string path;
    Record(rec);  // the table's replay value is 0: no upload
    m_app->GetPlayerTable().stateHead.matchWords[6] = 1;
    // Another start time gives the second recording its own name, so the peer can be asked about
    // each file separately.
    m_clock.SetLocalTime(2017, 1, 5, 9, 0, 0);
    const std::string uploaded = Record(rec, &path);
    const std::string name = GetFileName(path);
    EXPECT_EQ(name, "斗地主_2017年1月5日9时0分12秒.kqrep");
    std::string stored = peer.Stored(name);
    for (int i = 0; i < 500 && stored == "<none>"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stored = peer.Stored(name);
    }
    EXPECT_EQ(stored, uploaded);
    // Asked only after the second file has been waited for, so that an unwanted first upload would
    // have had time to arrive.
    EXPECT_EQ(peer.Stored("斗地主_2017年1月5日8时4分21秒.kqrep"), "<none>");
}

TEST(ReplaySafeName, RemovesSeparatorsAndDotPairsButKeepsCharacters) {
    struct Case {
        std::string in, out;
    };
    // Bytes are written as escapes where the character boundaries matter. The literal with 0x5C is
    // split in two because a hexadecimal escape takes every hex digit that follows, and the letter
    // b is one. In "a\x81/b" the slash cannot be a trail byte, so both it and the lone lead byte
    // go.
    const Case cases[] = {
        {"斗地主", "斗地主"},
        {"..\\..\\x", "x"},
        {"a/b:c", "abc"},
        {".a.", ".a."},
        // Dots only, or nothing, name no folder of their own.
        {"...", "_"},
        {"....", "_"},
        {".", "_"},
        {"", "_"},
        {"..\\..", "_"},
        // A lead byte without its trail is dropped, a whole character before it kept.
        {"\xB6\xB7\xB5", "\xB6\xB7"},
        {"a\x81/b", "ab"},
        {"a\x81\x7f", "a\x7f"},
        {"\x95\x5C"
         "b",
         "\x95\x5C"
         "b"},  // a trail byte 0x5C is not a separator
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaySafeName(c.in), c.out) << c.in;
}

}  // namespace
