// The records of a replay file (".kqrep"). Both formats keep a clear header and a zlib body of
// a table record, one player record per chair and packet records, each a 12-byte head and the
// packet's bytes. Format 1 serves ordinary tables, format 2 match tables; all integers are
// 32-bit little-endian and texts GBK, zero-terminated inside their fields.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/player_records.h"
#include "platform/record_io.h"

struct ReplayFileHeader {
    static constexpr size_t kSize = 108;
    uint8_t magic[6];  // "KqRep" and its zero
    char gameCode[10];
    int32_t gameId;
    int32_t versionMajor;
    int32_t versionMinor;
    uint8_t reserved28[24];
    int32_t packetCount;
    int32_t duration;        // ms of the last recorded packet
    int32_t snapshotOffset;  // buffer offset of the snapshot record, -1 when none
    int32_t bodySize;        // uncompressed
    int32_t userId;
    int32_t chair;
    int32_t startDate;  // yyyymmdd
    int32_t startTime;  // hhmmss
    int32_t endDate;
    int32_t endTime;
    uint8_t reserved92[16];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.magic), v(r.gameCode), v(r.gameId), v(r.versionMajor), v(r.versionMinor);
        v(r.reserved28), v(r.packetCount), v(r.duration), v(r.snapshotOffset), v(r.bodySize);
        v(r.userId), v(r.chair), v(r.startDate), v(r.startTime), v(r.endDate), v(r.endTime);
        v(r.reserved92);
    }
};
static_assert(plat::RecordSize<ReplayFileHeader>() == ReplayFileHeader::kSize);

struct ReplayFileHeader2 {
    static constexpr size_t kSize = 172;
    uint8_t magic[5];  // "KqRep", the game code follows at once
    char gameCode[11];
    int32_t versionMajor;
    int32_t versionMinor;
    uint8_t reserved24[24];
    int32_t packetCount;
    int32_t duration;
    int32_t snapshotOffset;
    int32_t bodySize;
    int32_t userId;
    int32_t chair;
    char gameName[64];
    int32_t startDate;
    int32_t startTime;
    int32_t endDate;
    int32_t endTime;
    int32_t tableInfoWord;
    uint8_t reserved156[16];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.magic), v(r.gameCode), v(r.versionMajor), v(r.versionMinor), v(r.reserved24);
        v(r.packetCount), v(r.duration), v(r.snapshotOffset), v(r.bodySize), v(r.userId);
        v(r.chair), v(r.gameName), v(r.startDate), v(r.startTime), v(r.endDate), v(r.endTime);
        v(r.tableInfoWord), v(r.reserved156);
    }
};
static_assert(plat::RecordSize<ReplayFileHeader2>() == ReplayFileHeader2::kSize);

// Format 1: the room and the game-state holder's values at the start.
struct ReplayTableRecord {
    static constexpr size_t kSize = 216;
    int32_t roomId;
    int32_t tableNo;
    int32_t playerCount;
    int32_t reserved12;
    int32_t roomFlags;
    int32_t silverRoom;  // 1 when the room counts silver
    int32_t reserved24;
    int32_t tableMode;
    int32_t bankerChair;
    int32_t reserved36[5];
    int32_t baseDeposit;
    int32_t baseScore;
    int32_t roomOptions;
    int32_t reserved68[37];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.roomId), v(r.tableNo), v(r.playerCount), v(r.reserved12), v(r.roomFlags);
        v(r.silverRoom), v(r.reserved24), v(r.tableMode), v(r.bankerChair), v(r.reserved36);
        v(r.baseDeposit), v(r.baseScore), v(r.roomOptions), v(r.reserved68);
    }
};
static_assert(plat::RecordSize<ReplayTableRecord>() == ReplayTableRecord::kSize);

// Format 2: parts of the match table's state head.
struct ReplayTableRecord2 {
    static constexpr size_t kSize = 252;
    int32_t roomId;
    int32_t tableState;
    int32_t tableNo;
    int32_t playerCount;
    int32_t matchWords[7];  // the state head's words at bytes 116-143
    char text44[16];        // its text at 144
    char text60[16];        // its text at 160
    uint8_t reserved76[176];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.roomId), v(r.tableState), v(r.tableNo), v(r.playerCount), v(r.matchWords);
        v(r.text44), v(r.text60), v(r.reserved76);
    }
};
static_assert(plat::RecordSize<ReplayTableRecord2>() == ReplayTableRecord2::kSize);

// Format 1: the seat's player in the 128-byte form the application loads, then zeros.
struct ReplayPlayerRecord {
    static constexpr size_t kSize = 192;
    PlayerSnapshot player;
    uint8_t reserved128[64];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.player), v(r.reserved128);
    }
};
static_assert(plat::RecordSize<ReplayPlayerRecord>() == ReplayPlayerRecord::kSize);

// Format 2: the fields of the chair's match-table seat record.
struct ReplayPlayerRecord2 {
    static constexpr size_t kSize = 180;
    int32_t userId;
    int32_t userFlags;
    int32_t gender;
    int32_t valueB;
    int32_t characterId;
    char name[32];
    char nickname[16];
    int32_t matchGrade;
    int32_t word100;
    int32_t matchValue;
    int32_t reserved80;
    int32_t rankPlace;
    int32_t score;
    int32_t silver;
    int32_t wins;
    int32_t losses;
    int32_t draws;
    int32_t rounds;
    int32_t disconnects;
    uint8_t reserved116[64];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.userFlags), v(r.gender), v(r.valueB), v(r.characterId), v(r.name);
        v(r.nickname), v(r.matchGrade), v(r.word100), v(r.matchValue), v(r.reserved80);
        v(r.rankPlace), v(r.score), v(r.silver), v(r.wins), v(r.losses), v(r.draws);
        v(r.rounds), v(r.disconnects), v(r.reserved116);
    }
};
static_assert(plat::RecordSize<ReplayPlayerRecord2>() == ReplayPlayerRecord2::kSize);

// The fields a format-2 player record and the match table's seat record (TablePlayerRecord)
// share, copied in either direction; the nickname is cut to its field with its terminator.
template <class To, class From>
void CopyMatchPlayerFields(To& to, const From& from) {
    to.userId = from.userId;
    to.userFlags = from.userFlags;
    to.gender = from.gender;
    to.valueB = from.valueB;
    to.characterId = from.characterId;
    static_assert(sizeof to.name == sizeof from.name);
    std::memcpy(to.name, from.name, sizeof to.name);
    plat::SetFieldText(to.nickname, plat::FieldText(from.nickname));
    to.matchGrade = from.matchGrade;
    to.word100 = from.word100;
    to.matchValue = from.matchValue;
    to.rankPlace = from.rankPlace;
    to.score = from.score;
    to.silver = from.silver;
    to.wins = from.wins;
    to.losses = from.losses;
    to.draws = from.draws;
    to.rounds = from.rounds;
    to.disconnects = from.disconnects;
}

// The head of one recorded packet; the packet's bytes follow.
struct ReplayPacketRecord {
    static constexpr size_t kSize = 12;
    int32_t ms;  // since the start of the recording
    int32_t code;
    int32_t length;

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.ms), v(r.code), v(r.length);
    }
};
static_assert(plat::RecordSize<ReplayPacketRecord>() == ReplayPacketRecord::kSize);
