// The game's rankings, sign-in and activity requests.
#include "game/qsjp_game_client.h"

#include <algorithm>

#include "framework/game_app.h"

namespace {

constexpr size_t kNameSize = 32;
constexpr size_t kSeatHeadSize = RequestBase::kSize;
constexpr size_t kRankListSize = 80;
constexpr size_t kRankListNameAt = 32;
constexpr size_t k401008Size = 1072;
constexpr size_t k400008Size = 48;
constexpr size_t k400008NameAt = 16;
constexpr size_t k400010Size = 2072;

}  // namespace

int CQsjpGameClient::SendRequest(std::string& text, int32_t code, const void* data, int32_t length,
                                 int32_t& result, std::vector<uint8_t>* reply, int wait) {
    return SendCardRequest(text, code, data, length, result, reply, wait, false);
}

// Without an application this answers false, so the requests are not held back.
bool CQsjpGameClient::IsSpectator() {
    CGameApp* app = GetApp();
    return app && app->IsLookOn();
}

// The size must hold the seat head and all 32 name bytes from nameAt, as the copy below checks
// nothing: 16 + 32 just fills the 48 bytes of 400008, and 32 + 32 fits in the 80 of the rank list.
int CQsjpGameClient::SendWithName(int32_t code, size_t size, size_t nameAt) {
    std::vector<uint8_t> bytes = plat::RecordBytes(MakeBase());
    bytes.resize(size, 0);
    char name[kNameSize] = {};
    // Without an application the name field stays all zeros and the request is still sent.
    if (CGameApp* app = GetApp()) plat::SetFieldText(name, app->GetUserName(app->GetUserID()));
    std::copy(name, name + kNameSize, bytes.begin() + ptrdiff_t(nameAt));
    std::string text;
    int32_t result = 0;
    // No reply buffer and a wait of 0; the text and result are dropped, and the caller gets only
    // the return value.
    return SendRequest(text, code, bytes.data(), int32_t(bytes.size()), result, nullptr, 0);
}

int CQsjpGameClient::RequestRankList() {
    if (IsSpectator()) return 0;
    return SendWithName(REQ_RANK_LIST, kRankListSize, kRankListNameAt);
}

int CQsjpGameClient::SignIn() {
    if (IsSpectator()) return 0;
    return SendSeatHead(REQ_SIGN_IN, kSeatHeadSize);
}

int CQsjpGameClient::Request401006() {
    if (IsSpectator()) return 0;
    return SendSeatHead(REQ_401006, kSeatHeadSize);
}

int CQsjpGameClient::Request400004() {
    if (IsSpectator()) return 0;
    return SendSeatHead(REQ_400004, kSeatHeadSize);
}

// No spectator test here, nor in the two requests below: these go out for spectators as well.
int CQsjpGameClient::Request401008() {
    return SendSeatHead(REQ_401008, k401008Size);
}

int CQsjpGameClient::Request400008() {
    return SendWithName(REQ_400008, k400008Size, k400008NameAt);
}

int CQsjpGameClient::Request400010() {
    return SendSeatHead(REQ_400010, k400010Size);
}
