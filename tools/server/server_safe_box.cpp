// The stand-in server's safe boxes: balances, challenges, checksums and the lock-out.
#include "tools/server/server_safe_box.h"

#include <climits>
#include <memory>
#include <random>

#include "platform/record_io.h"

namespace {

// Keeps a balance per user and answers each request by filling a SafeBoxReply with a result and,
// in some cases, a body. Without a password in the settings, a withdrawal goes straight to the
// amount checks. With one, Challenge must come first: it stores a number in the user's box, and
// Withdraw compares the client's answer with Checksum over the password and that number. Wrong
// answers are counted in the box across calls. Only the box's balance changes here, not the silver
// in the game.
constexpr int32_t kSuccess = 10;
constexpr int32_t kBadParam = 1011;
constexpr size_t kQueryReplySize = 32;
constexpr size_t kChallengeReplySize = 24;
constexpr size_t kAmountAt = 20, kAnswerAt = 24, kSilverAt = 80;

int32_t WordAt(const std::vector<uint8_t>& body, size_t offset) {
    int32_t v = 0;
    plat::ByteCursor(body.data(), body.size()).ReadI32At(offset, v);
    return v;
}

// The size must be at least 8, since both words are written without a check.
std::vector<uint8_t> Record(size_t size, int32_t first, int32_t second) {
    std::vector<uint8_t> out(size, 0);
    plat::SetLeI32(out.data(), first);
    plat::SetLeI32(out.data() + 4, second);
    return out;
}

// The engine sits behind a shared_ptr so that copies of the returned function draw from one
// sequence instead of repeating each other's numbers. The mask clears the sign bit, so a challenge
// is 0 or more.
CServerSafeBox::ChallengeSource DefaultSource() {
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine] { return int32_t((*engine)() & 0x7fffffff); };
}

}  // namespace

// An empty source is replaced here, so Challenge can call m_source without a test.
CServerSafeBox::CServerSafeBox(SafeBoxSettings settings, ChallengeSource source)
    : m_settings(std::move(settings)), m_source(source ? std::move(source) : DefaultSource()) {}

// Adds up to 16 characters as decimal groups of four, then the challenge split at 10000. Password
// 12345678 with challenge 123456789 gives 1234 + 5678 + 12345 + 6789 = 26046. The sum is unsigned,
// so it wraps instead of overflowing.
int32_t CServerSafeBox::Checksum(const std::string& password, int32_t challenge) {
    const size_t length = password.size() < 16 ? password.size() : 16;
    uint32_t sum = 0;
    for (size_t pos = 0, group = 0; group < 4 && pos < length; ++group) {
        const size_t take = length - pos > 4 ? 4 : length - pos;
        int32_t value = 0;
        for (size_t i = 0; i < take; ++i) value = value * 10 + (password[pos + i] - '0');
        sum += uint32_t(value);
        pos += take;
    }
    sum += uint32_t(challenge / 10000);
    sum += uint32_t(challenge % 10000);
    return int32_t(sum);
}

// The opening balance is given on first use, whichever request comes first.
CServerSafeBox::Box& CServerSafeBox::BoxOf(int32_t user) {
    auto found = m_boxes.find(user);
    if (found != m_boxes.end()) return found->second;
    Box& box = m_boxes[user];
    box.balance = m_settings.balance;
    return box;
}

int32_t CServerSafeBox::GetBalance(int32_t user) {
    return BoxOf(user).balance;
}

void CServerSafeBox::SetBalance(int32_t user, int32_t balance) {
    BoxOf(user).balance = balance;
}

void CServerSafeBox::Query(int32_t user, SafeBoxReply* reply) {
    reply->result = kSuccess;
    reply->body = Record(kQueryReplySize, user, BoxOf(user).balance);
}

// A new challenge replaces the earlier one, so only the latest can be answered.
void CServerSafeBox::Challenge(int32_t user, SafeBoxReply* reply) {
    reply->body.clear();
    if (m_settings.password.empty()) {
        reply->result = SRV_ERR_SAFEBOX_NO_PASSWORD;
        return;
    }
    Box& box = BoxOf(user);
    box.challenge = m_source();
    box.hasChallenge = true;
    reply->result = kSuccess;
    reply->body = Record(kChallengeReplySize, user, box.challenge);
}

void CServerSafeBox::Withdraw(int32_t user, const std::vector<uint8_t>& body, SafeBoxReply* reply) {
    reply->body.clear();
    Box& box = BoxOf(user);
    const int32_t amount = WordAt(body, kAmountAt);
    if (!m_settings.password.empty()) {
        // At the limit the answer is no longer looked at, so even a right one is refused.
        if (box.wrongAnswers >= m_settings.lockAfter) {
            reply->result = SRV_ERR_SAFEBOX_LOCKED;
            return;
        }
        // A challenge answers one take-out; one sent without a challenge is a wrong answer.
        const bool right = box.hasChallenge &&
                           WordAt(body, kAnswerAt) == Checksum(m_settings.password, box.challenge);
        // Used up whatever the outcome: after a wrong answer, or a right one with a refused
        // amount, the client needs a new Challenge.
        box.hasChallenge = false;
        if (!right) {
            ++box.wrongAnswers;
            // With lockAfter 3 the first two wrong answers give kBadParam and the third already
            // reports the lock.
            reply->result =
                box.wrongAnswers >= m_settings.lockAfter ? SRV_ERR_SAFEBOX_LOCKED : kBadParam;
            return;
        }
        box.wrongAnswers = 0;
    }
    if (amount <= 0) {
        reply->result = kBadParam;
        return;
    }
    if (amount > box.balance) {
        reply->result = SRV_ERR_SAFEBOX_SHORT;
        return;
    }
    box.balance -= amount;
    reply->result = kSuccess;
}

void CServerSafeBox::Deposit(int32_t user, const std::vector<uint8_t>& body, SafeBoxReply* reply) {
    reply->body.clear();
    Box& box = BoxOf(user);
    // Held in 64 bits so that neither the sum with the balance nor the subtraction below can
    // overflow.
    const int64_t amount = WordAt(body, kAmountAt), silver = WordAt(body, kSilverAt);
    if (amount <= 0 || int64_t(box.balance) + amount > INT32_MAX) {
        reply->result = kBadParam;
        return;
    }
    if (amount > silver) {
        reply->result = SRV_ERR_SAFEBOX_SHORT;
        return;
    }
    // With keepInGame 1000 and 5000 silver, 4000 may go in but 4001 may not.
    if (silver - amount < m_settings.keepInGame) {
        // The game silver and what must stay; the client offers the difference.
        reply->result = SRV_ERR_SAFEBOX_GIFT_KEEP;
        reply->body = Record(8, int32_t(silver), m_settings.keepInGame);
        return;
    }
    box.balance += int32_t(amount);
    reply->result = kSuccess;
}
