// The stand-in server's daily subsidy: the line, the limit, the counts per user and day.
#include "tools/server/server_welfare.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/record_io.h"

namespace {

constexpr int32_t kSuccess = 10;
constexpr int32_t kBadParam = 1011;
constexpr size_t kConfigReplySize = 124;

}  // namespace

CServerWelfare::CServerWelfare(WelfareSettings settings) : m_settings(std::move(settings)) {}

// The day key is one decimal number, so 5 March 2031 gives 20310000 + 300 + 5 = 20310305; counts
// compare it only for equality.
int32_t CServerWelfare::Today() const {
    if (m_settings.today) return m_settings.today();
    const plat::SYSTEMTIME now = plat::GetLocalTime();
    return int32_t(now.wYear) * 10000 + now.wMonth * 100 + now.wDay;
}

// The closing zero byte is part of the body. The reply's amount and givenToday stay as the caller
// passed them.
void CServerWelfare::Refuse(const std::string& text, WelfareReply* reply) {
    reply->result = SRV_ERR_SERVER_TEXT;
    reply->body.assign(text.begin(), text.end());
    reply->body.push_back(0);
}

void CServerWelfare::Config(int32_t actId, WelfareReply* reply) {
    reply->result = kSuccess;
    reply->body.assign(kConfigReplySize, 0);
    // Success and the zeroed record are already set, so leaving here still gives a complete
    // answer.
    if (!On() || actId != m_settings.actId) return;
    plat::SetLeI32(reply->body.data(), m_settings.line);
    plat::SetLeI32(reply->body.data() + 4, m_settings.dailyLimit);
}

// Uses find, not [], so asking adds no entry; a count from another day reads as 0 and stays stored
// until the next claim.
int32_t CServerWelfare::GivenToday(int32_t user) {
    auto it = m_counts.find(user);
    return it != m_counts.end() && it->second.day == Today() ? it->second.given : 0;
}

void CServerWelfare::Claim(int32_t user, int32_t actId, int64_t owned, WelfareReply* reply) {
    reply->body.clear();
    if (!On()) {
        Refuse("本房间没有低保。", reply);
        return;
    }
    if (actId != m_settings.actId) {
        reply->result = kBadParam;
        return;
    }
    // The line itself is refused: with a line of 1000, 1000 is turned away and 999 goes on.
    if (owned >= m_settings.line) {
        char text[96];
        std::snprintf(text, sizeof text, "您的银子不少于%d两，不能领取低保。", m_settings.line);
        Refuse(text, reply);
        return;
    }
    Count& count = m_counts[user];
    const int32_t today = Today();
    // Must come before the limit check, or yesterday's full count would refuse today's first
    // claim.
    if (count.day != today) count = Count{today, 0};
    if (count.given >= m_settings.dailyLimit) {
        char text[96];
        std::snprintf(text, sizeof text, "今天的低保已领完（每天%d次）。", m_settings.dailyLimit);
        Refuse(text, reply);
        return;
    }
    // Only the count changes here; crediting the amount is left to the caller.
    ++count.given;
    reply->result = kSuccess;
    reply->amount = m_settings.amount;
    reply->givenToday = count.given;
    reply->body.assign(4, 0);
    plat::SetLeI32(reply->body.data(), m_settings.amount);
}
