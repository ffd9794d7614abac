// Newcomer protection: a new player may be given all four cards of one rank (a bomb) by moving
// them into the deck positions dealt to the player's chair; every gift goes into a daily log.
#include <cstdio>
#include <utility>

#include "net/ozt_log.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "rules/crt_random.h"
#include "rules/game_helpers.h"
#include "rules/qsjp_table.h"
#include "rules/rule_settings.h"

namespace {

constexpr int32_t kRandomCounterWrap = 10000;
constexpr int32_t kFaces = 13;

bool IsFace(int32_t id, int32_t rank) {
    return id >= 0 && id % kFaces == rank % kFaces;
}

}  // namespace

int32_t CompactDeck(int32_t* list, int32_t n) {
    int32_t last = n - 1;
    while (last >= 0 && list[last] == -1) --last;
    for (int32_t i = 0; i < last; ++i) {
        if (list[i] != -1) continue;
        std::swap(list[i], list[last]);
        while (last >= 0 && list[last] == -1) --last;
    }
    int32_t empty = 0;
    for (int32_t i = 0; i < n; ++i)
        if (list[i] == -1) ++empty;
    return empty;
}

int32_t ReadNewPlayerLimit() {
    return ReadNewcomerMaxBouts();
}

bool IsNewcomerProtectOn() {
    return ReadNewcomerProtectionOn();
}

void CQsjpTable::ApplyNewcomerProtection(int32_t* list, int32_t n) {
    if (!IsNewcomerProtectOn()) return;
    for (int32_t chair = 0; chair < GAME_CHAIRS; ++chair) {
        const uint32_t userId = GetChairUserId(chair);
        if (userId == 0 || !ShouldProtect(userId)) continue;
        const int32_t rank = PickProtectRank();
        GiveFourOfRank(list, n, chair, rank);
        LogNewcomerDeal(userId, rank);
    }
}

bool CQsjpTable::IsNewPlayer(uint32_t userId) {
    const int32_t bouts = GetUserBoutCount(userId);
    return bouts > 0 && bouts <= ReadNewPlayerLimit();
}

bool CQsjpTable::ShouldProtect(uint32_t userId) {
    return IsNewPlayer(userId) && ReadNewcomerProbability() >= RandomInRange(1, 10);
}

uint32_t CQsjpTable::GetChairUserId(int32_t chair) {
    if (chair < 0 || chair >= GAME_CHAIRS || !m_players[chair]) return 0;
    return m_players[chair]->m_userId;
}

int32_t CQsjpTable::GetUserBoutCount(uint32_t userId) {
    for (int32_t c = 0; c < GAME_CHAIRS; ++c)
        if (m_players[c] && m_players[c]->m_userId == userId) return m_players[c]->m_boutCount;
    return -1;
}

int32_t CQsjpTable::PickProtectRank() {
    return RandomInRange(1, 11);  // the 3 to the K
}

// Position p of the compacted deck is dealt to chair p mod 3, so the face's cards are swapped
// into the chair's positions (chair + a multiple of the step). Targets stay among the cards:
// the spare entries behind them are never dealt.
void CQsjpTable::GiveFourOfRank(int32_t* list, int32_t n, int32_t chair, int32_t rank) {
    if (!list || n <= 0 || chair < 0 || chair >= GAME_CHAIRS) return;
    const int32_t cards = n - CompactDeck(list, n);
    const int32_t step = 3 * RandomBetween(1, 3);
    int32_t target = chair + step;
    for (int32_t i = 0; i < cards; ++i) {
        if (i % 3 == chair || !IsFace(list[i], rank)) continue;
        while (target < cards && IsFace(list[target], rank)) target += step;
        if (target >= cards) return;
        std::swap(list[i], list[target]);
    }
}

int32_t CQsjpTable::RandomInRange(int32_t a, int32_t b) {
    m_randomCounter = (m_randomCounter + 1) % kRandomCounterWrap;
    if (a == b) return b;
    if (b < a) std::swap(a, b);
    CrtSrand(uint32_t(plat::GetUnixTime()) + uint32_t(m_randomCounter));
    return a + CrtRand() % (b - a + 1);
}

std::string CQsjpTable::GetNewcomerLogPath() {
    const plat::SYSTEMTIME now = plat::GetLocalTime();
    char name[64];
    std::snprintf(name, sizeof(name), "newcomer_%04d%02d%02d.log", int(now.wYear), int(now.wMonth),
                  int(now.wDay));
    return plat::ProgramDir() + name;
}

void CQsjpTable::LogNewcomerDeal(uint32_t userId, int32_t rank) {
    plat::CriticalSectionLock lock(m_newcomerLogLock);
    FILE* file = plat::OpenFile(GetNewcomerLogPath(), "ab");
    if (!file) {
        OztLog("%s", "Write record data error, open file failed.");
        return;
    }
    std::fseek(file, 0, SEEK_END);
    if (std::ftell(file) == 0) std::fputs("玩家ID      第几局    炸弹\r\n", file);
    std::fprintf(file, "%-12d%-12d%-12d\r\n", int(userId), int(GetUserBoutCount(userId)),
                 int(rank + 2));
    std::fclose(file);
}
