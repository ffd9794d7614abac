// CQsjpGameClient: the game's own request sender, the one the application owns. Above the
// card-game layer it sends the rankings, the daily sign-in and the activity requests; the
// rank list, sign-in, 401006 and 400004 are players' requests and are not sent for a
// spectator (0). None of them waits: the server answers with notifications.
//
// Its SendRequest keeps the card layer's result rule for codes above 220000 without the
// failure line in the network log.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/card_game_client.h"

inline constexpr int32_t REQ_400004 = 400004;
inline constexpr int32_t REQ_400008 = 400008;
inline constexpr int32_t REQ_400010 = 400010;
inline constexpr int32_t REQ_RANK_LIST = 401001;
inline constexpr int32_t REQ_SIGN_IN = 401003;
inline constexpr int32_t REQ_401006 = 401006;
inline constexpr int32_t REQ_401008 = 401008;

class CQsjpGameClient : public CCardGameClient {
public:
    using CCardGameClient::SendRequest;

    int SendRequest(std::string& text, int32_t code, const void* data, int32_t length,
                    int32_t& result, std::vector<uint8_t>* reply, int wait) override;

    // Last week's rank list (80 bytes: seat head, the own name at 32).
    virtual int RequestRankList();
    virtual int SignIn();
    // The task reward.
    virtual int Request401006();
    // A share was done.
    virtual int Request400004();
    // The ranking lists (1072 bytes).
    virtual int Request401008();
    // The notices counted by 400006 (48 bytes: seat head, the own name at 16).
    virtual int Request400008();
    // The notices after a version change (2072 bytes).
    virtual int Request400010();

private:
    // The seat head, the own name at nameAt, zeros up to size.
    int SendWithName(int32_t code, size_t size, size_t nameAt);
    // 1 for a spectator, whose player requests are not sent.
    bool IsSpectator();
};
