// The card game's requests: bodies written through the record toolkit, the result rule and
// time-out of the codes above 220000.
#include "game/card_game_client.h"

#include <cstring>

#include "framework/game_app.h"
#include "framework/request_codes.h"
#include "net/ozt_log.h"

namespace {

// Seat head and zeros up to 32 bytes.
constexpr size_t kAskLookCardSize = 32;

}  // namespace

// Requests made through the virtual SendRequest take the card-layer rule with logging switched on.
int CCardGameClient::SendRequest(std::string& text, int32_t code, const void* data, int32_t length,
                                 int32_t& result, std::vector<uint8_t>* reply, int wait) {
    return SendCardRequest(text, code, data, length, result, reply, wait, true);
}

int CCardGameClient::SendCardRequest(std::string& text, int32_t code, const void* data,
                                     int32_t length, int32_t& result, std::vector<uint8_t>* reply,
                                     int wait, bool logFailure) {
    // The call names the base class; an unqualified one would come back through the override above
    // and recurse.
    const int sent = CGameServerClient::SendRequest(text, code, data, length, result, reply, wait);
    // Codes up to the floor return here even when they failed, so no card-layer log line is
    // written for them.
    if (code <= kCardRequestFloor || sent) return sent;
    if (logFailure)
        OztLog("ProcoessRequest Faild,ReQuestid:%ld,nResponse:%ld", long(code), long(result));
    return 0;
}

int CCardGameClient::GetRequestTimeout(int32_t code) {
    // The bound is exclusive: 220000 itself takes the base's time-out, 220001 takes 5 seconds.
    if (code > kCardRequestFloor) return kCardRequestTimeout;
    return CGameServerClient::GetRequestTimeout(code);
}

int CCardGameClient::ReportNotifyFailure(std::string& text, int32_t code, const void* data,
                                         int32_t length) {
    NotifyFailedBody body = MakeNotifyFailedBody(code, length);
    int32_t messageCode = 0;
    if (code == NTF_GAME_DATA && data && length > 0) {
        plat::ByteCursor in(static_cast<const uint8_t*>(data), size_t(length));
        // Byte 8 is word 2 of the failed body; when it can't be read, the prepared report keeps
        // its own value in that field.
        if (in.ReadI32At(8, messageCode)) body.zero = messageCode;
    }
    int32_t result = 0;
    return SendBody(text, REQ_NOTIFY_FAILED, body, NotifyFailedBody::kSize, 0, result, nullptr);
}

int CCardGameClient::OnEnterReply200(const uint8_t* data, size_t length) {
    return CGameServerClient::OnEnterReply200(data, length);
}

int CCardGameClient::SendSeatHead(int32_t code, size_t size) {
    std::vector<uint8_t> bytes = plat::RecordBytes(MakeBase());
    // The head is padded with zeros to the requested size. The size must not be smaller than the
    // head, since resizing would then cut it.
    bytes.resize(size, 0);
    std::string text;
    int32_t result = 0;
    return SendRequest(text, code, bytes.data(), int32_t(bytes.size()), result, nullptr, 0);
}

int CCardGameClient::AskLookCard() {
    return SendSeatHead(REQ_ASK_LOOK_CARD, kAskLookCardSize);
}

int32_t CCardGameClient::ThrowCards(const PlayCardsRecord& play) {
    // Only the seat, the next chair and the play travel; the spare words go out as zeros.
    PlayCardsRecord sent = play;
    sent.spare16 = 0;
    std::memset(sent.spare24, 0, sizeof sent.spare24);
    std::string bytes;
    WritePlayCardsRequest(sent, bytes);
    std::string text;
    int32_t result = 0;
    // The result word counts only after a successful send; a failed one is replaced by
    // ERR_SEND_FAILED, so the caller has a single value to test.
    if (!SendRequest(text, REQ_THROW_CARDS, bytes.data(), int32_t(bytes.size()), result, nullptr,
                     1))
        return ERR_SEND_FAILED;
    return result;
}

// Waits for the reply like ThrowCards, and folds the transport failure and the server's answer
// into one return value in the same way.
int32_t CCardGameClient::Pass(const PassBody& body) {
    std::string text;
    int32_t result = 0;
    if (!SendBody(text, REQ_PASS, body, PassBody::kSize, 1, result, nullptr))
        return ERR_SEND_FAILED;
    return result;
}

int CCardGameClient::SetTableOption(int32_t kind, int32_t value) {
    BaseWordsBody body{};
    body.base = MakeBase();
    body.word16 = kind;
    body.word20 = value;
    std::string text;
    int32_t result = 0;
    const int sent =
        SendBody(text, REQ_TABLE_OPTION, body, BaseWordsBody::kSize, 1, result, nullptr);
    // Both conditions are needed: a request can be delivered and still be answered with a refusal.
    return sent && result == ERR_SUCCESS ? 1 : 0;
}

int CCardGameClient::SendGameMessage(int32_t messageCode, int32_t n, const void* payload, int wait,
                                     int32_t& result, std::vector<uint8_t>* reply) {
    // The length must be settled before the head is filled, because the head announces it. A
    // negative count, or 12 bytes with a null payload, goes out as a bare head with length 0.
    if (n < 0 || (n > 0 && payload == nullptr)) n = 0;
    GameDataHead head;
    // Without an application the room and user ids keep the head's defaults and the message is
    // still sent.
    if (CGameApp* app = GetApp()) {
        head.roomId = app->GetRoomID();
        head.userId = app->GetUserID();
    }
    head.messageCode = messageCode;
    head.length = n;
    std::vector<uint8_t> bytes = plat::RecordBytes(head);
    plat::AppendBytes(bytes, payload, size_t(n));
    std::string text;
    // This goes through the virtual SendRequest, so a failed game message is logged and gets the
    // card game's time-out.
    return SendRequest(text, REQ_GAME_DATA, bytes.data(), int32_t(bytes.size()), result, reply,
                       wait);
}

int32_t CCardGameClient::SendGameData(int32_t messageCode, int32_t n, const void* payload,
                                      int wait) {
    int32_t result = 0;
    // The null reply pointer means that a caller of this form gets the result word alone;
    // SendGameDataWait is the way to the reply's bytes.
    if (!SendGameMessage(messageCode, n, payload, wait, result, nullptr)) return ERR_SEND_FAILED;
    return result;
}

std::unique_ptr<uint8_t[]> CCardGameClient::SendGameDataWait(int32_t messageCode, int32_t& result,
                                                             int32_t& length, const void* payload) {
    std::vector<uint8_t> reply;
    result = 0;
    const int sent = SendGameMessage(messageCode, length, payload, 1, result, &reply);
    // The length is cleared after the send, which still needs it as the payload size; clearing it
    // earlier would send an empty message.
    length = 0;
    if (!sent) {
        result = ERR_SEND_FAILED;
        return nullptr;
    }
    // An empty reply is no failure: the server's result word stays in place beside the null
    // pointer.
    if (reply.empty()) return nullptr;
    // The caller owns the block, which is a copy independent of the local reply buffer.
    auto block = std::make_unique<uint8_t[]>(reply.size());
    std::memcpy(block.get(), reply.data(), reply.size());
    length = int32_t(reply.size());
    return block;
}
