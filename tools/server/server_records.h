// The records the stand-in server reads and writes beside the rules' own: a player's brief,
// the head of a game message, and bodies that are plain rows of words.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/record_io.h"

// Notification and request codes of the tables.
constexpr int32_t SRV_NTF_PLAYER_STARTED = 201160;
constexpr int32_t SRV_NTF_ROUND_INFO = 211040;
constexpr int32_t SRV_NTF_GAME_RESULT = 211080;
constexpr int32_t SRV_NTF_CARDS_THROWN = 221170;
constexpr int32_t SRV_NTF_PLAYER_PASS = 223100;
constexpr int32_t SRV_NTF_GAME_DATA = 229500;
constexpr int32_t SRV_NTF_PLAYER_OFFLINE = 211240;
constexpr int32_t SRV_NTF_PLAY_BEGIN = 19840340;
constexpr int32_t SRV_NTF_BOMB = 19840341;
constexpr int32_t SRV_NTF_LOOK_CARD_ASKED = 229550;
constexpr int32_t SRV_NTF_LOOK_CARD_ANSWER = 229570;
constexpr int32_t SRV_NTF_SHOW_HAND = 229580;
constexpr int32_t SRV_NTF_PLAYER_ENTER = 211011;
constexpr int32_t SRV_NTF_PLAYER_LEAVE = 211010;
constexpr int32_t SRV_NTF_TABLE_INFO = 211028;
constexpr int32_t SRV_NTF_SILVER_SHORT = 211110;  // a start refused: the silver needed

constexpr int32_t SRV_REQ_THROW_CARDS = 221080;
constexpr int32_t SRV_REQ_PASS = 223000;
constexpr int32_t SRV_REQ_GAME_DATA = 229510;
constexpr int32_t SRV_REQ_ASK_LOOK_CARD = 229550;
constexpr int32_t SRV_REQ_SET_LOOK_CARD = 229560;
constexpr int32_t SRV_REQ_CALL_PLAYER = 201200;
constexpr int32_t SRV_NTF_CALL_PLAYER = 201200;  // the call, as the others are told
constexpr int32_t SRV_REQ_START_GAME = 201160;

// Game message codes inside 229510 and 229500.
constexpr int32_t GD_PLAYER_RETURNED = 19840324;
constexpr int32_t GD_TURN_TIMEOUT = 19840327;
constexpr int32_t GD_AUTO_PLAY_ON = 19840329;
constexpr int32_t GD_AUTO_PLAY_OFF = 19840330;
constexpr int32_t GD_DEAL_FINISHED = 19840339;

// A player as seat notifications carry him.
struct ServerPlayerBrief {
    static constexpr size_t kSize = 120;
    int32_t userId;
    int32_t userFlags;
    int32_t status;
    int32_t tableNo;
    int32_t chair;
    int32_t gender;
    int32_t valueB;
    int32_t netSpeed;
    int32_t characterId;
    char name[32];
    char nickname[16];
    int32_t silver;
    int32_t levelId;
    int32_t score;
    int32_t disconnects;
    int32_t wins;
    int32_t losses;
    int32_t draws;
    int32_t rounds;
    int32_t playSeconds;

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.userFlags), v(r.status), v(r.tableNo), v(r.chair), v(r.gender);
        v(r.valueB), v(r.netSpeed), v(r.characterId), v(r.name), v(r.nickname), v(r.silver);
        v(r.levelId), v(r.score), v(r.disconnects), v(r.wins), v(r.losses), v(r.draws);
        v(r.rounds), v(r.playSeconds);
    }
};
// A seat entry of the table information: the brief and 16 zero bytes.
constexpr size_t kSeatEntrySize = 136;
constexpr size_t kTableInfoHeadSize = 64;

// The head of a game message: sender's room and user, the message code, 0, payload length.
struct GameMessageHead {
    static constexpr size_t kSize = 20;
    int32_t roomId;
    int32_t userId;
    int32_t code;
    int32_t zero;
    int32_t length;

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.roomId), v(r.userId), v(r.code), v(r.zero), v(r.length);
    }
};

// A body that is N little-endian words.
template <size_t N>
struct WordBody {
    static constexpr size_t kSize = 4 * N;
    int32_t words[N] = {};

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.words);
    }
};

// A game message with its payload.
inline std::vector<uint8_t> GameMessage(int32_t roomId, int32_t userId, int32_t code,
                                        const std::vector<uint8_t>& payload) {
    GameMessageHead head{roomId, userId, code, 0, int32_t(payload.size())};
    std::vector<uint8_t> out = plat::RecordBytes(head);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}
