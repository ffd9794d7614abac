// The game's card types, the analysis of a selection, the choice against the last play and the
// hint searches.
#include "rules/qsjp_table.h"

#include <algorithm>
#include <cstring>

namespace {

// All bits of the type must be in the mask. Type 0 is contained in every mask, so a cleared last
// play passes this test.
bool Contains(int32_t mask, int32_t type) {
    return (mask & type) == type;
}

// Types that follow only a play of the same type with as many cards.
bool NeedsSameCount(int32_t type) {
    // The value of a run tells where it starts, not how long it is: straights of 5 and of 7 cards
    // from the same rank get the same value. The number of cards therefore has to be compared
    // separately.
    return type == CT_STRAIGHT || type == CT_PAIR_STRAIGHT || type == CT_AIRPLANE ||
           type == CT_AIRPLANE_WITH_WINGS;
}

}  // namespace

// Delegates to the full constructor, so the table reset in its body also runs for a default table.
CQsjpTable::CQsjpTable()
    : CQsjpTable(-1, -1, 1, 3, 0, 0, 3, QSJP_DECK_SIZE, 1, QSJP_HAND_SIZE, 0, 16, 13, 0, nullptr,
                 30, 4, 2, 3, 0, 1) {}

CQsjpTable::CQsjpTable(int32_t roomId, int32_t scoreFactor, int32_t levelUnit, int32_t chairCount,
                       int32_t tableOptions, int32_t spareWord6, int32_t spareWord7,
                       int32_t deckSize, int32_t deckCount, int32_t handSize, int32_t spareWord11,
                       int32_t spareWord12, int32_t spareWord13, int32_t spareWord14,
                       const void* rulesBlock, int32_t spareWord16, int32_t spareWord17,
                       int32_t spareWord18, int32_t maxBid, int32_t minBid, int32_t defaultBid,
                       const CardCallbacks& callbacks)
    : CCardGameTable(ResetByDerived{}, roomId, scoreFactor, levelUnit, chairCount, tableOptions,
                     spareWord6, spareWord7, deckSize, deckCount, handSize, spareWord11,
                     spareWord12, spareWord13, spareWord14, rulesBlock, spareWord16, spareWord17,
                     spareWord18, maxBid, minBid, defaultBid, callbacks) {
    // Reset here and not from the base constructor: while the base is being built, virtual calls
    // would still reach the base versions, and members of this class would not exist yet.
    ResetTable(1);
}

// Narrows the base rule and never widens it. A play of another type, such as a bomb on a straight,
// skips the count test; a straight on a straight must have as many cards.
bool CQsjpTable::CanBeat(const PlayRecord& last, const PlayRecord& play) {
    if (!CCardGameTable::CanBeat(last, play)) return false;
    return play.type != last.type || !NeedsSameCount(play.type) || play.count == last.count;
}

// ---- Analysis ----

int32_t CQsjpTable::FindPlaysEx(int32_t, const int32_t* cards, int32_t n,
                                PlayCandidates& candidates, int32_t typeMask, int32_t cardsLeft) {
    // The size of the selection counts valid cards, not n, since the array may carry empty
    // entries.
    int32_t valid = CountValidCards(cards, n);
    if (typeMask & CT_SINGLE) AnalyseSingle(cards, n, valid, candidates);
    if (typeMask & CT_PAIR) AnalysePair(cards, n, valid, candidates);
    // A bare triple is offered only when the player holds just three cards; the three with one
    // below gets cardsLeft for the same kind of check.
    if ((typeMask & CT_TRIPLE) && cardsLeft == 3) AnalyseTriple(cards, n, valid, candidates);
    if (typeMask & CT_THREE_WITH_ONE) AnalyseThreeWithOne(cards, n, valid, candidates, cardsLeft);
    if (typeMask & CT_THREE_WITH_TWO) AnalyseThreeWithTwoEx(cards, n, valid, candidates);
    if (typeMask & CT_STRAIGHT) AnalyseStraight(cards, n, valid, candidates);
    if (typeMask & CT_PAIR_STRAIGHT) AnalysePairStraight(cards, n, valid, candidates);
    // Two forms share this type: the full one with five cards for each triple, and the
    // short-winged one that must use up the player's whole hand.
    if (typeMask & CT_AIRPLANE_WITH_WINGS) {
        AnalyseAirplaneWithWingsEx(cards, n, valid, candidates);
        AnalyseAirplaneLast(cards, n, valid, candidates, cardsLeft);
    }
    // AnalyseBomb also accepts five cards, but only four get through here. Four of a kind with a
    // fifth card is thus read as three with two by AnalyseThreeWithTwoEx.
    if ((typeMask & CT_BOMB) && valid == 4) AnalyseBomb(cards, n, valid, candidates);
    return candidates.count > 0 ? 1 : 0;
}

// The count picks the reading: four cards are tried as a bomb, five as four with one, which
// FindFourWithOne records as a three with two and not as a bomb.
int32_t CQsjpTable::AnalyseBomb(const int32_t* cards, int32_t n, int32_t validCount,
                                PlayCandidates& candidates) {
    return Analyse(validCount == 4 || validCount == 5, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return validCount == 4
                                  ? FindBomb(cards, n, counts, RANK_COUNTERS, wild, play, 4)
                                  : FindFourWithOne(cards, n, counts, RANK_COUNTERS, wild, play, 5);
                   });
}

// The size of the selection is passed as the length, so the straight must use every selected card.
// Without wild cards 3-4-5-6-7-7 fails: length 6 is wanted, but the run is only 5 long.
int32_t CQsjpTable::AnalyseStraight(const int32_t* cards, int32_t n, int32_t validCount,
                                    PlayCandidates& candidates) {
    return Analyse(validCount >= 5, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return FindStraight(cards, n, counts, RANK_COUNTERS, wild, play, validCount);
                   });
}

// Allowed only as the player's last four cards, hence the test of both the selection and
// cardsLeft.
int32_t CQsjpTable::AnalyseThreeWithOne(const int32_t* cards, int32_t n, int32_t validCount,
                                        PlayCandidates& candidates, int32_t cardsLeft) {
    return Analyse(validCount == 4 && cardsLeft == 4, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return Repeat(play, [&](PlayRecord& p) {
                           return FindThreeWithOne(cards, n, counts, RANK_COUNTERS, wild, p);
                       });
                   });
}

// Both counts must be 3: the selection is a triple and nothing else remains in the hand. The
// finder itself does not check this.
int32_t CQsjpTable::AnalyseTripleLast(const int32_t* cards, int32_t n, int32_t validCount,
                                      PlayCandidates& candidates, int32_t cardsLeft) {
    return Analyse(validCount == 3 && cardsLeft == 3, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return FindTripleLast(cards, n, counts, RANK_COUNTERS, wild, play);
                   });
}

// The number of selected cards goes on as the size, which tells the finder whether a fourth card
// has to be found beside the aces.
int32_t CQsjpTable::AnalyseThreeAces(const int32_t* cards, int32_t n, int32_t validCount,
                                     PlayCandidates& candidates) {
    return Analyse(validCount == 3 || validCount == 4, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return FindThreeAces(cards, n, counts, RANK_COUNTERS, wild, play,
                                            validCount);
                   });
}

int32_t CQsjpTable::AnalyseThreeWithTwoEx(const int32_t* cards, int32_t n, int32_t validCount,
                                          PlayCandidates& candidates) {
    return Analyse(validCount == 5, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return Repeat(play, [&](PlayRecord& p) {
                           return FindThreeWithTwoEx(cards, n, counts, RANK_COUNTERS, wild, p);
                       });
                   });
}

// The number of triples follows from the size: 10 cards give 2 and 15 give 3. A size of 20 passes
// this test and gives 4, which the finder refuses.
int32_t CQsjpTable::AnalyseAirplaneWithWingsEx(const int32_t* cards, int32_t n, int32_t validCount,
                                               PlayCandidates& candidates) {
    return Analyse(validCount >= 10 && validCount % 5 == 0, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return FindAirplaneWithWingsEx(cards, n, counts, RANK_COUNTERS, wild, play,
                                                      validCount / 5);
                   });
}

// The selection must be everything the player holds; the limits on its size depend on the length
// of the airplane and are checked in the finder.
int32_t CQsjpTable::AnalyseAirplaneLast(const int32_t* cards, int32_t n, int32_t validCount,
                                        PlayCandidates& candidates, int32_t cardsLeft) {
    return Analyse(validCount == cardsLeft, cards, n, candidates,
                   [&](const int32_t* counts, int32_t wild, PlayRecord& play) {
                       return FindAirplaneLast(cards, n, counts, RANK_COUNTERS, wild, play,
                                               cardsLeft);
                   });
}

// ---- Finders ----

int32_t CQsjpTable::FindBomb(const int32_t* hand, int32_t n, const int32_t* counts,
                             int32_t countsLen, int32_t wild, PlayRecord& play, int32_t size) {
    // A rank has four cards in each deck, so the last argument is 4 with one deck and 8 with two.
    // The mask makes the bomb playable on the game's other types.
    return FindBombOfType(hand, n, counts, countsLen, wild, play, size, CT_BOMB, CT_MASK_GAME_ALL,
                          4, 4 * m_deckCount);
}

int32_t CQsjpTable::FindStraight(const int32_t* hand, int32_t n, const int32_t* counts,
                                 int32_t countsLen, int32_t wild, PlayRecord& play,
                                 int32_t length) {
    // Refused before play is touched, so a caller trying several lengths keeps its play to beat.
    if (length < 5 || length > RANK_ACE - 1) return 0;
    int32_t threshold = 0;
    if (!ThresholdOf(play, CT_STRAIGHT, length, threshold)) return 0;
    RankCounters c(counts, countsLen);
    for (int32_t start = RANK_THREE; start + length - 1 <= RANK_ACE; ++start) {
        // A straight is worth its starting rank plus 100. With a threshold of 103 the starts up to
        // 3 are skipped and 4 is the first one tried; the upward walk makes the answer the lowest
        // straight above the threshold.
        if (start + 100 <= threshold) continue;
        int32_t run = 0;
        while (start + run <= RANK_ACE && c[start + run] > 0) ++run;
        // Only the unbroken run from start counts, topped up by wild cards: a run of 4 with one
        // wild card satisfies length 5.
        if (run + wild < length) continue;
        TakeRun(hand, n, play, CT_STRAIGHT, start + 100, start, length, 1);
        return 1;
    }
    return 0;
}

// Leaves the search to the shared run finder, asking for two cards from each of the given number
// of ranks.
int32_t CQsjpTable::FindPairStraight(const int32_t* hand, int32_t n, const int32_t* counts,
                                     int32_t countsLen, int32_t wild, PlayRecord& play,
                                     int32_t pairs) {
    RankCounters c(counts, countsLen);
    return FindRunOf(hand, n, c.c, wild, play, 2, pairs, CT_PAIR_STRAIGHT, true);
}

int32_t CQsjpTable::FindThreeWithOne(const int32_t* hand, int32_t n, const int32_t* counts,
                                     int32_t countsLen, int32_t wild, PlayRecord& play) {
    RankCounters c(counts, countsLen);
    int32_t triple = FindLowestRankAbove(c.c, RANK_COUNTERS, 3, wild, play.value);
    if (triple < 0) return 0;
    int32_t extra = -1;
    for (int32_t r = 0; r < RANK_COUNTERS; ++r)
        if (c[r] == 1) extra = r;  // the highest rank index with exactly one card
    // The triple and the extra card must both be known before the record is written, so a failure
    // leaves play as it was.
    if (extra < 0) return 0;
    int32_t work[MAX_HAND];
    int32_t count = CopyHand(hand, n, work);
    // The triple dominates the value and the extra card only breaks ties: a triple of order 5 with
    // a card of order 9 gives 50009, below any triple of order 6.
    SetHead(play, CT_THREE_WITH_ONE, CT_THREE_WITH_ONE, Order(triple) * 10000 + Order(extra), 4);
    TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, triple, 3, -1);
    TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, extra, 1, -1);
    return 1;
}

// Finds an ordinary triple. That it is the end of the hand is ensured by AnalyseTripleLast, so
// another caller would have to check it itself.
int32_t CQsjpTable::FindTripleLast(const int32_t* hand, int32_t n, const int32_t* counts,
                                   int32_t countsLen, int32_t wild, PlayRecord& play) {
    return FindTriple(hand, n, counts, countsLen, wild, play);
}

// Four of a kind and one card. The bomb form takes the first other rank with any card; the
// three-with-two form (the analysis of five selected cards) the first rank with exactly one.
int32_t CQsjpTable::FindFourAndOne(const int32_t* hand, int32_t n, const int32_t* counts,
                                   int32_t countsLen, int32_t wild, PlayRecord& play, int32_t size,
                                   bool bombForm) {
    // One card is the extra, so 5 is the smallest size that leaves four of a kind.
    if (size < 5 || size > PLAY_MAX_CARDS) return 0;
    RankCounters c(counts, countsLen);
    // Only a bomb sets a threshold; the value of another type is on a different scale and is
    // ignored, so any four will do.
    int32_t threshold = play.type == CT_BOMB ? play.value : 0;
    int32_t four = FindLowestRankAbove(c.c, RANK_COUNTERS, size - 1, wild, threshold);
    if (four < 0) return 0;
    int32_t extra = -1;
    // The bomb form has to exclude the four's own rank, since that also holds at least one card;
    // without the test the four could be chosen as its own extra.
    for (int32_t r = 0; r < RANK_COUNTERS && extra < 0; ++r)
        if (bombForm ? (r != four && c[r] >= 1) : c[r] == 1) extra = r;
    if (extra < 0) return 0;
    int32_t work[MAX_HAND];
    int32_t count = CopyHand(hand, n, work);
    if (bombForm)
        SetHead(play, CT_BOMB, CT_MASK_GAME_ALL, Order(four), size);
    else
        SetHead(play, CT_THREE_WITH_TWO, CT_THREE_WITH_TWO, Order(four), size);
    TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, four, size - 1, -1);
    TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, extra, 1, -1);
    return 1;
}

// The result has the type three with two and, by its mask, follows only that type.
int32_t CQsjpTable::FindFourWithOne(const int32_t* hand, int32_t n, const int32_t* counts,
                                    int32_t countsLen, int32_t wild, PlayRecord& play,
                                    int32_t size) {
    return FindFourAndOne(hand, n, counts, countsLen, wild, play, size, false);
}

// The result is a bomb with a mask for all the game's types. The hint search uses it as its last
// stage, on a free lead only.
int32_t CQsjpTable::FindBombWithOne(const int32_t* hand, int32_t n, const int32_t* counts,
                                    int32_t countsLen, int32_t wild, PlayRecord& play,
                                    int32_t size) {
    return FindFourAndOne(hand, n, counts, countsLen, wild, play, size, true);
}

int32_t CQsjpTable::FindThreeAces(const int32_t* hand, int32_t n, const int32_t* counts,
                                  int32_t countsLen, int32_t, PlayRecord& play, int32_t size) {
    if (size != 3 && size != 4) return 0;
    RankCounters c(counts, countsLen);
    // The wild count is left unnamed in the parameters, so wild cards cannot stand in for a
    // missing ace.
    if (c[RANK_ACE] != 3) return 0;
    // Every play of three aces has the value 1, so none can beat another. This also stops a
    // repeated search from returning its own answer again.
    if (play.type == CT_THREE_ACES && play.value != 0) return 0;
    int32_t extra = -1;
    // With size 4 the extra is the first rank by index that holds exactly one card; a pair is not
    // split for it.
    if (size == 4) {
        for (int32_t r = 0; r < RANK_COUNTERS && extra < 0; ++r)
            if (c[r] == 1) extra = r;
        if (extra < 0) return 0;
    }
    int32_t work[MAX_HAND];
    int32_t count = CopyHand(hand, n, work);
    SetHead(play, CT_THREE_ACES, CT_MASK_THREE_ACES, 1, size);
    TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, RANK_ACE, 3, -1);
    if (extra >= 0) TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, extra, 1, -1);
    return 1;
}

// Five selected cards: a rank of exactly three with two singles or a pair, or a rank of exactly
// four with one single. Only the triple (or four) gives the value.
int32_t CQsjpTable::FindThreeWithTwoEx(const int32_t* hand, int32_t n, const int32_t* counts,
                                       int32_t countsLen, int32_t, PlayRecord& play) {
    RankCounters c(counts, countsLen);
    int32_t triple = -1;
    bool fourForm = false;
    // The walk may stop at the first hit: among five cards no second rank can hold three or more.
    for (int32_t r = 0; r < RANK_COUNTERS && triple < 0; ++r) {
        if (c[r] == 3) triple = r;
        if (c[r] == 4) {
            triple = r;
            fourForm = true;
        }
    }
    // Dividing by 10000 gives back the order of the triple to beat. After an answer of order 7
    // play holds 70000, and the next call finds 7 <= 7 and ends the repetition.
    if (triple < 0 || Order(triple) <= play.value / 10000) return 0;
    int32_t extra1 = -1, extra2 = -1, pair = -1;
    // Sorts the other ranks into singles and a pair. Five cards leave at most two singles beside a
    // triple, so extra2 is not overwritten by a third.
    for (int32_t r = 0; r < RANK_COUNTERS; ++r) {
        if (r == triple) continue;
        if (c[r] == 1) {
            if (extra1 < 0)
                extra1 = r;
            else
                extra2 = r;
        }
        if (c[r] == 2) pair = r;
    }
    int32_t work[MAX_HAND];
    int32_t count = CopyHand(hand, n, work);
    if (fourForm) {
        // Four of a kind takes exactly one more card to reach five.
        if (extra1 < 0) return 0;
        SetHead(play, CT_THREE_WITH_TWO, CT_THREE_WITH_TWO, Order(triple) * 10000, 5);
        TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, triple, 4, -1);
        TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, extra1, 1, -1);
    } else if (extra1 < 0) {
        // No single was found, so the two remaining cards have to be a pair.
        if (pair < 0) return 0;
        SetHead(play, CT_THREE_WITH_TWO, CT_THREE_WITH_TWO, Order(triple) * 10000, 5);
        TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, triple, 3, -1);
        TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, pair, 2, -1);
    } else {
        // Triple and one single would make four cards under a head that says 5, so a second single
        // is required.
        if (extra2 < 0) return 0;
        SetHead(play, CT_THREE_WITH_TWO, CT_THREE_WITH_TWO, Order(triple) * 10000, 5);
        TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, triple, 3, -1);
        TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, extra1, 1, -1);
        TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, extra2, 1, -1);
    }
    return 1;
}

// Takes all the cards of each run rank, not just three, so a fourth card there counts as a wing.
// The return value is the number of cards taken; the caller must compare it with the size it
// expects, as the cap on other ranks may leave cards behind. Since play.cards is filled even when
// that comparison fails, callers pass a scratch record.
int32_t CQsjpTable::TakeRunAndWings(const int32_t* hand, int32_t n, const int32_t* counts,
                                    PlayRecord& play, int32_t runStart, int32_t runLength,
                                    int32_t maxOtherRanks) {
    int32_t work[MAX_HAND];
    int32_t count = CopyHand(hand, n, work);
    int32_t taken = 0;
    for (int32_t r = runStart; r < runStart + runLength; ++r)
        taken += TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, r, counts[r], -1);
    int32_t otherRanks = 0;
    for (int32_t r = 0; r < RANK_COUNTERS && otherRanks < maxOtherRanks; ++r) {
        // The run's ranks are already taken, and empty ranks must not use up the allowance of wing
        // ranks.
        if ((r >= runStart && r < runStart + runLength) || counts[r] == 0) continue;
        taken += TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, r, counts[r], -1);
        ++otherRanks;
    }
    return taken;
}

// The airplane of a selection of 5 x triples cards. Runs of ranks with three or more cards are
// found walking upwards; a run once found is stepped over, so runs never overlap, and the last
// one is the airplane (three consecutive triple ranks followed by more form one run of three
// and a new walk from the rank after it). With three triples, two such ranks that are not
// followed by a third are wings and the walk goes on after them: 3-3-3-4-4-4 with 7-7-7-8-8-8-
// 9-9-9 is the airplane 7-8-9 (giving up at the pair of triple ranks would refuse a play the
// game allows). Only two or three triples exist (a hand holds 16 cards).
int32_t CQsjpTable::FindAirplaneWithWingsEx(const int32_t* hand, int32_t n, const int32_t* counts,
                                            int32_t countsLen, int32_t, PlayRecord& play,
                                            int32_t triples) {
    if (triples != 2 && triples != 3) return 0;
    int32_t threshold = 0;
    if (!ThresholdOf(play, CT_AIRPLANE_WITH_WINGS, 5 * triples, threshold)) return 0;
    RankCounters c(counts, countsLen);
    int32_t start = -1;
    // The step is chosen in the body, by 1, 2 or 3 ranks. Stopping before the ace keeps r + 1
    // within the run ranks.
    for (int32_t r = RANK_THREE; r < RANK_ACE;) {
        if (c[r] >= 3 && c[r + 1] >= 3) {
            if (triples == 3) {
                // The bound is tested first: with triples at K and A there is no third rank to
                // look at, and the pair cannot start an airplane of three.
                if (r + 2 > RANK_ACE || c[r + 2] < 3) {
                    r += 2;
                    continue;
                }
                start = r;
                r += 3;
            } else {
                // A later run overwrites an earlier one, so start ends up at the highest run
                // found.
                start = r;
                r += 2;
            }
            continue;
        }
        ++r;
    }
    if (start < 0) return 0;
    // The same scale as in SearchAirplaneWithWings, so an airplane found by the hint search can be
    // compared with a selected one.
    int32_t value = start * 10000;
    if (value <= threshold) return 0;
    // The cards are collected in a separate record, so that play keeps its old content if the
    // count below does not match.
    PlayRecord result;
    SetHead(result, CT_AIRPLANE_WITH_WINGS, CT_AIRPLANE_WITH_WINGS, value, 5 * triples);
    // Six other ranks are enough even for three triples whose 2 x 3 wing cards all differ in rank.
    // Any card left over makes the count fall short, and the selection is refused.
    if (TakeRunAndWings(hand, n, c.c, result, start, triples, 6) != 5 * triples) return 0;
    play = result;
    return 1;
}

// All of a player's cards as an airplane with short wings. The airplane is the last (highest)
// stretch of two or more consecutive ranks with three or more cards each; the cards of every
// other rank, an earlier stretch included, are its wings. Two ranks need fewer than 10 cards in
// all, three at most 14, four or more any number. The play must take every card held: a hand
// whose wings spread over more than six ranks is no airplane.
int32_t CQsjpTable::FindAirplaneLast(const int32_t* hand, int32_t n, const int32_t* counts,
                                     int32_t countsLen, int32_t, PlayRecord& play,
                                     int32_t cardsLeft) {
    if (cardsLeft <= 0 || cardsLeft > PLAY_MAX_CARDS) return 0;
    RankCounters c(counts, countsLen);
    int32_t start = -1, length = 0;
    for (int32_t r = RANK_THREE; r <= RANK_ACE;) {
        // Measures the whole stretch from r. A stretch of one rank is no airplane and its cards
        // stay available as wings.
        int32_t run = 0;
        while (r + run <= RANK_ACE && c[r + run] >= 3) ++run;
        if (run >= 2) {
            start = r;
            length = run;
        }
        // Jumping over the whole stretch keeps its tail from being taken for a new, shorter one;
        // where there is no triple the step must still be 1, or the loop would not end.
        r += run > 0 ? run : 1;
    }
    if (start < 0) return 0;
    // Two triples with 10 cards have full wings, and so do three with 15. Those plays belong to
    // FindAirplaneWithWingsEx.
    if (length == 2 && cardsLeft >= 10) return 0;
    if (length == 3 && cardsLeft > 14) return 0;
    PlayRecord result;
    // The value of the incoming play is not consulted here; whether the airplane beats the last
    // play is decided later, when a candidate is selected.
    SetHead(result, CT_AIRPLANE_WITH_WINGS, CT_AIRPLANE_WITH_WINGS, Order(start) * 10000,
            cardsLeft);
    // Fewer cards taken than held means that some would remain in the hand, which this form does
    // not permit.
    if (TakeRunAndWings(hand, n, c.c, result, start, length, 6) != cardsLeft) return 0;
    play = result;
    return 1;
}

// ---- Choice against the last play ----

int32_t CQsjpTable::SelectCandidateBeating(const PlayRecord& last, PlayCandidates& candidates) {
    // The reference starts as the last play and moves to each accepted candidate, so a later one
    // must beat both. With a pair of value 5 to beat and pairs of 7 and 6 offered, 7 is accepted,
    // 6 then fails against it, and 7 is the choice.
    int32_t refType = last.type;
    uint32_t refValue = static_cast<uint32_t>(last.value);
    int32_t found = -1;
    for (int32_t i = 0; i < candidates.count && i < PLAY_MAX_CANDIDATES; ++i) {
        const PlayRecord& c = candidates.plays[i];
        // On a free lead the reference type is 0, which every mask contains, so the first
        // candidate is accepted and the later ones have to beat it.
        if (!Contains(c.beatMask, refType)) continue;
        // For another type the mask alone decides. For the same type the value must be strictly
        // higher, and runs must also match the last play's number of cards.
        bool replaces = c.type != refType || (static_cast<uint32_t>(c.value) > refValue &&
                                              (!NeedsSameCount(c.type) || c.count == last.count));
        if (!replaces) continue;
        found = i;
        refType = c.type;
        refValue = static_cast<uint32_t>(c.value);
    }
    if (found < 0) return 0;
    // The choice moves to the front and becomes the only entry, so the caller reads plays[0]. When
    // nothing was found the list is left as it came.
    if (found != 0) candidates.plays[0] = candidates.plays[found];
    candidates.count = 1;
    return 1;
}

// ---- Single cards ----

bool CQsjpTable::IsNextOnLastCard(int32_t chair) {
    // The turn passes to the chair that PrevChair gives, so that is the next player. The chair is
    // checked first, before it is used to look up a hand.
    return IsValidChair(chair) && GetHandCount(PrevChair(chair)) == 1;
}

// A card of equal order does not disqualify, so both of two equal top cards count as highest. The
// first -1 ends the list, and an empty list gives true.
bool CQsjpTable::IsHighestCard(int32_t card, const int32_t* cards, int32_t n) {
    int32_t level = GetLevelRank();
    int32_t order = CardOrder(card, level);
    for (int32_t i = 0; i < n && cards[i] != -1; ++i)
        if (CardOrder(cards[i], level) > order) return false;
    return true;
}

int32_t CQsjpTable::FindHighestSingle(const int32_t* hand, int32_t n, PlayRecord& play) {
    int32_t level = GetLevelRank();
    int32_t best = -1, bestOrder = 0;
    for (int32_t i = 0; i < n && hand[i] != -1; ++i) {
        // Ids outside the deck are skipped, so they can neither be ranked nor offered as a play.
        if (hand[i] < 0 || hand[i] >= m_deckSize) continue;
        int32_t order = CardOrder(hand[i], level);
        // Only cards strictly above the play to beat qualify; an equal order is not enough.
        if (order <= play.value) continue;
        if (best == -1 || order > bestOrder) {
            best = hand[i];
            bestOrder = order;
        }
    }
    if (best == -1) return 0;
    // The order of the card becomes the value of the play, the same scale the test above reads on
    // the next search.
    SetHead(play, CT_SINGLE, CT_SINGLE, bestOrder, 1);
    play.cards[0] = best;
    return 1;
}

int32_t CQsjpTable::SortByOrder(int32_t* cards, int32_t n) {
    if (n <= 0) return -1;
    int32_t level = GetLevelRank();
    // Order decides and the id breaks ties, which makes the result the same whatever the input
    // sequence. Order 14 with id 25 gives 14025, above order 13 with id 51 at 13051; this needs
    // ids below 1000. Empty entries get 0 and sink to the end.
    auto key = [&](int32_t card) { return card == -1 ? 0 : CardOrder(card, level) * 1000 + card; };
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = i + 1; j < n; ++j)
            if (key(cards[j]) > key(cards[i])) std::swap(cards[i], cards[j]);
    // After the descending sort this is the highest card, or -1 if the array held only empty
    // entries.
    return cards[0];
}

int32_t CQsjpTable::GetTopCardAbove(int32_t chair, int32_t card, int32_t& out) {
    if (m_handSize <= 0 || m_handSize > MAX_HAND) return 0;
    int32_t cards[MAX_HAND];
    // Presets every slot as empty, so that entries the chair's hand does not fill are not read as
    // cards.
    std::fill(cards, cards + MAX_HAND, -1);
    int32_t count = GetChairCards(chair, cards);
    if (count <= 0) return 0;
    int32_t top = SortByOrder(cards, std::min(count, m_handSize));
    int32_t level = GetLevelRank();
    // An equal card is not above. On any failure out keeps the caller's value, so it may be read
    // only after a return of 1.
    if (top < 0 || CardOrder(top, level) <= CardOrder(card, level)) return 0;
    out = top;
    return 1;
}

// ---- Hint searches ----

// One answer per call. state1 is 0 at the start, the rank of the lower single extra card while
// singles are enumerated (state2 the rank of the higher one), or rank x 100 while a pair of that
// rank is the extra. Only ranks of exactly three cards serve as the triple: fours stay bombs.
int32_t CQsjpTable::SearchThreeWithTwo(const int32_t* hand, int32_t n, const int32_t* counts,
                                       int32_t countsLen, int32_t, PlayRecord& play,
                                       int32_t& state1, int32_t& state2) {
    const int32_t level = GetLevelRank();  // once: a virtual call
    auto orderOf = [level](int32_t rank) { return RankOrder(rank, level); };
    // A negative state is treated as a fresh start.
    if (state1 < 0) state1 = state2 = 0;
    RankCounters c(counts, countsLen);
    // Values are order x 10000, so 70000 asks for order 7, and a cleared play with value 0 lets
    // any triple serve.
    int32_t wanted = play.value / 10000;
    int32_t triple = -1;
    // A triple of exactly the wanted order is the one of the previous answer, as the caller hands
    // that answer back as play. The enumeration then goes on with its next extras.
    for (int32_t r = 0; r < RANK_COUNTERS && triple < 0; ++r)
        if (c[r] == 3 && orderOf(r) == wanted) triple = r;
    if (triple < 0) {
        for (int32_t r = 0; r < RANK_COUNTERS && triple < 0; ++r)
            if (c[r] == 3 && orderOf(r) > wanted) triple = r;
        // The states describe extras of another triple, so a new triple must begin with its own
        // first pair of singles.
        state1 = state2 = 0;
    }
    if (triple < 0) return 0;

    // Two different singles are needed for that form; with fewer, the search goes straight to
    // pairs.
    int32_t singles = 0;
    for (int32_t r = 0; r < RANK_COUNTERS; ++r)
        if (r != triple && c[r] == 1) ++singles;
    // The single (or the rank of two or more cards, for pairs) with the lowest order above.
    auto lowestAbove = [&](int32_t minOrder, bool pairs) {
        int32_t best = -1, bestOrder = 0;
        for (int32_t r = 0; r < RANK_COUNTERS; ++r) {
            if (r == triple || (pairs ? c[r] < 2 : c[r] != 1)) continue;
            int32_t order = orderOf(r);
            if (order <= minOrder) continue;
            if (best == -1 || order < bestOrder) {
                best = r;
                bestOrder = order;
            }
        }
        return best;
    };

    int32_t extra1 = -1, extra2 = -1, pair = -1;
    // The first answer takes the two lowest singles; the second search starts above the first one,
    // so the same card is not used twice.
    if (state1 == 0 && singles >= 2) {
        extra1 = lowestAbove(0, false);
        extra2 = lowestAbove(orderOf(extra1), false);
    } else if (state1 > 0 && state1 < 100 && singles >= 2) {
        // Keeps the lower single and moves the higher one up. With singles a < b < c the answers
        // are a-b, then a-c, then b-c, and after that the pairs.
        int32_t next2 = lowestAbove(orderOf(state2), false);
        if (next2 >= 0) {
            extra1 = state1;
            extra2 = next2;
        } else {
            // The higher single is at its end, so the lower one moves up and the higher restarts
            // just above it.
            int32_t next1 = lowestAbove(orderOf(state1), false);
            if (next1 >= 0) {
                next2 = lowestAbove(orderOf(next1), false);
                if (next2 >= 0) {
                    extra1 = next1;
                    extra2 = next2;
                }
            }
        }
    }
    // No two singles are left or there never were two, so a pair is tried. A half-filled choice is
    // dropped first.
    if (extra1 < 0 || extra2 < 0) {
        extra1 = extra2 = -1;
        // A state below 100 belongs to the singles and starts with the lowest pair. A state of 500
        // says the pair of rank 5 was used last, so the next must have a higher order.
        pair = state1 < 100 ? lowestAbove(0, true) : lowestAbove(orderOf(state1 / 100), true);
        if (pair < 0) {
            // The extras of this triple are used up. The zeroed states make the next call start
            // over, and play is still unchanged.
            state1 = state2 = 0;
            return 0;
        }
    }

    int32_t work[MAX_HAND];
    int32_t count = CopyHand(hand, n, work);
    SetHead(play, CT_THREE_WITH_TWO, CT_THREE_WITH_TWO, orderOf(triple) * 10000, 5);
    TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, triple, 3, -1);
    if (pair >= 0) {
        TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, pair, 2, -1);
        // Remembers the pair in its scaled form, so that the next call continues after it and does
        // not return to the singles.
        state1 = pair * 100;
        state2 = 0;
    } else {
        TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, extra1, 1, -1);
        TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, extra2, 1, -1);
        state1 = extra1;
        state2 = extra2;
    }
    return 1;
}

// The lowest run of `triples` consecutive ranks holding exactly three cards each, above the play,
// with the lowest other cards as wings: ranks in rank order give their cards one by one until
// the play holds 5 x triples cards (the last wing rank may give only part of its cards). Ranks of
// four cards are left out entirely, so no bomb is broken.
int32_t CQsjpTable::SearchAirplaneWithWings(const int32_t* hand, int32_t n, const int32_t* counts,
                                            int32_t countsLen, int32_t, PlayRecord& play,
                                            int32_t triples) {
    if (triples != 2 && triples != 3) return 0;
    int32_t threshold = 0;
    if (!ThresholdOf(play, CT_AIRPLANE_WITH_WINGS, 5 * triples, threshold)) return 0;
    RankCounters c(counts, countsLen);
    int32_t usable[RANK_COUNTERS] = {};
    int32_t usableTotal = 0;
    for (int32_t r = 0; r < RANK_COUNTERS; ++r) {
        // A rank of four or more counts as empty, which bars it from both the run and the wings.
        usable[r] = c[r] >= 4 ? 0 : c[r];
        usableTotal += usable[r];
    }
    // The run needs 3 x triples cards and the wings 2 x triples. With this total assured, the wing
    // loop below always finds enough once a run exists, so the record can be filled in place.
    if (usableTotal < 5 * triples) return 0;
    for (int32_t start = RANK_THREE; start + triples - 1 <= RANK_ACE; ++start) {
        // With a threshold of 50000 the start at rank 5 is skipped and rank 6 is the first one
        // tried.
        if (start * 10000 <= threshold) continue;
        bool run = true;
        // Exactly three usable cards are required in each rank of the run; the loop stops at the
        // first rank that fails.
        for (int32_t r = start; r < start + triples && run; ++r) run = usable[r] == 3;
        if (!run) continue;
        int32_t work[MAX_HAND];
        int32_t count = CopyHand(hand, n, work);
        SetHead(play, CT_AIRPLANE_WITH_WINGS, CT_AIRPLANE_WITH_WINGS, start * 10000, 5 * triples);
        for (int32_t r = start; r < start + triples; ++r)
            TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, r, 3, -1);
        // Two triples need 4 wing cards and three need 6; each rank reduces what is still missing.
        int32_t wings = 2 * triples;
        for (int32_t r = 0; r < RANK_COUNTERS && wings > 0; ++r) {
            if ((r >= start && r < start + triples) || usable[r] == 0) continue;
            // The smaller of the two numbers is taken, so with one wing still missing a rank of
            // two cards gives up only one and the play ends at exactly 5 x triples cards.
            wings -= TakeCardsOfRank(play.cards, PLAY_MAX_CARDS, work, count, r,
                                     std::min(wings, usable[r]), -1);
        }
        return 1;
    }
    return 0;
}
