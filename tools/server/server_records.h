// The stand-in server's codes and the bodies it builds beside the rules' records: game messages
// (their head is net/wire_format.h's, the players' records net/player_records.h's, both the
// client's too) and bodies that are plain rows of words.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/player_records.h"
#include "net/wire_format.h"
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

// The table information (211028): a 64-byte head (table number, seat count, the seats' user
// ids), then one SeatEntry per seat.
constexpr size_t kTableInfoHeadSize = 64;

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
    GameDataHead head{roomId, userId, code, 0, int32_t(payload.size())};
    std::vector<uint8_t> out = plat::RecordBytes(head);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}
