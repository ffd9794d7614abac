// The hint search stages.
#include "rules/qsjp_hint.h"

// Works out the shape of the hand once, then walks the stages until one of them writes a play into
// out. Each stage first checks that the type to beat admits it and, for most kinds, that the shape
// makes success possible, and only then asks the table's finder. The finders take their threshold
// from out, so it must hold the play to beat before the first stage runs. The chair version below
// collects the hand, the last play and the next player's card count from the table and turns a
// failed search into a cleared play.
bool QsjpHintSearch(CQsjpTable& t, const int32_t* hand, int32_t n, const PlayRecord& last,
                    bool nextHasOneCard, int32_t firstKind, PlayRecord& out, int32_t* state1,
                    int32_t* state2) {
    int32_t counts[RANK_COUNTERS] = {};
    int32_t wild = 0;
    t.CountRanks(hand, n, counts, RANK_COUNTERS, wild);
    const QsjpHandShape shape(counts, wild);
    int32_t ownState1 = 0, ownState2 = 0;
    // Without state from the caller the references bind to the zeroed locals, so the
    // three-with-two search starts its enumeration afresh.
    int32_t& s1 = state1 ? *state1 : ownState1;
    int32_t& s2 = state2 ? *state2 : ownState2;
    const int32_t type = last.type;
    auto open = [&](int32_t own) { return type == 0 || type == own; };
    // A finder that fails leaves the play as it was, so out stays the play to beat for the next.
    out = last;
    auto stage = [&](int32_t k) -> bool {
        switch (k) {
            case 0:
                return open(CT_SINGLE) &&
                       (nextHasOneCard ? t.FindHighestSingle(hand, n, out)
                                       : t.FindSingle(hand, n, counts, RANK_COUNTERS, wild, out));
            case 1:
                return open(CT_PAIR) && shape.MaySameRank(2) &&
                       t.FindPair(hand, n, counts, RANK_COUNTERS, wild, out);
            case 2:
                if (!open(CT_THREE_WITH_TWO)) return false;
                if (!shape.triple) {  // as the finder ends a walk without a triple
                    s1 = s2 = 0;
                    return false;
                }
                return t.SearchThreeWithTwo(hand, n, counts, RANK_COUNTERS, wild, out, s1, s2);
            case 3:
                // Lengths rise and the loop ends at the first one the shape rules out: a hand
                // without a run of 6 has none of 7 either.
                for (int32_t len = 5; len <= 12 && open(CT_STRAIGHT) && shape.MayStraight(len);
                     ++len)
                    if (t.FindStraight(hand, n, counts, RANK_COUNTERS, wild, out, len)) return true;
                return false;
            case 4:
                for (int32_t pairs = 2;
                     pairs <= 12 && open(CT_PAIR_STRAIGHT) && shape.MayPairStraight(pairs); ++pairs)
                    if (t.FindPairStraight(hand, n, counts, RANK_COUNTERS, wild, out, pairs))
                        return true;
                return false;
            case 5:
                for (int32_t k3 = 2;
                     k3 <= 3 && open(CT_AIRPLANE_WITH_WINGS) && shape.MayAirplane(k3); ++k3)
                    if (t.SearchAirplaneWithWings(hand, n, counts, RANK_COUNTERS, wild, out, k3))
                        return true;
                return false;
            case 6:
                // Type 0 passes this test too, so bombs are also offered on a free lead.
                if ((type & CT_MASK_GAME_ALL) != type) return false;
                for (int32_t size = 4; size <= 8 && shape.MaySameRank(size); ++size)
                    if (t.FindBomb(hand, n, counts, RANK_COUNTERS, wild, out, size)) return true;
                return false;
            default:
                return type == 0 && shape.MaySameRank(4) &&
                       t.FindBombWithOne(hand, n, counts, RANK_COUNTERS, wild, out, 5);
        }
    };
    // The unsigned conversion keeps the start in range for a negative firstKind: -1 becomes
    // 4294967295, and modulo 8 that is stage 7.
    const int32_t from = type == 0 ? int32_t(uint32_t(firstKind) % QSJP_HINT_KINDS) : 0;
    for (int32_t i = 0; i < QSJP_HINT_KINDS; ++i)
        if (stage((from + i) % QSJP_HINT_KINDS)) return true;
    return false;
}

PlayRecord QsjpHintForChair(CQsjpTable& t, int32_t chair, int32_t firstKind) {
    int32_t hand[QSJP_HAND_SIZE];
    const int32_t n = t.GetChairCards(chair, hand);
    const PlayStateRecord& state = t.GetPlayState();
    PlayRecord last;
    last.Clear();
    // A lastPlayChair of -1 means there is nothing to beat, so the cleared record stands and the
    // search treats the turn as a free lead.
    if (state.lastPlayChair != -1) last = state.lastPlay;
    PlayRecord play;
    if (QsjpHintSearch(t, hand, n, last, t.IsNextOnLastCard(chair), firstKind, play)) return play;
    // The failed search has left a copy of the last play here; without clearing it the caller
    // would take that play for the hint.
    play.Clear();
    return play;
}
