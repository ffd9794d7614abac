// The player table: the hall's enter records built by hand, seat lists, the table state, the
// game result and the per-seat notifications, each with the lookups that read them.
#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/record_io.h"
#include "rules/table_records.h"
#include "tests/framework/app_fixture.h"

namespace {

using plat::AppendRecord;
using plat::SetFieldText;

// The own user's id is the sixth field of the command line in SetUp, so a record with this id is
// the one the enter record loader compares with that line's chair and look-on flag.
constexpr int32_t kOwn = 1001;

// Fields without a parameter stay zero, so a test sets status, flags or a nickname on the result
// before it builds the bytes. The chair is taken as given, which lets tests pass -1 for a watcher
// or 9 for a chair outside the table.
PlayerRecord Player(int32_t id, int32_t chair, const char* name, int32_t lookOn = 0) {
    PlayerRecord p{};
    p.userId = id;
    p.chair = chair;
    p.lookOn = lookOn;
    SetFieldText(p.name, name);
    return p;
}

// Writes four little-endian bytes and grows the body when the word would not fit, with zeros in
// the gap. Words can thus be put in any order, and the highest offset used decides the length: a
// last word at 16 gives 20 bytes, which is why 19 is the short length in the seat value checks.
void PutWord(std::vector<uint8_t>& body, size_t offset, int32_t value) {
    if (body.size() < offset + 4) body.resize(offset + 4);
    plat::SetLeI32(body.data() + offset, value);
}

// An enter record: room and table records, the players, then the level names and match items
// when the room announces them.
struct EnterRecord {
    HallRoomRecord room{};
    std::vector<PlayerRecord> seated;
    std::vector<PlayerRecord> lookOns;
    // Names are joined by '|'. Bytes() pads the text to the fixed area, so a test sets the text
    // alone.
    std::string levelNames;
    // Kept apart from room.matchItemCount and from items.size(), so a test can make the two
    // announced counts disagree with each other or with the items that follow.
    int32_t itemsHeadCount = 0;
    std::vector<MatchItem> items;

    // Lays the parts out in the order the loader reads them. The seated and look-on counts come
    // from the vectors and therefore agree with the records; a test that needs a wrong count or a
    // short record changes the returned bytes.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        AppendRecord(out, room);
        HallTableRecord table{};
        table.tableNo = 12;
        table.seatedCount = int32_t(seated.size());
        table.lookOnCount = int32_t(lookOns.size());
        AppendRecord(out, table);
        for (const PlayerRecord& p : seated) AppendRecord(out, p);
        for (const PlayerRecord& p : lookOns) AppendRecord(out, p);
        // The names area is also written when there are match items but no level names, because
        // the items head comes after it. Without the area the head would sit kLevelNamesSize bytes
        // too early.
        if (room.hasLevelNames || room.matchItemCount > 0) {
            std::string names = levelNames;
            names.resize(kLevelNamesSize, '\0');
            plat::AppendBytes(out, names.data(), names.size());
        }
        if (room.matchItemCount > 0) {
            MatchItemsHead head{};
            head.itemCount = itemsHeadCount;
            head.matchKind = MATCH_KIND_SILVER;
            AppendRecord(out, head);
            for (const MatchItem& item : items) AppendRecord(out, item);
        }
        return out;
    }
};

class PlayerTableTest : public AppFixture {
protected:
    // The command line has to be parsed before any Load, since the loader checks the own record
    // against it. The line gives user 1001, table 12, chair 1 and look-on flag 0.
    void SetUp() override {
        AppFixture::SetUp();
        plat::SetCommandLine("7|host|3|4660|5|1001|12|1|0");
        m_app = std::make_unique<TestGameApp>();
        ASSERT_EQ(m_app->ParseCommandLine(), 1);
        m_enter.room.roomId = 88;
        m_enter.room.roomFlags = ROOM_FLAG_SILVER;
        // The own player sits between two others, and each index in the vector equals the chair.
        // Tests rely on this when they change seated[1] as the own record and seated[0] or
        // seated[2] as another player's.
        m_enter.seated = {Player(2002, 0, "甲"), Player(kOwn, 1, "我"), Player(3003, 2, "丙")};
    }
    // Returns the loader's answer, 1 for a record that was taken and 0 for one that was refused.
    // The loader gets a pointer and a length, so a test shortens the vector to present a cut
    // record.
    int Load(const std::vector<uint8_t>& bytes) {
        return m_app->LoadEnterRecord(bytes.data(), bytes.size());
    }
    std::unique_ptr<TestGameApp> m_app;
    EnterRecord m_enter;
};

// Covers the lookups after one good load, with the answers for what is not there: an unknown id
// gives chair -1 and an empty name, and chair 3 (empty) and chair 8 (past the eight seats) both
// count as not taken.
TEST_F(PlayerTableTest, TheEnterRecordSeatsThePlayersAndFindsTheOwnRecord) {
    m_enter.room.roomOptions = 0x40;
    m_enter.room.extraOptions = 1 << 17;
    m_enter.lookOns = {Player(4004, -1, "看", 1)};
    EXPECT_EQ(Load(m_enter.Bytes()), 1);
    EXPECT_EQ(m_app->GetRoomID(), 88);
    EXPECT_EQ(m_app->IsSilverRoom(), 1);
    EXPECT_EQ(m_app->GetRoomOptions(), 0x40);
    EXPECT_EQ(m_app->IsExtraOptionBit17(), 1);
    EXPECT_EQ(m_app->GetSeatedCount(), 3);
    EXPECT_EQ(m_app->GetLookOnCount(), 1);
    EXPECT_EQ(m_app->GetChairUserID(2), 3003);
    EXPECT_EQ(m_app->GetChairUserName(0), "甲");
    EXPECT_EQ(m_app->GetUserChair(kOwn), 1);
    EXPECT_EQ(m_app->GetUserChair(9), -1);
    EXPECT_EQ(m_app->IsLookOnUser(4004), 1);
    EXPECT_EQ(m_app->IsSeatedUser(4004), 0);
    EXPECT_EQ(m_app->GetUserName(4004), "看");
    EXPECT_EQ(m_app->GetUserName(9), "");
    EXPECT_EQ(m_app->IsChairTaken(3), 0);
    EXPECT_EQ(m_app->IsChairTaken(8), 0);
}

TEST_F(PlayerTableTest, TheOwnRecordMustHaveTheCommandLinesChairAndLookOnFlag) {
    // Chairs 1 and 2 are swapped, so every chair is still used once but the own record says 2
    // where the command line says 1.
    m_enter.seated[1].chair = 2;
    m_enter.seated[2].chair = 1;
    EXPECT_EQ(Load(m_enter.Bytes()), 0);
    m_enter.seated[1].chair = 1;
    m_enter.seated[2].chair = 2;
    // Now the chair agrees and the look-on flag differs, 1 against the command line's 0. Either
    // difference alone is enough to refuse the record.
    m_enter.seated[1].lookOn = 1;
    EXPECT_EQ(Load(m_enter.Bytes()), 0);
    m_enter.seated[1].lookOn = 0;
    EXPECT_EQ(Load(m_enter.Bytes()), 1);
}

// Two records carry the hidden status, one of them the own. With option 6 alone the other player
// is skipped and two seats remain; with no option, or with option 1 added, all three are seated.
TEST_F(PlayerTableTest, Status12IsSkippedOnlyWithOption6AndNot1) {
    m_enter.seated[0].status = PLAYER_STATUS_HIDDEN;
    m_enter.seated[1].status = PLAYER_STATUS_HIDDEN;  // the own chair is always taken
    const struct {
        int32_t options;
        int32_t seated;
    } cases[] = {{0, 3}, {ROOM_OPT_BIT6, 2}, {ROOM_OPT_BIT6 | ROOM_OPT_BIT1, 3}};
    for (const auto& c : cases) {
        m_enter.room.roomOptions = c.options;
        EXPECT_EQ(Load(m_enter.Bytes()), 1);
        EXPECT_EQ(m_app->GetSeatedCount(), c.seated) << c.options;
        // Chair 0 is the seat that comes and goes, so it must be taken exactly when the count is
        // 3. This also shows that the own record was not the one skipped.
        EXPECT_EQ(m_app->IsChairTaken(0), c.seated == 3);
    }
}

// A bad chair or too many watchers does not refuse the record, the surplus is left out. The
// watchers are 10000 to 10064, 65 in all, so 10063 is the 64th and last one kept and 10064 is
// dropped.
TEST_F(PlayerTableTest, ChairsOutsideTheTableAndWatchersPast64AreDropped) {
    m_enter.seated.push_back(Player(5005, 9, "九"));
    for (int i = 0; i < 65; ++i) m_enter.lookOns.push_back(Player(10000 + i, -1, "w", 1));
    EXPECT_EQ(Load(m_enter.Bytes()), 1);
    EXPECT_EQ(m_app->GetSeatedCount(), 3);
    EXPECT_EQ(m_app->FindPlayer(5005), nullptr);
    EXPECT_EQ(m_app->GetLookOnCount(), 64);
    EXPECT_EQ(m_app->IsLookOnUser(10063), 1);
    EXPECT_EQ(m_app->IsLookOnUser(10064), 0);
}

// The text splits into 甲, 乙, an empty name and 丙. Reading stops at the empty one, so index 3 gives
// an empty name although 丙 stands there in the text.
TEST_F(PlayerTableTest, LevelNamesEndAtTheFirstEmptyName) {
    m_enter.room.hasLevelNames = 1;
    m_enter.levelNames = "甲|乙||丙";
    EXPECT_EQ(Load(m_enter.Bytes()), 1);
    EXPECT_EQ(m_app->GetLevelName(0), "甲");
    EXPECT_EQ(m_app->GetLevelName(1), "乙");
    EXPECT_EQ(m_app->GetLevelName(2), "");
    EXPECT_EQ(m_app->GetLevelName(3), "");
}

TEST_F(PlayerTableTest, MatchItemsAreTakenOnlyWhenTheCountsAgreeAndAtMost31) {
    MatchItem item{};
    item.itemId = 41;
    m_enter.room.matchItemCount = 2;
    m_enter.items = {item, item};
    m_enter.itemsHeadCount = 2;
    EXPECT_EQ(Load(m_enter.Bytes()), 1);
    EXPECT_EQ(m_app->GetMatchItems().size(), 2u);
    EXPECT_EQ(m_app->GetMatchKind(), MATCH_KIND_SILVER);
    EXPECT_EQ(m_app->GetMatchItems()[1].itemId, 41);

    // The room record still says 2 while the items head says 3. The record is accepted without its
    // items, and the two items of the earlier load are gone too.
    m_enter.itemsHeadCount = 3;
    EXPECT_EQ(Load(m_enter.Bytes()), 1);
    EXPECT_TRUE(m_app->GetMatchItems().empty());

    // Both counts agree and all 32 items are present, yet none is taken: a count above 31 drops
    // the whole list instead of cutting it to 31.
    m_enter.room.matchItemCount = 32;
    m_enter.itemsHeadCount = 32;
    m_enter.items.assign(32, item);
    EXPECT_EQ(Load(m_enter.Bytes()), 1);
    EXPECT_TRUE(m_app->GetMatchItems().empty());
}

// Loads a good record, then offers a different room cut short at three places, and checks that the
// first room is still in force. The loader must therefore check the whole length before it writes
// anything to the table.
TEST_F(PlayerTableTest, ARecordShortOfWhatItAnnouncesIsRefusedAndChangesNothing) {
    m_enter.lookOns = {Player(4004, -1, "看", 1)};
    ASSERT_EQ(Load(m_enter.Bytes()), 1);

    EnterRecord other;
    other.room.roomId = 99;
    // The own player keeps chair 1 and look-on flag 0 here, so these records pass the check
    // against the command line and the length is what refuses them.
    other.seated = {Player(kOwn, 1, "新"), Player(6006, 0, "x")};
    std::vector<uint8_t> bytes = other.Bytes();
    bytes.pop_back();  // one byte short of the last record
    EXPECT_EQ(Load(bytes), 0);
    // The names area is now the last part, so the missing byte falls inside it. In the next step
    // the last part is a match item, and the cut moves there.
    other.room.hasLevelNames = 1;
    bytes = other.Bytes();
    bytes.resize(bytes.size() - 1);
    EXPECT_EQ(Load(bytes), 0);
    other.room.matchItemCount = 1;
    other.itemsHeadCount = 1;
    other.items.resize(1);
    bytes = other.Bytes();
    bytes.resize(bytes.size() - 1);
    EXPECT_EQ(Load(bytes), 0);
    PutWord(bytes, HallRoomRecord::kSize + 12, -1);  // a negative look-on count
    EXPECT_EQ(Load(bytes), 0);

    // These are the first record's values. The other record would have given room 99, the name 新
    // on chair 1, user 6006 on chair 0 and no watchers.
    EXPECT_EQ(m_app->GetRoomID(), 88);
    EXPECT_EQ(m_app->GetChairUserName(1), "我");
    EXPECT_EQ(m_app->GetChairUserID(0), 2002);
    EXPECT_EQ(m_app->GetLookOnCount(), 1);
}

// A display name is the name followed by the nickname in brackets, or the bare name when there is
// no nickname. A user who is both seated and in the look-on list counts as seated, not as a
// watcher.
TEST_F(PlayerTableTest, DisplayNamesAndStaleWatchers) {
    SetFieldText(m_enter.seated[0].nickname, "乙");
    m_enter.seated[0].userFlags = USER_FLAG_MEMBER;
    m_enter.seated[2].userFlags = USER_FLAG_PRIVILEGED;
    // 3003 also has an old look-on entry, whose flags decide whether he is privileged.
    m_enter.lookOns = {Player(3003, -1, "丙", 1)};
    ASSERT_EQ(Load(m_enter.Bytes()), 1);
    EXPECT_EQ(m_app->GetChairDisplayName(0), "甲[乙]");
    EXPECT_EQ(m_app->GetChairDisplayName(2), "丙");
    EXPECT_EQ(m_app->GetUserDisplayName(2002), "甲[乙]");
    EXPECT_EQ(m_app->GetUserDisplayName(77), "");
    EXPECT_EQ(m_app->IsLookOnUser(3003), 0);
    EXPECT_EQ(m_app->IsSeatedUser(3003), 1);
    // The seat of 3003 has the privileged flag, but his look-on entry has no flags and is the one
    // consulted, so the answer is 0.
    EXPECT_EQ(m_app->IsPrivilegedUser(3003), 0);
    EXPECT_EQ(m_app->IsMemberUser(2002), 1);
    EXPECT_EQ(m_app->IsMemberUser(77), 0);
}

// The match record has a fixed size: a room area, one table record, one player and the match
// block. The player record says chair 3 and the command line says 1, yet the loader puts him on
// chair 0 and makes that the own chair.
TEST_F(PlayerTableTest, TheMatchEnterRecordSeatsTheOwnPlayerOnChairZero) {
    std::vector<uint8_t> bytes;
    HallRoomRecord room{};
    room.roomId = 5;
    room.roomOptions = ROOM_OPT_BIT7;
    AppendRecord(bytes, room);
    // Pads the room record to the fixed room area, because the table record is read from that
    // offset and not from the end of the room record.
    bytes.resize(kMatchRoomAreaSize);
    AppendRecord(bytes, HallTableRecord{});
    AppendRecord(bytes, Player(kOwn, 3, "我"));
    MatchBlock block{};
    SetFieldText(block.title, "周末赛");
    SetFieldText(block.awardUrl, "http://award");
    AppendRecord(bytes, block);
    // Guards the layout built above: if a record changed size, the test would stop here instead of
    // failing in the loader for an unclear reason.
    ASSERT_EQ(bytes.size(), kMatchEnterRecordSize);
    EXPECT_EQ(m_app->LoadMatchEnterRecord(bytes.data(), bytes.size() - 1), 0);
    ASSERT_EQ(m_app->LoadMatchEnterRecord(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(m_app->GetChairNo(), 0);
    EXPECT_EQ(m_app->GetRoomID(), 5);
    EXPECT_EQ(m_app->IsRoomOptionBit7(), 1);
    EXPECT_EQ(m_app->GetChairUserID(0), kOwn);
    EXPECT_EQ(plat::FieldText(m_app->GetMatchBlock().title), "周末赛");
}

// ---- Seat lists and the table state ----

std::vector<uint8_t> SeatList(size_t entriesAt, int32_t count, int entries, int32_t firstChair,
                              int32_t idBase = 500) {
    // The count written and the number of entries appended are separate arguments, so a list can
    // announce more than it holds. Ids and chairs rise together: with idBase 500 and firstChair 0,
    // chair 1 holds user 501.
    std::vector<uint8_t> body(entriesAt, 0);
    PutWord(body, 8, count);
    for (int i = 0; i < entries; ++i) {
        SeatEntry e{};
        e.brief.userId = idBase + i;
        e.brief.chair = firstChair + i;
        e.brief.levelId = 1;
        // 125 seconds become 2 in the seat's experience field, whole minutes with the rest
        // dropped.
        e.brief.playSeconds = 125;
        SetFieldText(e.brief.name, "座");
        AppendRecord(body, e);
    }
    return body;
}

TEST_F(PlayerTableTest, SeatListsTakeOnlyTheEntriesTheBodyHoldsAndAtMostEight) {
    m_enter.room.hasLevelNames = 1;
    m_enter.levelNames = "新手|高手";
    ASSERT_EQ(Load(m_enter.Bytes()), 1);
    // 211028: table number at 4, count at 8, the user ids from 12, entries from 64.
    std::vector<uint8_t> body = SeatList(64, 5, 2, 0);
    PutWord(body, 4, 33);
    // The own id goes into the third place of the id list, byte 20, and so the own chair becomes
    // 2. That chair has no entry in this body, which is why it is the own chair and still not
    // taken.
    PutWord(body, 12 + 4 * 2, kOwn);
    ASSERT_EQ(m_app->LoadSeatsFromTable(body.data(), body.size()), 1);
    EXPECT_EQ(m_app->GetChairNo(), 2);
    EXPECT_EQ(m_app->GetTableNo(), 33);
    // The list announces 5 entries and holds 2, so two seats are filled and the rest is not read.
    EXPECT_EQ(m_app->GetSeatedCount(), 2);
    EXPECT_EQ(m_app->GetChairUserID(1), 501);
    EXPECT_EQ(m_app->IsChairTaken(2), 0);
    const PlayerRecord* seat = m_app->GetSeat(1);
    // The entry has level id 1, which picks the second of the room's level names loaded above.
    EXPECT_EQ(plat::FieldText(seat->levelName), "高手");
    EXPECT_EQ(seat->experience, 2);
    EXPECT_EQ(m_app->LoadSeatsFromTable(body.data(), 63), 0);

    // 211700: table number at 8, chair at 12, count at 16, entries from 68, each to its chair.
    body = SeatList(68, 9, 10, 0);
    // SeatList wrote its count at 8, which is the table number in this layout, so the word is
    // replaced here and the count goes to 16.
    PutWord(body, 8, 34);
    PutWord(body, 12, 4);
    PutWord(body, 16, 9);
    ASSERT_EQ(m_app->LoadSeatsFromList(body.data(), body.size()), 1);
    // Nine entries are announced and ten are present, for chairs 0 to 9. Eight are seated, and
    // chair 7 holds the last of them, 500 + 7.
    EXPECT_EQ(m_app->GetSeatedCount(), 8);
    EXPECT_EQ(m_app->GetChairNo(), 4);
    EXPECT_EQ(m_app->GetChairUserID(7), 507);

    // 210210: count at 8, entries from 60; the own chair keeps its record.
    m_app->m_chairNo = 1;
    // The ids start at 600, so each seat shows whether it was replaced by this list or still holds
    // the 500 series of the one before. One byte is cut from the third entry, which then does not
    // count as present.
    body = SeatList(60, 3, 3, 0, 600);
    ASSERT_EQ(m_app->UpdateSeatsFromTable(body.data(), body.size() - 1), 1);
    EXPECT_EQ(m_app->GetChairUserID(0), 600);
    EXPECT_EQ(m_app->GetChairUserID(1), 501) << "the own chair keeps its record";
    EXPECT_EQ(m_app->GetChairUserID(2), 502) << "past the data: not taken";
    EXPECT_EQ(m_app->UpdateSeatsFromTable(body.data(), 59), 0);
}

TEST_F(PlayerTableTest, TheTableStateSeatsItsRecordsUpToTheBytesPresent) {
    TableStateHead head{};
    head.roomId = 70;
    head.tableState = 3;
    head.tableNo = 15;
    // Announces far more players than the body holds and than there are chairs. The number of
    // whole records in the body sets the limit.
    head.playerCount = 12;
    head.matchWords[6] = 9;
    std::vector<uint8_t> body = plat::RecordBytes(head);
    for (int i = 0; i < 3; ++i) {
        TablePlayerRecord p{};
        // The own id is in the second record, and the own chair must follow from that position.
        // The records themselves are given no chair or table number, so the checks on seat->chair
        // and seat->tableNo show that these come from the index and from the head.
        p.userId = i == 1 ? kOwn : 700 + i;
        p.silver = 1000 * i;
        p.score = 55;
        p.playSeconds = 60;
        p.hasMatchGrade = i == 2;
        p.matchGrade = 4;
        SetFieldText(p.name, "桌");
        AppendRecord(body, p);
    }
    EXPECT_EQ(m_app->OnTableState(body.data(), TableStateHead::kSize - 1), 0);
    ASSERT_EQ(m_app->OnTableState(body.data(), body.size() - 1), 1);  // the third is cut
    EXPECT_EQ(m_app->GetRoomID(), 70);
    EXPECT_EQ(m_app->GetTableNo(), 15);
    EXPECT_EQ(m_app->GetTableInfoWord(), 3);
    EXPECT_EQ(m_app->GetSeatedCount(), 2);
    EXPECT_EQ(m_app->GetChairNo(), 1);
    EXPECT_EQ(m_app->GetReplayValue(), 9);
    EXPECT_EQ(m_app->IsChairTaken(2), 0);
    const PlayerRecord* seat = m_app->GetSeat(1);
    EXPECT_EQ(seat->silver, 1000);
    EXPECT_EQ(seat->tableNo, 15);
    EXPECT_EQ(seat->chair, 1);
    EXPECT_EQ(seat->score, 0) << "the table record's score is not copied";
    EXPECT_NE(m_app->FindTablePlayer(kOwn), nullptr);

    // Now the third record is whole, and it has a grade and the flag for it. The grade still reads
    // as -1 because this application is not in match mode.
    ASSERT_EQ(m_app->OnTableState(body.data(), body.size()), 1);
    EXPECT_EQ(m_app->GetMatchGrade(2), -1) << "outside match mode";
}

TEST_F(PlayerTableTest, MatchGradesShowOnlyInMatchModeAndWhenPresent) {
    // The file is written before this application is built. The fixture's m_app already exists
    // without the setting, so the test uses its own.
    WriteNative("qsjp.ini", "[Test]\nIsMatch=1\n");
    TestGameApp app;
    TableStateHead head{};
    head.playerCount = 2;
    std::vector<uint8_t> body = plat::RecordBytes(head);
    TablePlayerRecord graded{};
    graded.userId = 1;
    graded.hasMatchGrade = 1;
    graded.matchGrade = 4;
    // The copy keeps grade 4 and clears the flag alone, so the -1 expected for it shows that the
    // flag decides and not the value.
    TablePlayerRecord plain = graded;
    plain.userId = 2;
    plain.hasMatchGrade = 0;
    AppendRecord(body, graded);
    AppendRecord(body, plain);
    ASSERT_EQ(app.OnTableState(body.data(), body.size()), 1);
    EXPECT_EQ(app.GetMatchScreen().round, 0);
    plat::SetLeI32(body.data() + 116, 2);  // the elimination round
    ASSERT_EQ(app.OnTableState(body.data(), body.size()), 1);
    EXPECT_EQ(app.GetMatchScreen().round, 2);
    EXPECT_EQ(app.GetMatchGrade(0), 4);
    EXPECT_EQ(app.GetMatchGrade(1), -1);
    EXPECT_EQ(app.GetMatchGrade(8), -1);
}

// ---- Results and seat notifications ----

struct ResultCase {
    // One row is one result applied to the own chair: the inputs first, then the values wanted
    // afterwards. In match mode the wins, losses and draws are not compared.
    const char* name;
    bool matchMode;
    int32_t roomFlags;
    int32_t scoreChange, silverChange, mask;
    int32_t wantScore, wantSilver, wantWins, wantLosses, wantDraws;
};

TEST_F(PlayerTableTest, GameResults) {
    // The new values are the result's own before-values plus the changes, 20 - 5 = 15 and 1000 +
    // 100 = 1100. The sign that decides win or loss comes from silver in a silver room and from
    // score elsewhere, so the same numbers are a win in the first row and a loss in the second.
    const ResultCase cases[] = {
        {"silver room win", false, ROOM_FLAG_SILVER, -5, 100, 0, 15, 1100, 1, 0, 0},
        {"score room loss", false, 0, -5, 100, 0, 15, 1100, 0, 1, 0},
        {"score room draw", false, 0, 0, -3, 0, 20, 997, 0, 0, 1},
        {"left out by the mask", false, 0, 7, 7, 1 << 1, 0, 0, 0, 0, 0},
        {"match mode: base silver plus change", true, 0, 4, 50, 0, 24, 1050, 0, 0, 0},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteNative("qsjp.ini", c.matchMode ? "[Test]\nIsMatch=1\n" : "");
        TestGameApp app;
        app.ParseCommandLine();
        m_enter.room.roomFlags = c.roomFlags;
        const std::vector<uint8_t> enter = m_enter.Bytes();
        ASSERT_EQ(app.LoadEnterRecord(enter.data(), enter.size()), 1);
        GameResultRecord r{};
        r.chairCount = 3;
        for (int i = 0; i < 3; ++i) {
            // The seats start at zero after the load, so a final score of 15 can come about only
            // if these before-values are used and not what the seat held.
            r.scoreBefore[i] = 20;
            r.depositBefore[i] = 1000;
            r.levelAfter[i] = 2;
            SetFieldText(r.levelTitle[i], "级");
        }
        r.scoreDelta[1] = c.scoreChange;
        r.depositDelta[1] = c.silverChange;
        // Bit n leaves out chair n. The masked row sets bit 1, and the seat keeps its zeros, its
        // empty level name and a round count of 0.
        r.absentMask = c.mask;
        std::vector<uint8_t> body = plat::RecordBytes(r);
        // The message is longer than the record that is read from it. It is accepted, and the
        // stored last result keeps all 704 bytes.
        body.resize(704);
        EXPECT_EQ(app.ApplyGameResult(body.data(), GameResultRecord::kSize - 1), 0);
        ASSERT_EQ(app.ApplyGameResult(body.data(), body.size()), 1);
        EXPECT_EQ(app.GetLastGameResult().size(), 704u);
        // In match mode the result goes to the table players, so the seat checks below do not
        // apply and the loop moves on.
        if (c.matchMode) {
            EXPECT_EQ(app.GetPlayerTable().tablePlayers[1].score, c.wantScore);
            EXPECT_EQ(app.GetPlayerTable().tablePlayers[1].silver, c.wantSilver);
            continue;
        }
        const PlayerRecord* seat = app.GetSeat(1);
        EXPECT_EQ(seat->score, c.wantScore);
        EXPECT_EQ(seat->silver, c.wantSilver);
        EXPECT_EQ(seat->wins, c.wantWins);
        EXPECT_EQ(seat->losses, c.wantLosses);
        EXPECT_EQ(seat->draws, c.wantDraws);
        EXPECT_EQ(seat->rounds, c.mask ? 0 : 1);
        EXPECT_EQ(plat::FieldText(seat->levelName), c.mask ? "" : "级");
        // The round display lists the change of each of the three chairs, silver in a silver room
        // and score elsewhere. The masked row still expects its 7 here: the mask holds back the
        // seat's values, not the displayed change.
        const std::string round = c.roomFlags ? "score 0 " + std::to_string(c.silverChange) + " 0"
                                              : "score 0 " + std::to_string(c.scoreChange) + " 0";
        EXPECT_EQ(app.calls,
                  (std::vector<std::string>{round, "advert", "userlist", "permits", "detail 0"}));
    }
}

TEST_F(PlayerTableTest, SeatNotificationsChangeOnlyASeatThatHoldsTheUser) {
    ASSERT_EQ(Load(m_enter.Bytes()), 1);
    std::vector<uint8_t> body;
    // 211600: chair 4, flag 8, value 16.
    PutWord(body, 4, 2), PutWord(body, 8, 1), PutWord(body, 16, 321);
    // The two seat value messages share one layout. The first sets the silver of the seat and the
    // second its score. A flag of -1 makes the second refuse the message, while 0 is accepted.
    EXPECT_EQ(m_app->OnSeatValue1(body.data(), body.size()), 1);
    EXPECT_EQ(m_app->GetSeat(2)->silver, 321);
    PutWord(body, 8, -1);
    EXPECT_EQ(m_app->OnSeatValue2(body.data(), body.size()), 0);
    PutWord(body, 8, 0);
    EXPECT_EQ(m_app->OnSeatValue2(body.data(), body.size()), 1);
    EXPECT_EQ(m_app->GetSeat(2)->score, 321);
    EXPECT_EQ(m_app->OnSeatValue2(body.data(), 19), 0);

    // 211930: user 0, kind 4, what 8, game id 12, value 24, chair 112.
    body.assign(116, 0);
    PutWord(body, 0, 3003), PutWord(body, 4, 2), PutWord(body, 8, 1), PutWord(body, 12, 7);
    PutWord(body, 24, 999), PutWord(body, 112, 2);
    m_app->calls.clear();
    EXPECT_EQ(m_app->OnSilverScoreChanged(body.data(), body.size()), 1);
    EXPECT_EQ(m_app->GetSeat(2)->score, 999);
    // An accepted change refreshes the user list first and then passes the message to the scene,
    // 116 being its length.
    EXPECT_EQ(m_app->calls, (std::vector<std::string>{"userlist", "scene cmd 104 116"}));
    PutWord(body, 112, 0);  // chair 0 holds another user
    EXPECT_EQ(m_app->OnSilverScoreChanged(body.data(), body.size()), 0);
    EXPECT_EQ(m_app->OnSilverScoreChanged2(body.data(), body.size()), 0) << "short of 156 bytes";
    // The second form reads its chair from 152, so the body grows to 156 bytes. The word at 112
    // still names chair 0, which holds another user, and must not matter here.
    PutWord(body, 152, 2);
    m_app->calls.clear();
    EXPECT_EQ(m_app->OnSilverScoreChanged2(body.data(), body.size()), 1);
    EXPECT_EQ(m_app->calls, (std::vector<std::string>{"userlist", "hook 156"}));

    // 211440: user 0, chair 4, value 8.
    body.assign(12, 0);
    PutWord(body, 0, 3003), PutWord(body, 4, 2), PutWord(body, 8, 1);
    m_app->calls.clear();
    EXPECT_EQ(m_app->SetMemberFlag(body.data(), body.size()), 1);
    EXPECT_EQ(m_app->IsMemberUser(3003), 1);
    // The flag is already set, so the repeat returns 0 and causes no refresh. That is why the log
    // holds a single entry after two calls.
    EXPECT_EQ(m_app->SetMemberFlag(body.data(), body.size()), 0);
    EXPECT_EQ(m_app->calls, (std::vector<std::string>{"userlist"}));
    PutWord(body, 8, 0);
    EXPECT_EQ(m_app->SetMemberFlag(body.data(), body.size()), 1);
    EXPECT_EQ(m_app->IsMemberUser(3003), 0);
}

TEST_F(PlayerTableTest, CharacterChanges) {
    m_enter.lookOns = {Player(4004, -1, "看", 1)};
    ASSERT_EQ(Load(m_enter.Bytes()), 1);
    // Builds the 12-byte message of user, chair and character and returns the handler's answer: 1
    // when a seat changed, 0 when it was refused or was already so.
    auto status = [&](int32_t user, int32_t chair, int32_t character) {
        std::vector<uint8_t> body;
        PutWord(body, 0, user), PutWord(body, 4, chair), PutWord(body, 8, character);
        return m_app->OnPlayerStatus(body.data(), body.size());
    };
    EXPECT_EQ(status(3003, 2, 5), 1);
    EXPECT_EQ(m_app->GetSeat(2)->characterId, 5);
    EXPECT_EQ(status(3003, 2, 5), 0) << "unchanged";
    EXPECT_EQ(status(3003, 1, 6), 0) << "another chair";
    EXPECT_EQ(status(3003, 2, -1), 0);
    EXPECT_EQ(status(3003, 8, 6), 0);
    EXPECT_EQ(status(4004, -1, 6), 0) << "chair outside the table";
    m_app->calls.clear();
    EXPECT_EQ(status(2002, 0, 9), 1);
    EXPECT_EQ(m_app->calls, (std::vector<std::string>{"userlist", "detail 2002"}));

    // The option arrives with the room record, so the record is loaded again. This also resets the
    // characters, which makes 7 a real change for both users.
    m_enter.room.roomOptions = ROOM_OPT_HIDE_PLAYERS;
    ASSERT_EQ(Load(m_enter.Bytes()), 1);
    EXPECT_EQ(status(3003, 2, 7), 0) << "players do not see other players";
    EXPECT_EQ(status(kOwn, 1, 7), 1);
}

TEST_F(PlayerTableTest, SeatNamesValuesAndRoomValues) {
    ASSERT_EQ(Load(m_enter.Bytes()), 1);
    // Three seats of 52 bytes each. The second name is 40 characters long and comes out as 31, the
    // limit of the name field; the first is all zeros and empties the name that chair 0 had.
    std::vector<uint8_t> names(3 * 52, 0);
    const std::string longName(40, 'n');
    std::copy(longName.begin(), longName.end(), names.begin() + 52);
    EXPECT_EQ(m_app->SetSeatNames(names.data(), names.size() - 1), 0);
    ASSERT_EQ(m_app->SetSeatNames(names.data(), names.size()), 1);
    EXPECT_EQ(m_app->GetChairUserName(1), std::string(31, 'n'));
    EXPECT_EQ(m_app->GetChairUserName(0), "");

    // 211510: chair 4, base score 24, base silver 28, changes 32 and 36, level 44 and 48.
    std::vector<uint8_t> body(64, 0);
    PutWord(body, 4, 2), PutWord(body, 24, 10), PutWord(body, 28, 500), PutWord(body, 32, -3);
    PutWord(body, 36, -40), PutWord(body, 44, 6);
    // The four bytes are the whole title, and the zero bytes after it in the body end the text.
    std::memcpy(body.data() + 48, "将军", 4);
    ASSERT_EQ(m_app->OnPlayerValues(body.data(), body.size()), 1);
    const PlayerRecord* seat = m_app->GetSeat(2);
    // The base values plus the changes, 10 - 3 and 500 - 40, as with a game result. The negative
    // change also counts as one loss.
    EXPECT_EQ(seat->score, 7);
    EXPECT_EQ(seat->silver, 460);
    EXPECT_EQ(seat->losses, 1);
    EXPECT_EQ(plat::FieldText(seat->levelName), "将军");
    EXPECT_EQ(m_app->OnPlayerValues(body.data(), 63), 0);

    body.assign(68, 0);
    // Room, table, seated count and room flags go in at 0, 4, 8 and 16. The room options are the
    // last word, at 64, so 67 bytes are one short of a whole message.
    PutWord(body, 0, 8), PutWord(body, 4, 9), PutWord(body, 8, 2), PutWord(body, 16, 4);
    PutWord(body, 64, ROOM_OPT_HIDE_PLAYERS);
    EXPECT_EQ(m_app->OnRoomValues(body.data(), 67), 0);
    ASSERT_EQ(m_app->OnRoomValues(body.data(), body.size()), 1);
    EXPECT_EQ(m_app->GetRoomID(), 8);
    EXPECT_EQ(m_app->GetTableNo(), 9);
    EXPECT_EQ(m_app->GetSeatedCount(), 2);
    EXPECT_EQ(m_app->IsSilverRoom(), 1);
    EXPECT_EQ(m_app->IsPlayerListHidden(), 1);
}

TEST_F(PlayerTableTest, MatchWaitingAndStates) {
    // Starts without a chair, so the chair 0 found later must come from the waiting answer. The
    // same is done again before state 12.
    m_app->m_chairNo = -1;
    std::vector<uint8_t> body(328, 0);
    PutWord(body, 0, kOwn);
    PutWord(body, 192, 800);  // silver
    PutWord(body, 296, 41);   // the match value
    // The match's values: 90 s to the start, a fee of 200 silver, 30 points to the next level.
    PutWord(body, 260, 90), PutWord(body, 264, 200), PutWord(body, 268, 1);
    PutWord(body, 272, 30);
    EXPECT_EQ(m_app->OnMatchWaiting(body.data(), 327), 0);
    EXPECT_EQ(m_app->GetMatchScreen().secondsToStart, 0) << "a cut answer changes nothing";
    ASSERT_EQ(m_app->OnMatchWaiting(body.data(), body.size()), 1);
    // A reference to the live values, taken once. The later checks through it see what the
    // following answers write.
    const MatchScreenValues& screen = m_app->GetMatchScreen();
    EXPECT_EQ(screen.secondsToStart, 90);
    EXPECT_EQ(screen.fee, 200);
    EXPECT_EQ(screen.feeKind, 1);
    EXPECT_EQ(screen.pointsNeeded, 30);
    // The withdrawn and not-signed-up answers carry the values alone; a short one is ignored.
    std::vector<uint8_t> values(68, 0);
    // The same 68-byte block ends the waiting answer, from 260 to 328, so the fee at 264 there is
    // at 4 here and its kind at 8. The answer replaces the block as a whole, so the seconds not
    // set here go back to 0.
    PutWord(values, 4, 5), PutWord(values, 8, 2);
    m_app->OnSelfCancel(values.data(), 67);
    EXPECT_EQ(screen.fee, 200);
    m_app->OnNoSignUp(values.data(), values.size());
    EXPECT_EQ(screen.fee, 5);
    EXPECT_EQ(screen.feeKind, 2);
    EXPECT_EQ(screen.secondsToStart, 0);
    EXPECT_EQ(m_app->GetChairNo(), 0);
    EXPECT_EQ(m_app->GetMatchValue(), 41);
    EXPECT_EQ(m_app->GetPlayerTable().tablePlayers[0].matchValue, 41);
    EXPECT_EQ(m_app->GetMatchWaitingData().size(), 68u);
    EXPECT_EQ(m_app->GetSeat(0)->silver, 800);
    m_app->m_chairNo = -1;
    m_app->OnMatchState12();
    EXPECT_EQ(m_app->GetChairNo(), 0);
    EXPECT_EQ(m_app->IsPlaying(), 1);
    m_app->OnMatchState11();
    EXPECT_EQ(m_app->calls,
              (std::vector<std::string>{"scene waiting", "scene state 12", "scene state 11"}));
}

TEST_F(PlayerTableTest, BriefsAndSnapshotsConvert) {
    PlayerRecord record = Player(kOwn, 2, "我");
    record.silver = 77;
    // A brief carries seconds and the player record gets whole minutes, so 600 comes back as an
    // experience of 10.
    record.playSeconds = 600;
    record.levelId = 1;
    PlayerBrief brief{};
    m_app->PlayerRecordToBrief(brief, record);
    EXPECT_EQ(brief.chair, 2);
    EXPECT_EQ(brief.silver, 77);
    PlayerRecord back{};
    m_app->BriefToPlayerRecord(back, brief);
    EXPECT_EQ(back.experience, 10);
    EXPECT_EQ(plat::FieldText(back.name), "我");

    PlayerSnapshot snap{};
    snap.userId = 9;
    snap.chair = 1;
    snap.score = -4;
    SetFieldText(snap.levelName, "级");
    const std::vector<uint8_t> bytes = plat::RecordBytes(snap);
    PlayerRecord loaded{};
    EXPECT_EQ(m_app->LoadPlayerRecord(loaded, bytes.data(), 127), 0);
    ASSERT_EQ(m_app->LoadPlayerRecord(loaded, bytes.data(), bytes.size()), 1);
    EXPECT_EQ(loaded.score, -4);
    EXPECT_EQ(plat::FieldText(loaded.levelName), "级");
}

}  // namespace
