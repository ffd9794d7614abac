// The card rules engine: counting, rank searches, analysers and finders, comparison, candidate
// choice, the play check and bidding.
#include "rules/card_game_table.h"

#include <algorithm>
#include <cstring>

#include "rules/game_helpers.h"

namespace {

bool Contains(int32_t mask, int32_t type) {
    return (mask & type) == type;
}

}  // namespace

CCardGameTable::CCardGameTable(int32_t roomId, int32_t scoreFactor, int32_t levelUnit,
                               int32_t chairCount, int32_t tableOptions, int32_t spareWord6,
                               int32_t spareWord7, int32_t deckSize, int32_t deckCount,
                               int32_t handSize, int32_t spareWord11, int32_t spareWord12,
                               int32_t spareWord13, int32_t spareWord14, const void* rulesBlock,
                               int32_t spareWord16, int32_t spareWord17, int32_t spareWord18,
                               int32_t maxBid, int32_t minBid, int32_t defaultBid,
                               const CardCallbacks& callbacks)
    : CCardGameTable(ResetByDerived{}, roomId, scoreFactor, levelUnit, chairCount, tableOptions,
                     spareWord6, spareWord7, deckSize, deckCount, handSize, spareWord11,
                     spareWord12, spareWord13, spareWord14, rulesBlock, spareWord16, spareWord17,
                     spareWord18, maxBid, minBid, defaultBid, callbacks) {
    ResetTable(1);
}

CCardGameTable::CCardGameTable(ResetByDerived, int32_t roomId, int32_t scoreFactor,
                               int32_t levelUnit, int32_t chairCount, int32_t tableOptions,
                               int32_t spareWord6, int32_t spareWord7, int32_t deckSize,
                               int32_t deckCount, int32_t handSize, int32_t spareWord11,
                               int32_t spareWord12, int32_t spareWord13, int32_t spareWord14,
                               const void* rulesBlock, int32_t spareWord16, int32_t spareWord17,
                               int32_t spareWord18, int32_t maxBid, int32_t minBid,
                               int32_t defaultBid, const CardCallbacks& callbacks)
    : CGameTable(ResetByDerived{}, roomId, scoreFactor, levelUnit, chairCount, tableOptions,
                 spareWord6, spareWord7),
      m_deckSize(deckSize),
      m_deckCount(deckCount),
      m_handSize(handSize),
      m_spareWord11(spareWord11),
      m_spareWord12(spareWord12),
      m_spareWord13(spareWord13),
      m_spareWord14(spareWord14),
      m_spareWord16(spareWord16),
      m_spareWord17(spareWord17),
      m_spareWord18(spareWord18),
      m_maxBid(maxBid),
      m_minBid(minBid),
      m_defaultBid(defaultBid) {
    if (rulesBlock) std::memcpy(m_rulesBlock, rulesBlock, sizeof(m_rulesBlock));
    InstallCardCallbacks(callbacks);
}

// The base's destructor resets what the table holds; the counters here go with the object.
CCardGameTable::~CCardGameTable() = default;

CCardGameTable CCardGameTable::MakeGeneric() {
    return CCardGameTable(-1, -1, 1, 8, 0, 0, 3, 216, 4, 64, 0, 0, 0, 0, nullptr, 30, 4, 2, 400, 0,
                          100);
}

void CCardGameTable::ResetTable(int32_t full) {
    CGameTable::ResetTable(full);
    std::memset(m_reservedBlock, 0, sizeof(m_reservedBlock));
    m_reservedWord = 0;
    std::memset(m_rankCounts, 0, sizeof(m_rankCounts));
    for (BidRecord& bid : m_bids) bid = BidRecord{};
    m_bidCount = 0;
    m_currentBid = m_defaultBid;
}

int32_t CCardGameTable::FillGameState(uint8_t* out, int32_t size, int32_t, int32_t) {
    if (out && size > 0) std::memset(out, 0, static_cast<size_t>(size));
    FillCommonStart(out, size);
    return 0;
}

int32_t CCardGameTable::FillGameStart(uint8_t* out, int32_t size, int32_t, int32_t) {
    if (out && size > 0) std::memset(out, 0, static_cast<size_t>(size));
    FillCommonStart(out, size);
    return 0;
}

int32_t CCardGameTable::ChooseFirstPlayer() {
    return m_gameCount == 1 ? RandomBelow(m_chairCount) : m_bankerChair;
}

int32_t CCardGameTable::RefreshState() {
    SetState(0);
    return m_stateFlags;
}

int32_t CCardGameTable::IsGameMessageCode(int32_t code) {
    return (code >= 19840324 && code <= 19840332) || (code >= 19840335 && code <= 19840337) ? 1 : 0;
}

int32_t CCardGameTable::AreCardsInHand(int32_t chair, const int32_t* cards, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (cards[i] == -1) continue;
        CardSlotRecord* slot = FindCardSlot(cards[i]);
        if (!slot || slot->owner != chair || slot->state != CARD_STATE_IN_HAND) return 0;
    }
    return 1;
}

int32_t CCardGameTable::CanPass(const PassRequest& request) {
    return (m_stateFlags & TABLE_STATE_THROWING) && request.Chair() == GetCurrentChair() ? 1 : 0;
}

// The play check of a play request. A play must hold 1..64 cards: a count of 0 is no play and is
// refused like a count above 64, before any card is read.
int32_t CCardGameTable::OnPlayCards(const PlayCardsRecord& record) {
    if (!(m_stateFlags & TABLE_STATE_THROWING)) return 0;
    if (record.chair != GetCurrentChair()) return 0;
    const PlayRecord& play = record.play;
    if (play.count < 1 || play.count > PLAY_MAX_CARDS) return 0;
    if (!AreCardsInHand(record.chair, play.cards, play.count)) return 0;
    if (CountValidCards(play.cards, PLAY_MAX_CARDS) != play.count) return 0;
    int32_t padded[PLAY_MAX_CARDS];
    FillMinusOne(padded, PLAY_MAX_CARDS);
    std::memcpy(padded, play.cards, sizeof(int32_t) * static_cast<size_t>(play.count));
    PlayCandidates candidates;
    if (!FindPlays(record.chair, padded, PLAY_MAX_CARDS, candidates, play.type)) return 0;
    if (candidates.plays[0].value != play.value) return 0;
    if (!IsWellFormedPlay(play)) return 0;  // no id twice
    return 1;
}

int32_t CCardGameTable::ApplyPlay(const PlayCardsRecord&) {
    SetState(0x101);
    return 0;
}

int32_t CCardGameTable::CountValidCards(const int32_t* cards, int32_t n) {
    int32_t valid = 0;
    for (int32_t i = 0; i < n; ++i)
        if (cards[i] >= 0 && cards[i] < m_deckSize) ++valid;
    return valid;
}

int32_t CCardGameTable::GetHandCount(int32_t chair) {
    if (chair < 0 || chair >= TABLE_MAX_CHAIRS) return 0;
    return SumInts(m_rankCounts[chair], RANK_COUNTERS);
}

// Bidding. The list holds 32 bids: a bid after the 32nd is ignored (answer 0, nothing changes,
// the turn stays), so a long bidding can never write past the list.
int32_t CCardGameTable::OnBid(const BidRequest& bid, int32_t& done) {
    done = 0;
    if (m_bidCount >= BID_RECORDS) return 0;
    BidRecord& record = m_bids[m_bidCount++];
    record = BidRecord{};
    record.chair = bid.Chair();
    record.pass = bid.Pass();
    record.bid = bid.Value();

    bool lowWins = (m_tableOptions & TABLE_OPT_LOW_BID_WINS) != 0;
    if (!record.pass && (lowWins ? record.bid <= m_minBid : record.bid >= m_maxBid)) {
        m_bankerChair = record.chair;
        m_currentBid = record.bid;
        done = 1;
    } else if ((m_tableOptions & TABLE_OPT_BID_ROUND) && m_bidCount >= m_chairCount) {
        done = 1;
        bool anyBid = false;
        for (int32_t i = 0; i < m_chairCount; ++i) {
            const BidRecord& b = m_bids[i];
            if (b.pass) continue;
            anyBid = true;
            if (lowWins ? b.bid <= m_currentBid : b.bid >= m_currentBid) {
                m_bankerChair = b.chair;
                m_currentBid = b.bid;
            }
        }
        if (!anyBid) m_currentBid = m_defaultBid;
    }
    if (!done) SwitchCurrentChair(PrevChair(GetCurrentChair()));
    return 1;
}

int32_t CCardGameTable::BeginPlay() {
    ClearStateFlags(0x10);
    AddStateFlags(TABLE_STATE_THROWING);
    SwitchCurrentChair(m_bankerChair);
    OnPlayBegun();
    return 1;
}

int32_t CCardGameTable::CountRanks(const int32_t* cards, int32_t n, int32_t* counts,
                                   int32_t countsLen, int32_t& wild) {
    // Locals, so that the stores into counts need not reload them.
    const uint32_t deckSize = uint32_t(std::max(m_deckSize, 0));
    const uint32_t ranks = uint32_t(std::max(countsLen, 0));
    const bool wildOn = (m_tableOptions & TABLE_OPT_WILD_CARDS) != 0;
    int32_t valid = 0, wildCards = 0;
    if (!wildOn && card_slots::g_stockRank) {  // the game's case: no test or call per card
        for (int32_t i = 0; i < n; ++i) {
            const int32_t id = cards[i];
            if (uint32_t(id) >= deckSize) continue;
            ++valid;
            const int32_t rank = StockRankOf(id);
            if (uint32_t(rank) < ranks) ++counts[rank];
        }
        wild = 0;
        return valid;
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t id = cards[i];
        if (uint32_t(id) >= deckSize) continue;
        ++valid;
        if (wildOn && IsWildCard(id)) {
            ++wildCards;
            continue;
        }
        const int32_t rank = CardRank(id);
        if (uint32_t(rank) < ranks) ++counts[rank];
    }
    if (wildCards > 0 && wildCards == valid) {  // all wild: they count as what they are
        for (int32_t i = 0; i < n; ++i) {
            const int32_t id = cards[i];
            if (uint32_t(id) >= deckSize) continue;
            const int32_t rank = CardRank(id);
            if (uint32_t(rank) < ranks) ++counts[rank];
        }
        wildCards = 0;
    }
    wild = wildCards;
    return valid;
}

int32_t CCardGameTable::SumCountsExcept(const int32_t* values, int32_t n, int32_t except) {
    int32_t sum = 0;
    for (int32_t i = 0; i < n; ++i)
        if (i != except && values[i] != 0 && IsChairCounted(i)) sum += values[i];
    return sum;
}

int32_t CCardGameTable::FindTopRankWithCount(const int32_t* counts, int32_t n, int32_t need,
                                             int32_t wild) {
    const int32_t level = GetLevelRank();  // once: a virtual call
    auto orderOf = [level](int32_t rank) { return RankOrder(rank, level); };
    int32_t best = -1, bestOrder = 0;
    for (int32_t rank = 0; rank < n; ++rank) {
        if (counts[rank] == 0 || counts[rank] + wild < need) continue;
        int32_t order = orderOf(rank);
        if (best == -1 || order > bestOrder) {
            best = rank;
            bestOrder = order;
        }
    }
    return best;
}

int32_t CCardGameTable::FindLowestRankAbove(const int32_t* counts, int32_t n, int32_t need,
                                            int32_t wild, int32_t minValue) {
    const int32_t level = GetLevelRank();  // once: a virtual call
    auto orderOf = [level](int32_t rank) { return RankOrder(rank, level); };
    if (need > MAX_HAND) return -1;  // no rank holds that many, and the key stays in range
    int32_t extra = need >= 5 ? need * 10000 - 40000 : 0;
    int32_t best = -1, bestKey = 0;
    for (int32_t rank = 0; rank < n; ++rank) {
        if (counts[rank] == 0 || counts[rank] + wild < need) continue;
        int32_t key = orderOf(rank) + extra;
        if (key <= minValue) continue;
        if (best == -1 || key < bestKey) {
            best = rank;
            bestKey = key;
        }
    }
    return best;
}

int32_t CCardGameTable::FindRankPairAbove(const int32_t* counts, int32_t n, int32_t need1,
                                          int32_t need2, int32_t wild, int32_t minValue,
                                          int32_t& rank1, int32_t& rank2) {
    const int32_t level = GetLevelRank();  // once: a virtual call
    auto orderOf = [level](int32_t rank) { return RankOrder(rank, level); };
    rank1 = rank2 = -1;
    int32_t bestKey = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (counts[i] == 0 || counts[i] + wild < need1) continue;
        int32_t wildLeft = wild - std::max(0, need1 - counts[i]);
        int32_t orderI = orderOf(i) * 10000;
        for (int32_t j = 0; j < n; ++j) {
            if (j == i || counts[j] == 0 || counts[j] + wildLeft < need2) continue;
            int32_t key = orderI + orderOf(j);
            if (key <= minValue) continue;
            if (rank1 == -1 || key < bestKey) {
                rank1 = i;
                rank2 = j;
                bestKey = key;
            }
        }
    }
    return rank1 != -1 ? 1 : 0;
}

int32_t CCardGameTable::TakeTopRank(int32_t* counts, int32_t n, int32_t need, int32_t& wild) {
    int32_t rank = FindTopRankWithCount(counts, n, need, wild);
    if (rank < 0) return -1;
    int32_t fromRank = std::min(need, counts[rank]);
    counts[rank] -= fromRank;
    wild -= need - fromRank;
    return rank;
}

int32_t CCardGameTable::FindPlays(int32_t, const int32_t* cards, int32_t n,
                                  PlayCandidates& candidates, int32_t typeMask) {
    int32_t valid = CountValidCards(cards, n);
    if (typeMask & CT_SINGLE) AnalyseSingle(cards, n, valid, candidates);
    if (typeMask & CT_PAIR) AnalysePair(cards, n, valid, candidates);
    if (typeMask & CT_TRIPLE) AnalyseTriple(cards, n, valid, candidates);
    if (typeMask & CT_THREE_WITH_TWO) AnalyseThreeWithTwo(cards, n, valid, candidates);
    if (typeMask & CT_STRAIGHT) AnalyseStraight(cards, n, valid, candidates);
    if (typeMask & CT_PAIR_STRAIGHT) AnalysePairStraight(cards, n, valid, candidates);
    if (typeMask & CT_AIRPLANE) AnalyseAirplane(cards, n, valid, candidates);
    if (typeMask & CT_AIRPLANE_WITH_WINGS) AnalyseAirplaneWithWings(cards, n, valid, candidates);
    if (typeMask & CT_BOMB) AnalyseBomb(cards, n, valid, candidates);
    if (typeMask & CT_STRAIGHT_FLUSH) AnalyseStraightFlush(cards, n, valid, candidates);
    if (typeMask & CT_LONG_BOMB) AnalyseLongBomb(cards, n, valid, candidates);
    if (typeMask & CT_FOUR_JOKERS) AnalyseFourJokers(cards, n, valid, candidates);
    if (typeMask & CT_AS_GIVEN) AddAsGiven(cards, 0, n, candidates);
    return candidates.count > 0 ? 1 : 0;
}

bool CCardGameTable::CanBeat(const PlayRecord& last, const PlayRecord& play) {
    if (!Contains(play.beatMask, last.type)) return false;
    if (play.type == last.type)
        return static_cast<uint32_t>(play.value) > static_cast<uint32_t>(last.value);
    return true;
}

int32_t CCardGameTable::SelectBestCandidate(PlayCandidates& candidates) {
    if (candidates.count <= 1) return 1;
    int32_t best = 0;
    for (int32_t i = 1; i < candidates.count && i < PLAY_MAX_CANDIDATES; ++i) {
        const PlayRecord& reference = candidates.plays[best];
        const PlayRecord& c = candidates.plays[i];
        if (!Contains(c.beatMask, reference.type)) continue;
        if (c.type != reference.type ||
            static_cast<uint32_t>(c.value) > static_cast<uint32_t>(reference.value))
            best = i;
    }
    if (best != 0) {
        candidates.plays[0] = candidates.plays[best];
        candidates.count = 1;
    }
    return 1;
}

int32_t CCardGameTable::SelectCandidateBeating(const PlayRecord& last, PlayCandidates& candidates) {
    const PlayRecord* reference = &last;
    int32_t found = -1;
    for (int32_t i = 0; i < candidates.count && i < PLAY_MAX_CANDIDATES; ++i) {
        if (CanBeat(*reference, candidates.plays[i])) {
            found = i;
            reference = &candidates.plays[i];
        }
    }
    if (found < 0) return 0;
    if (found != 0) candidates.plays[0] = candidates.plays[found];
    candidates.count = 1;
    return 1;
}

int32_t CCardGameTable::FindLowestRankAboveValue(const int32_t* counts, int32_t n,
                                                 int32_t minValue) {
    const int32_t level = GetLevelRank();  // once: a virtual call
    auto orderOf = [level](int32_t rank) { return RankOrder(rank, level); };
    int32_t best = -1, bestOrder = 0;
    for (int32_t rank = 0; rank < n; ++rank) {
        if (counts[rank] == 0) continue;
        int32_t order = orderOf(rank);
        if (order <= minValue) continue;
        if (best == -1 || order < bestOrder) {
            best = rank;
            bestOrder = order;
        }
    }
    return best;
}

int32_t CCardGameTable::TakeCardsOfRank(int32_t* out, int32_t outCap, int32_t* hand,
                                        int32_t handCount, int32_t rank, int32_t n, int32_t suit) {
    int32_t start = 0;
    while (start < outCap && out[start] != -1) ++start;
    int32_t room = outCap - start;
    if (n > room) n = room;  // never past the output's capacity
    int32_t moved = 0;
    for (int32_t i = 0; i < handCount && moved < n; ++i) {
        int32_t id = hand[i];
        if (id < 0 || id >= m_deckSize || CountsAsWild(id)) continue;
        if (CardRank(id) != rank || (suit != -1 && CardSuit(id) != suit)) continue;
        out[start + moved++] = id;
        hand[i] = -1;
    }
    for (int32_t i = 0; i < handCount && moved < n; ++i) {
        int32_t id = hand[i];
        if (id < 0 || id >= m_deckSize || !CountsAsWild(id)) continue;
        out[start + moved++] = id;
        hand[i] = -1;
    }
    if (moved == n && n > 1) std::sort(out + start, out + start + n);
    return moved;
}

PlayRecord* CCardGameTable::BeginAnalysis(const int32_t* cards, int32_t n,
                                          PlayCandidates& candidates, int32_t* counts,
                                          int32_t& wild) {
    if (n <= 0 || candidates.count < 0 || candidates.count >= PLAY_MAX_CANDIDATES) return nullptr;
    std::memset(counts, 0, sizeof(int32_t) * RANK_COUNTERS);
    CountRanks(cards, n, counts, RANK_COUNTERS, wild);
    PlayRecord* play = &candidates.plays[candidates.count];
    play->Clear();
    return play;
}

int32_t CCardGameTable::CopyHand(const int32_t* hand, int32_t n, int32_t* work) {
    int32_t count = std::clamp(n, 0, MAX_HAND);
    std::memcpy(work, hand, sizeof(int32_t) * static_cast<size_t>(count));
    return count;
}

void CCardGameTable::TakeRun(const int32_t* hand, int32_t n, PlayRecord& play, int32_t type,
                             int32_t value, int32_t start, int32_t ranks, int32_t perRank) {
    int32_t work[MAX_HAND];
    int32_t count = CopyHand(hand, n, work);
    SetHead(play, type, type, value, perRank * ranks);
    for (int32_t r = start; r < start + ranks; ++r)
        TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, r, perRank, -1);
}

void CCardGameTable::SetHead(PlayRecord& play, int32_t type, int32_t beatMask, int32_t value,
                             int32_t count) {
    play.type = type;
    play.beatMask = beatMask;
    play.value = value;
    play.count = count;
    play.ClearCards();
}

// ---- Analysers ----

int32_t CCardGameTable::AnalyseSingle(const int32_t* cards, int32_t n, int32_t validCount,
                                      PlayCandidates& candidates) {
    return Analyse(validCount == 1 && n > 0 && cards[0] >= 0 && cards[0] < m_deckSize, cards, n,
                   candidates, [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return FindSingle(cards, n, counts, RANK_COUNTERS, wild, play);
                   });
}

int32_t CCardGameTable::AnalysePair(const int32_t* cards, int32_t n, int32_t validCount,
                                    PlayCandidates& candidates) {
    return Analyse(validCount == 2, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return Repeat(play, [&](PlayRecord& p) {
                           return FindPair(cards, n, counts, RANK_COUNTERS, wild, p);
                       });
                   });
}

int32_t CCardGameTable::AnalyseTriple(const int32_t* cards, int32_t n, int32_t validCount,
                                      PlayCandidates& candidates) {
    return Analyse(validCount == 3, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return FindTriple(cards, n, counts, RANK_COUNTERS, wild, play);
                   });
}

int32_t CCardGameTable::AnalyseBomb(const int32_t* cards, int32_t n, int32_t validCount,
                                    PlayCandidates& candidates) {
    return Analyse(validCount >= 4, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return FindBomb(cards, n, counts, RANK_COUNTERS, wild, play, validCount);
                   });
}

int32_t CCardGameTable::AnalyseLongBomb(const int32_t* cards, int32_t n, int32_t validCount,
                                        PlayCandidates& candidates) {
    return Analyse(validCount >= 6 && validCount <= 8, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return FindLongBomb(cards, n, counts, RANK_COUNTERS, wild, play, validCount);
                   });
}

int32_t CCardGameTable::AnalyseThreeWithTwo(const int32_t* cards, int32_t n, int32_t validCount,
                                            PlayCandidates& candidates) {
    return Analyse(validCount == 5, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return Repeat(play, [&](PlayRecord& p) {
                           return FindThreeWithTwo(cards, n, counts, RANK_COUNTERS, wild, p);
                       });
                   });
}

int32_t CCardGameTable::AnalyseStraight(const int32_t* cards, int32_t n, int32_t validCount,
                                        PlayCandidates& candidates) {
    return Analyse(validCount == 5, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return Repeat(play, [&](PlayRecord& p) {
                           return FindStraight(cards, n, counts, RANK_COUNTERS, wild, p, 5);
                       });
                   });
}

int32_t CCardGameTable::AnalysePairStraight(const int32_t* cards, int32_t n, int32_t validCount,
                                            PlayCandidates& candidates) {
    return Analyse(validCount >= 4 && validCount % 2 == 0, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return FindPairStraight(cards, n, counts, RANK_COUNTERS, wild, play,
                                               validCount / 2);
                   });
}

int32_t CCardGameTable::AnalyseAirplane(const int32_t* cards, int32_t n, int32_t validCount,
                                        PlayCandidates& candidates) {
    return Analyse(validCount >= 6 && validCount % 3 == 0, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return FindAirplane(cards, n, counts, RANK_COUNTERS, wild, play,
                                           validCount / 3);
                   });
}

int32_t CCardGameTable::AnalyseAirplaneWithWings(const int32_t* cards, int32_t n,
                                                 int32_t validCount, PlayCandidates& candidates) {
    return Analyse(validCount >= 10 && validCount % 5 == 0, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return FindAirplaneWithWings(cards, n, counts, RANK_COUNTERS, wild, play,
                                                    validCount / 5);
                   });
}

int32_t CCardGameTable::AnalyseStraightFlush(const int32_t* cards, int32_t n, int32_t validCount,
                                             PlayCandidates& candidates) {
    return Analyse(validCount == 5, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return Repeat(play, [&](PlayRecord& p) {
                           return FindStraightFlush(cards, n, counts, RANK_COUNTERS, wild, p, 5);
                       });
                   });
}

int32_t CCardGameTable::AnalyseFourJokers(const int32_t* cards, int32_t n, int32_t validCount,
                                          PlayCandidates& candidates) {
    return Analyse(validCount == 4, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return FindFourJokers(cards, n, counts, RANK_COUNTERS, wild, play);
                   });
}

int32_t CCardGameTable::AddAsGiven(const int32_t* cards, int32_t, int32_t n,
                                   PlayCandidates& candidates) {
    if (candidates.count < 0 || candidates.count >= PLAY_MAX_CANDIDATES) return 0;
    PlayRecord& play = candidates.plays[candidates.count];
    int32_t count = std::clamp(n, 0, PLAY_MAX_CARDS);
    SetHead(play, CT_AS_GIVEN, CT_MASK_JOKERS, 1, count);
    std::memcpy(play.cards, cards, sizeof(int32_t) * static_cast<size_t>(count));
    ++candidates.count;
    return 1;
}

// ---- Finders ----

int32_t CCardGameTable::FindSingle(const int32_t* hand, int32_t n, const int32_t*, int32_t, int32_t,
                                   PlayRecord& play) {
    int32_t level = GetLevelRank();
    int32_t best = -1, bestOrder = 0;
    for (int32_t i = 0; i < n && hand[i] != -1; ++i) {
        if (hand[i] < 0 || hand[i] >= m_deckSize) continue;
        int32_t order = CardOrder(hand[i], level);
        if (order <= play.value) continue;
        if (best == -1 || order < bestOrder) {
            best = hand[i];
            bestOrder = order;
        }
    }
    if (best == -1) return 0;
    SetHead(play, CT_SINGLE, CT_SINGLE, bestOrder, 1);
    play.cards[0] = best;
    return 1;
}

int32_t CCardGameTable::FindSameRank(const int32_t* hand, int32_t n, const int32_t* counts,
                                     int32_t countsLen, int32_t wild, PlayRecord& play,
                                     int32_t size, int32_t type) {
    int32_t rank =
        FindLowestRankAbove(counts, std::min(countsLen, RANK_COUNTERS), size, wild, play.value);
    if (rank < 0) return 0;
    int32_t work[MAX_HAND];
    int32_t count = CopyHand(hand, n, work);
    SetHead(play, type, type, Order(rank), size);
    TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, rank, size, -1);
    return 1;
}

int32_t CCardGameTable::FindPair(const int32_t* hand, int32_t n, const int32_t* counts,
                                 int32_t countsLen, int32_t wild, PlayRecord& play) {
    return FindSameRank(hand, n, counts, countsLen, wild, play, 2, CT_PAIR);
}

int32_t CCardGameTable::FindTriple(const int32_t* hand, int32_t n, const int32_t* counts,
                                   int32_t countsLen, int32_t wild, PlayRecord& play) {
    return FindSameRank(hand, n, counts, countsLen, wild, play, 3, CT_TRIPLE);
}

int32_t CCardGameTable::FindBombOfType(const int32_t* hand, int32_t n, const int32_t* counts,
                                       int32_t countsLen, int32_t wild, PlayRecord& play,
                                       int32_t size, int32_t type, int32_t beatMask,
                                       int32_t firstSize, int32_t lastSize) {
    int32_t threshold = play.type == type ? play.value : 0;
    int32_t len = std::min(countsLen, RANK_COUNTERS);
    int32_t rank = -1;
    if (size > 0) {
        rank = FindLowestRankAbove(counts, len, size, wild, threshold);
    } else {
        for (size = firstSize; size <= lastSize; ++size) {
            rank = FindLowestRankAbove(counts, len, size, wild, threshold);
            if (rank >= 0) break;
        }
    }
    if (rank < 0 || size > PLAY_MAX_CARDS) return 0;
    int32_t work[MAX_HAND];
    int32_t count = CopyHand(hand, n, work);
    SetHead(play, type, beatMask, Order(rank) + 10000 * (size - 4), size);
    TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, rank, size, -1);
    return 1;
}

int32_t CCardGameTable::FindBomb(const int32_t* hand, int32_t n, const int32_t* counts,
                                 int32_t countsLen, int32_t wild, PlayRecord& play, int32_t size) {
    return FindBombOfType(hand, n, counts, countsLen, wild, play, size, CT_BOMB, CT_MASK_BOMB, 4,
                          4 * m_deckCount);
}

int32_t CCardGameTable::FindLongBomb(const int32_t* hand, int32_t n, const int32_t* counts,
                                     int32_t countsLen, int32_t wild, PlayRecord& play,
                                     int32_t size) {
    return FindBombOfType(hand, n, counts, countsLen, wild, play, size, CT_LONG_BOMB, 0, 6, 10);
}

int32_t CCardGameTable::FindThreeWithTwo(const int32_t* hand, int32_t n, const int32_t* counts,
                                         int32_t countsLen, int32_t wild, PlayRecord& play) {
    int32_t rank1, rank2;
    if (!FindRankPairAbove(counts, std::min(countsLen, RANK_COUNTERS), 3, 2, wild, play.value,
                           rank1, rank2))
        return 0;
    int32_t work[MAX_HAND];
    int32_t count = CopyHand(hand, n, work);
    SetHead(play, CT_THREE_WITH_TWO, CT_THREE_WITH_TWO, Order(rank1) * 10000 + Order(rank2), 5);
    TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, rank1, 3, -1);
    TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, rank2, 2, -1);
    return 1;
}

int32_t CCardGameTable::FindStraight(const int32_t* hand, int32_t n, const int32_t* counts,
                                     int32_t countsLen, int32_t wild, PlayRecord& play,
                                     int32_t length) {
    if (length != 5) return 0;
    int32_t threshold = 0;
    if (!ThresholdOf(play, CT_STRAIGHT, 5, threshold)) return 0;
    RankCounters c(counts, countsLen);
    for (int32_t start = RANK_THREE; start <= 9; ++start) {
        int32_t have = 0;
        for (int32_t r = start; r < start + 5; ++r)
            if (c[r] > 0) ++have;
        if (have + wild < 5 || start + 100 <= threshold) continue;
        TakeRun(hand, n, play, CT_STRAIGHT, start + 100, start, 5, 1);
        return 1;
    }
    return 0;
}

// Runs of `ranks` consecutive ranks from the 3 to the A with perRank cards each (pair straights
// and airplanes): the lowest start whose value is above the threshold and whose shortfall the
// wild cards cover.
int32_t CCardGameTable::FindRunOf(const int32_t* hand, int32_t n, const int32_t* counts,
                                  int32_t wild, PlayRecord& play, int32_t perRank, int32_t ranks,
                                  int32_t type, bool byOrder) {
    const int32_t level = GetLevelRank();  // once: a virtual call
    auto orderOf = [level](int32_t rank) { return RankOrder(rank, level); };
    if (ranks < 2 || ranks > PLAY_MAX_CARDS / perRank) return 0;
    int32_t threshold = 0;
    if (!ThresholdOf(play, type, perRank * ranks, threshold)) return 0;
    for (int32_t start = RANK_THREE; start <= RANK_ACE + 1 - ranks; ++start) {
        int32_t shortfall = 0;
        for (int32_t r = start; r < start + ranks; ++r)
            if (counts[r] < perRank) shortfall += perRank - counts[r];
        int32_t value = ranks * 1000 + (byOrder ? orderOf(start) : start);
        if (shortfall > wild || value <= threshold) continue;
        TakeRun(hand, n, play, type, value, start, ranks, perRank);
        return 1;
    }
    return 0;
}

int32_t CCardGameTable::FindPairStraight(const int32_t* hand, int32_t n, const int32_t* counts,
                                         int32_t countsLen, int32_t wild, PlayRecord& play,
                                         int32_t pairs) {
    RankCounters c(counts, countsLen);
    return FindRunOf(hand, n, c.c, wild, play, 2, pairs, CT_PAIR_STRAIGHT, false);
}

int32_t CCardGameTable::FindAirplane(const int32_t* hand, int32_t n, const int32_t* counts,
                                     int32_t countsLen, int32_t wild, PlayRecord& play,
                                     int32_t triples) {
    RankCounters c(counts, countsLen);
    return FindRunOf(hand, n, c.c, wild, play, 3, triples, CT_AIRPLANE, false);
}

int32_t CCardGameTable::FindAirplaneWithWings(const int32_t* hand, int32_t n, const int32_t* counts,
                                              int32_t countsLen, int32_t wild, PlayRecord& play,
                                              int32_t triples) {
    if (triples < 2 || triples > PLAY_MAX_CARDS / 5) return 0;
    int32_t threshold = 0;
    if (!ThresholdOf(play, CT_AIRPLANE_WITH_WINGS, 5 * triples, threshold)) return 0;
    RankCounters c(counts, countsLen);
    int32_t bestKey = 0, bestI = -1, bestK = -1;
    for (int32_t i = RANK_THREE; i <= RANK_ACE + 1 - triples; ++i) {
        int32_t left[RANK_COUNTERS + 1];
        std::memcpy(left, c.c, sizeof(left));
        int32_t tripleShort = 0;
        for (int32_t r = i; r < i + triples; ++r) {
            int32_t take = std::min(3, left[r]);
            tripleShort += 3 - take;
            left[r] -= take;
        }
        if (tripleShort > wild) continue;
        for (int32_t k = RANK_THREE; k <= RANK_ACE + 1 - triples; ++k) {
            int32_t pairShort = 0;
            for (int32_t r = k; r < k + triples; ++r) pairShort += 2 - std::min(2, left[r]);
            if (tripleShort + pairShort > wild) continue;
            int32_t key = triples * 10000 + i * 100 + k;
            if (key <= threshold) continue;
            if (bestI == -1 || key < bestKey) {
                bestKey = key;
                bestI = i;
                bestK = k;
            }
        }
    }
    if (bestI < 0) return 0;
    int32_t work[MAX_HAND];
    int32_t count = CopyHand(hand, n, work);
    SetHead(play, CT_AIRPLANE_WITH_WINGS, CT_AIRPLANE_WITH_WINGS, bestKey, 5 * triples);
    for (int32_t s = 0; s < triples; ++s) {
        TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, bestI + s, 3, -1);
        TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, bestK + s, 2, -1);
    }
    return 1;
}

int32_t CCardGameTable::FindStraightFlush(const int32_t* hand, int32_t n, const int32_t*, int32_t,
                                          int32_t wild, PlayRecord& play, int32_t length) {
    if (length < 1 || length > 13) return 0;
    bool hasThreshold = play.type == CT_STRAIGHT_FLUSH;
    int32_t threshold = hasThreshold ? play.value : 0;
    int32_t perSuit[4][RANK_COUNTERS] = {};
    for (int32_t i = 0; i < n; ++i) {
        int32_t id = hand[i];
        if (id < 0 || id >= m_deckSize || CountsAsWild(id)) continue;
        int32_t suit = CardSuit(id), rank = CardRank(id);
        if (suit >= 0 && suit < 4 && rank >= 1 && rank <= RANK_ACE) ++perSuit[suit][rank];
    }
    int32_t bestValue = 0, bestSuit = -1, bestStart = 0;
    bool lowRun = false;
    // Without a straight flush to beat, A-2-3-4-5 of a suit is the lowest run of all.
    for (int32_t suit = 0; suit < 4 && !hasThreshold && length == 5 && !lowRun; ++suit) {
        int32_t have = 0;
        for (int32_t r : {RANK_ACE, 1, 2, 3, 4})
            if (perSuit[suit][r] > 0) ++have;
        if (have + wild >= 5) {
            lowRun = true;
            bestSuit = suit;
            bestValue = 100;
        }
    }
    for (int32_t suit = 0; suit < 4 && !lowRun; ++suit) {
        for (int32_t start = 1; start <= 14 - length; ++start) {
            int32_t have = 0;
            for (int32_t r = start; r < start + length; ++r)
                if (perSuit[suit][r] > 0) ++have;
            int32_t value = start + 100;
            if (have + wild < length || value <= threshold) continue;
            if (bestSuit == -1 || value < bestValue) {
                bestSuit = suit;
                bestStart = start;
                bestValue = value;
            }
        }
    }
    if (bestSuit < 0) return 0;
    int32_t work[MAX_HAND];
    int32_t count = CopyHand(hand, n, work);
    SetHead(play, CT_STRAIGHT_FLUSH, 0, bestValue, length);
    if (lowRun) {
        for (int32_t r : {RANK_ACE, 1, 2, 3, 4})
            TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, r, 1, bestSuit);
    } else {
        for (int32_t r = bestStart; r < bestStart + length; ++r)
            TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, r, 1, bestSuit);
    }
    return 1;
}

int32_t CCardGameTable::FindFourJokers(const int32_t* hand, int32_t n, const int32_t* counts,
                                       int32_t countsLen, int32_t, PlayRecord& play) {
    RankCounters c(counts, countsLen);
    if (c[RANK_LOW_JOKER] < 2 || c[RANK_HIGH_JOKER] < 2) return 0;
    if (play.type == CT_FOUR_JOKERS && play.value != 0) return 0;
    int32_t work[MAX_HAND];
    int32_t count = CopyHand(hand, n, work);
    SetHead(play, CT_FOUR_JOKERS, CT_MASK_JOKERS, 1, 4);
    TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, RANK_LOW_JOKER, 2, -1);
    TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, RANK_HIGH_JOKER, 2, -1);
    return 1;
}
