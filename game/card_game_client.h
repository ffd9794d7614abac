// CCardGameClient: the card-game layer of the request client. It adds the table's requests
// (plays, passes, table options, the spectators' look-card asks and permissions, game messages)
// to the framework's CGameServerClient and gives every code above 220000, the card game's own,
// a 5-second time-out.
//
// Use: the game's sender (CQsjpGameClient) derives from it; the table view calls ThrowCards,
// Pass, SetTableOption, AskLookCard, SendGameValue and SendGameData through the application's
// GetGameClient. SendGameValue (spectator's user id, 1 allow or 0 forbid) is the base's
// look-card permission request, not awaited. The caller fills the play and pass bodies (seat head,
// next chair, the round's chair); the game messages take their head from the application.
//
// Choice where the request contract leaves a case open: a request above 220000 whose send
// failed answers 0 even when no reply was awaited, so a message that never left is not
// reported as sent.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/game_server_client.h"
#include "framework/notify_codes.h"
#include "net/wire_format.h"
#include "platform/record_io.h"
#include "rules/play_record.h"

// The card game's requests.
inline constexpr int32_t REQ_TABLE_OPTION = 221070;
inline constexpr int32_t REQ_THROW_CARDS = 221080;
inline constexpr int32_t REQ_PASS = 223000;
inline constexpr int32_t REQ_GAME_DATA = 229510;
inline constexpr int32_t REQ_ASK_LOOK_CARD = 229550;
// NTF_GAME_DATA (notify_codes.h): the game-data notification, body word 2 a game message code.

// Codes above this one are the card game's: 5-second time-out, card-layer result rule.
inline constexpr int32_t kCardRequestFloor = 220000;
inline constexpr int kCardRequestTimeout = 5;

// A pass: chair before table, unlike the seat head.
struct PassBody {
    static constexpr size_t kSize = 56;
    int32_t userId = 0, roomId = 0, chair = 0, tableNo = 0;
    int32_t roundChair = 0;  // the chair of the play to beat
    uint8_t reserved20[36] = {};
    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.userId), v(r.roomId), v(r.chair), v(r.tableNo), v(r.roundChair), v(r.reserved20);
    }
};
static_assert(plat::RecordSize<PassBody>() == PassBody::kSize);

class CCardGameClient : public CGameServerClient {
public:
    using CGameServerClient::SendRequest;

    // Codes up to 220000 as the base answers them; above, 1 when the base succeeded, else 0
    // with a line in the network log naming the code and the result word.
    int SendRequest(std::string& text, int32_t code, const void* data, int32_t length,
                    int32_t& result, std::vector<uint8_t>* reply, int wait) override;
    // 5 seconds above 220000, the base's table below.
    int GetRequestTimeout(int32_t code) override;
    // The base report with, for a failed game message (229500), its message code (body word 2)
    // in word 24. Not awaited.
    int ReportNotifyFailure(std::string& text, int32_t code, const void* data,
                            int32_t length) override;
    int OnEnterReply200(const uint8_t* data, size_t length) override;

    // A spectator asks to see the watched player's cards. Not awaited; the send result.
    virtual int AskLookCard();
    // The play as the caller filled it, cut after its cards: the reply's result word, or 10100
    // when the request failed.
    virtual int32_t ThrowCards(const PlayCardsRecord& play);
    // The reply's result word, or 10100.
    virtual int32_t Pass(const PassBody& body);
    // 1 when the server answered 10.
    virtual int SetTableOption(int32_t kind, int32_t value);

    // A game message of n payload bytes: the reply's result word (0 when none was awaited), or
    // 10100 when the request failed.
    int32_t SendGameData(int32_t messageCode, int32_t n, const void* payload, int wait);
    // A game message whose reply payload the caller receives: length is the payload's on the
    // way in and the reply's on the way out. Null with result 10100 and length 0 on failure;
    // null with the result word and length 0 for a reply without bytes.
    std::unique_ptr<uint8_t[]> SendGameDataWait(int32_t messageCode, int32_t& result,
                                                int32_t& length, const void* payload);

protected:
    // The rule of codes above 220000, with or without the log line.
    int SendCardRequest(std::string& text, int32_t code, const void* data, int32_t length,
                        int32_t& result, std::vector<uint8_t>* reply, int wait, bool logFailure);
    // A seat-head body of the given size, bytes past the head zero. Not awaited.
    int SendSeatHead(int32_t code, size_t size);

private:
    int SendGameMessage(int32_t messageCode, int32_t n, const void* payload, int wait,
                        int32_t& result, std::vector<uint8_t>* reply);
};
