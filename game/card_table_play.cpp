// The card table view's own hand: card commands and selection, sorting, the searches that
// complete a selection and give hints, playing and passing, the own turn, the clock with its
// time-out play, auto-play and the spectators' request to see cards.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "engine/input_state.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/picture_number.h"
#include "framework/chat_line.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/game_server_client.h"
#include "framework/request_codes.h"
#include "game/card_game_app.h"
#include "game/card_sprite.h"
#include "game/card_table_view.h"
#include "game/player_board.h"
#include "rules/card_game_table.h"
#include "rules/cards.h"
#include "rules/game_helpers.h"
#include "rules/game_state_holder.h"
#include "rules/play_record.h"
#include "side_panel/chat_text_view.h"

namespace {

constexpr uint32_t kHoverAfterRaiseMs = 300;
constexpr uint32_t kAutoPlayAgainMs = 5000;
constexpr uint32_t kLookCardAgainMs = 15000;
constexpr int kSearchLimit = 256;  // plays above plays: a hand of 64 cards has fewer
constexpr int kMaxPlayCards = PLAY_MAX_CARDS;

// The temporary rules object of the card layer, reading cards through the callbacks that are
// installed (so the game's card order stays in place).
struct TempRules {
    CCardGameTable table{-1, -1, 1, 8,       0,  0, 3, 216, 4, 64,  0,
                         0,  0,  0, nullptr, 30, 4, 2, 400, 0, 100, InstalledCardCallbacks()};
};

// Serves two purposes: SearchAbove takes an empty play as nothing to beat, and the hint functions
// take it as no hint stored yet.
bool IsEmptyPlay(const PlayRecord& play) {
    return play.type == 0 || play.count <= 0;
}

// One stage of the search: a finder call on a copy of the play to beat.
using Finder = std::function<int32_t(PlayRecord&)>;

}  // namespace

// ---- Helpers ----

bool CCardTableView::IsFreeLead() {
    const PlayStateRecord* round = GetRoundPlay();
    return !round || round->lastPlayChair < 0;
}

// Returns a default record exactly when IsFreeLead is true, so callers can pass the result on
// without testing the round pointer themselves.
PlayRecord CCardTableView::RoundPlay() {
    const PlayStateRecord* round = GetRoundPlay();
    PlayRecord play;
    if (round && round->lastPlayChair >= 0) play = round->lastPlay;
    return play;
}

int CCardTableView::TurnSeconds() {
    auto* app = dynamic_cast<CCardGameApp*>(GetApp());
    return app ? app->GetTurnSeconds() : 20;
}

int CCardTableView::LevelRank() {
    auto* app = dynamic_cast<CCardGameApp*>(GetApp());
    return app ? app->GetLevelRank() : 0;
}

// ---- Card commands ----

void CCardTableView::OnCardCommand(EventRecord* event) {
    // Spectators get no card handling at all, which also leaves out the cursor changes and the
    // right press on the table.
    if (IsSpectator()) return;
    auto* card = reinterpret_cast<CCardSprite*>(event->param1);
    const auto* input = reinterpret_cast<const InputState*>(event->param2);
    switch (event->code) {
        case CMD_CARD_LBUTTONDOWN:
            if (!IsOwnHandCard(card)) return;
            // The anchor is a hand index, not a sprite. Later drag events mark everything between
            // it and the card under the pointer.
            m_dragAnchor = card->m_index;
            card->m_marked = true;
            card->Refresh();
            return;
        case CMD_CARD_DRAG: {
            if (!IsOwnHandCard(card) || !input) return;
            CCardSprite* hand[kMaxCardSprites];
            const int n = GetHandSprites(hand, kMaxCardSprites);
            if (n == 0) return;
            CCardSprite* under = nullptr;
            for (int i = 0; i < n; ++i) {
                EntityBase* body = hand[i]->GetBody();
                if (input->x < body->GetLeft() || input->x > body->GetRight()) continue;
                // Cards overlap, so several bodies can span the same x. The one with the highest
                // depth is the one the player sees there. Only x is compared, so a drag may wander
                // above or below the row.
                if (!under || body->GetZ() > under->GetBody()->GetZ()) under = hand[i];
            }
            // With no card at that x, the drag runs to an end of the hand: the last sprite when
            // the pointer is right of the card that sent the event, else the first.
            if (!under) under = input->x > card->GetX() ? hand[n - 1] : hand[0];
            // A drag that arrives without an anchor only sets one. Marking starts with the next
            // drag event.
            if (m_dragAnchor < 0) {
                m_dragAnchor = under->m_index;
                return;
            }
            // The range works in both directions: anchor 7 and pointer on 3 marks indices 3 to 7.
            // Marks are rewritten for the whole hand, so pulling the drag back unmarks the cards
            // it leaves.
            const int low = std::min(m_dragAnchor, under->m_index);
            const int high = std::max(m_dragAnchor, under->m_index);
            for (int i = 0; i < n; ++i) {
                hand[i]->m_marked = hand[i]->m_index >= low && hand[i]->m_index <= high;
                hand[i]->Refresh();
            }
            return;
        }
        case CMD_CARD_LBUTTONUP:
            OnCardsReleased();
            return;
        case CMD_CARD_RBUTTONDOWN:
            PlayRaised();
            return;
        case CMD_RIGHT_PRESS:  // anywhere on the table, from the input listener
            // Only a press with no hovered id clears the selection, so a right press on a card
            // does not lower the cards it is meant to play.
            if (!input || input->hoveredId != 0) return;
            LowerAll();
            UpdateThrowButton();
            return;
        case CMD_CARD_MOUSEENTER:
            SetCursor(m_handCursor);
            if (!IsOwnHandCard(card) || card->m_hover) return;
            // Clears the hover of the other own cards first, so at most one of them is tinted even
            // if a leave event did not come.
            for (CCardSprite* other : m_cards)
                if (other != card && IsOwnHandCard(other) && other->m_hover) {
                    other->m_hover = false;
                    other->Refresh();
                }
            // A card that has just been raised does not hover at once: 120 ms after the raise the
            // test fails, 301 ms after it the test holds.
            card->m_hover = GetTime() - card->m_raiseTime > kHoverAfterRaiseMs;
            card->Refresh();
            return;
        case CMD_CARD_MOUSELEAVE:
            SetCursor(m_arrowCursor);
            if (!card) return;
            card->m_hover = false;
            card->Refresh();
            return;
        default:
            return;
    }
}

// Ends a click or drag. If all marked cards are already raised they go down; a mixed or lowered
// set goes up as a whole. After raising, the selection is completed from the hand or, failing
// that, trimmed to a play it contains.
void CCardTableView::OnCardsReleased() {
    CCardSprite* hand[kMaxCardSprites];
    const int n = GetHandSprites(hand, kMaxCardSprites);
    int raised = 0, lowered = 0;
    for (int i = 0; i < n; ++i)
        if (hand[i]->m_marked) ++(hand[i]->m_raised ? raised : lowered);
    // Cleared before the cards change, so the next drag cannot continue from this one's starting
    // card.
    m_dragAnchor = -1;
    if (raised > 0 && lowered == 0) {
        for (int i = 0; i < n; ++i)
            if (hand[i]->m_marked) hand[i]->Lower();
    } else {
        const int marked = raised + lowered;
        for (int i = 0; i < n; ++i)
            if (hand[i]->m_marked) hand[i]->RaiseTimed();
        // A single clicked card is not trimmed, since the player may be building a play card by
        // card. Only a release with several marked cards gets that far.
        if (!PickPlayFromRaised() && marked > 1) {
            int32_t ids[kMaxPlayCards];
            const int k = GetRaisedCards(ids, kMaxPlayCards);
            PlayRecord best, found;
            bool have = false;
            // On a free lead five or more raised cards are searched for each of these kinds, and
            // the best score wins. Only raised cards are passed in, so nothing is added here.
            if (k >= 5 && IsFreeLead()) {
                int bestScore = -1;
                for (int32_t kind : {CT_AIRPLANE_WITH_WINGS, CT_THREE_WITH_TWO, CT_AIRPLANE,
                                     CT_PAIR_STRAIGHT, CT_STRAIGHT}) {
                    int32_t out[kMaxPlayCards];
                    if (!FindPlayAboveLongest(ids, k, out, kMaxPlayCards, PlayRecord{}, &found,
                                              kind, 0))
                        continue;
                    // Distinct ranks outweigh the card count: five cards of five ranks score 5005,
                    // while five cards of two ranks score 2005. On equal scores the kind listed
                    // earlier stays.
                    const int score =
                        1000 * CountDistinctRanks(found.cards, found.count) + found.count;
                    if (score > bestScore) {
                        bestScore = score;
                        best = found;
                        have = true;
                    }
                }
            } else if (k >= 5 && RoundPlay().count >= 4) {
                // In a round the raised cards are searched only for the kind that lies on the
                // table, and only when that play has at least four cards.
                const PlayRecord round = RoundPlay();
                int32_t out[kMaxPlayCards];
                have = FindPlayAbove(ids, k, out, kMaxPlayCards, round, &best, round.type, 0);
            }
            if (have) {
                // RaiseCards lowers nothing, so the raised cards that do not belong to the play
                // must go down first. If no play was found, the selection stays as the player made
                // it.
                LowerAll();
                RaiseCards(best.cards, best.count);
            }
        }
    }
    PlaySound("Snd_HitCard");
    UpdateThrowButton();
}

// Tries to complete the raised cards to a play from the whole hand. Returns 1 after raising the
// missing cards, or 0 with the selection unchanged.
int CCardTableView::PickPlayFromRaised() {
    int32_t hand[kMaxCardSprites], raised[kMaxPlayCards];
    const int n = GetHandCards(hand, kMaxCardSprites);
    const int k = GetRaisedCards(raised, kMaxPlayCards);
    // With nothing raised there is no wish to complete, and with the whole hand raised there is
    // nothing left to add.
    if (k == 0 || k >= n) return 0;
    int32_t selected[RANK_COUNTERS];
    RankCountsOf(raised, k, selected);
    const bool free = IsFreeLead();
    const PlayRecord round = RoundPlay();
    for (int32_t kind :
         {CT_THREE_WITH_TWO, CT_AIRPLANE, CT_STRAIGHT, CT_AIRPLANE_WITH_WINGS, CT_FOUR_JOKERS}) {
        // The kinds are tried in list order and the first that fits wins. In a round the search
        // itself refuses a kind that does not go with the play on the table, so most of these
        // turns find nothing.
        PlayRecord found;
        int32_t out[kMaxPlayCards];
        const int ok =
            free ? FindPlayAboveLongest(hand, n, out, kMaxPlayCards, PlayRecord{}, &found, kind, 1)
                 : FindPlayAbove(hand, n, out, kMaxPlayCards, round, &found, kind, 1);
        if (!ok) continue;
        int32_t counts[RANK_COUNTERS];
        PlayRankCounts(found, counts);
        // The play must hold at least as many cards of each rank as are raised. With two sevens
        // and an eight raised, a straight with a single seven is passed over.
        if (!CoversCounts(counts, selected, RANK_COUNTERS)) continue;
        // The search may have picked other cards of the same ranks. Without this exchange
        // RaiseCards would raise those beside the chosen ones, and the selection would hold more
        // than the play.
        PutChosenInPlay(found, raised, k);
        RaiseCards(found.cards, found.count);
        UpdateThrowButton();
        return 1;
    }
    return 0;
}

void CCardTableView::UpdateThrowButton() {
    m_raisedCount = CountRaised();
    // Disabled first and enabled only on the last line, so each early return leaves the button
    // off.
    if (m_throwButton) m_throwButton->EnableWithEvent(false);
    if (m_raisedCount == 0) {
        // An empty selection also forgets the group button, so pressing that button again raises
        // its group instead of only clearing it.
        m_lastSortButton = 0;
        return;
    }
    int32_t ids[kMaxPlayCards];
    const int k = GetRaisedCards(ids, kMaxPlayCards);
    TempRules rules;
    PlayCandidates candidates;
    // The same raised cards can be read as more than one play. The button stays off if there is no
    // reading, or if none of them beats the round's play.
    if (!rules.table.FindPlays(OwnChair(), ids, k, candidates, kPlayTypeMask)) return;
    bool playable = true;
    if (IsFreeLead())
        rules.table.SelectBestCandidate(candidates);
    else
        playable = rules.table.SelectCandidateBeating(RoundPlay(), candidates) != 0;
    if (playable && m_throwButton) m_throwButton->EnableWithEvent(true);
}

// ---- Raising and lowering ----

void CCardTableView::LowerAll() {
    for (CCardSprite* card : m_cards)
        if (IsOwnHandCard(card) && card->m_raised) card->Lower();
    // Only the count is reset here. The throw button keeps its state until the caller runs
    // UpdateThrowButton.
    m_raisedCount = 0;
}

// Adds to the selection and does not lower other cards, so callers that want exactly these cards
// call LowerAll first. Negative ids are skipped.
void CCardTableView::RaiseCards(const int32_t* ids, int n) {
    for (int i = 0; i < n; ++i) {
        if (ids[i] < 0) continue;
        CCardSprite* card = FindSpriteOfChair(OwnChair(), ids[i]);
        if (card && card->m_cardId == ids[i]) card->Raise();
    }
}

void CCardTableView::RaiseRank(int rank) {
    for (CCardSprite* card : m_cards)
        if (IsOwnHandCard(card) && CardRank(card->m_cardId) == rank) card->Raise();
}

// Takes the cards of the ranks held that many times, finds the lowest by the order for the current
// level and raises its whole rank. Returns 0 if there is no such rank.
int CCardTableView::RaiseGroupOfSize(int size) {
    int32_t ids[kMaxCardSprites];
    const int n = GetCardsOfRankCount(size, ids, kMaxCardSprites);
    if (n == 0) return 0;
    const int level = LevelRank();
    int lowest = ids[0];
    for (int i = 1; i < n; ++i)
        if (CardOrder(ids[i], level) < CardOrder(lowest, level)) lowest = ids[i];
    RaiseRank(CardRank(lowest));
    return 1;
}

// Chooses the lead for a timed-out turn. It raises the whole rank of the lowest card, so a pair or
// triple leaves the hand together.
void CCardTableView::RaiseSmallest() {
    int32_t hand[kMaxCardSprites];
    const int n = GetHandCards(hand, kMaxCardSprites);
    if (n == 0) return;
    const int level = LevelRank();
    int lowest = hand[0];
    for (int i = 1; i < n; ++i)
        if (CardOrder(hand[i], level) < CardOrder(lowest, level)) lowest = hand[i];
    int32_t counts[RANK_COUNTERS];
    CountRanks(hand, n, counts);
    const int rank = CardRank(lowest);
    // A rank held four or more times is not led just because it is low. With the lowest rank held
    // four times and a higher one held once, the loop below raises the single card. The range test
    // keeps the rank inside the counters.
    if (rank > 0 && rank < RANK_COUNTERS && counts[rank] <= 3) {
        RaiseRank(rank);
        return;
    }
    // Sizes go upward, so a big group is raised only when the hand has no smaller one.
    for (int size = 1; size <= 8; ++size)
        if (RaiseGroupOfSize(size)) return;
}

void CCardTableView::RaiseRanksWithCount(int count) {
    int32_t ids[kMaxCardSprites];
    const int n = GetCardsOfRankCount(count, ids, kMaxCardSprites);
    RaiseCards(ids, n);
}

int CCardTableView::RaiseFirstPlay(const int32_t* cards, int n, int32_t typeMask, int wild) {
    PlayRecord found;
    int32_t out[kMaxPlayCards];
    // The second search uses the opposite wild setting and runs only if the first fails. The empty
    // record means there is no play to beat.
    if (!FindPlayAbove(cards, n, out, kMaxPlayCards, PlayRecord{}, &found, typeMask, wild) &&
        !FindPlayAbove(cards, n, out, kMaxPlayCards, PlayRecord{}, &found, typeMask, !wild))
        return 0;
    RaiseCards(found.cards, found.count);
    return 1;
}

int CCardTableView::RaisePlayOfType(int32_t typeMask, int wild) {
    int32_t hand[kMaxCardSprites];
    const int n = GetHandCards(hand, kMaxCardSprites);
    return RaiseFirstPlay(hand, n, typeMask, wild);
}

// ---- Sorting ----

void CCardTableView::SortHand(int mode) {
    CCardSprite* hand[kMaxCardSprites];
    const int n = GetHandSprites(hand, kMaxCardSprites);
    if (n == 0) return;
    int32_t ids[kMaxCardSprites], counts[RANK_COUNTERS];
    for (int i = 0; i < n; ++i) ids[i] = hand[i]->m_cardId;
    // Counted once before sorting, because modes 5 and 6 need the count of a card's rank for every
    // comparison.
    CountRanks(ids, n, counts);
    const int level = LevelRank();
    auto key = [&](const CCardSprite* card) -> long long {
        const int id = card->m_cardId;
        const long long order = CardOrder(id, level), suit = CardSuit(id);
        const int rank = CardRank(id);
        const long long held = rank > 0 && rank < RANK_COUNTERS ? counts[rank] : 0;
        switch (mode) {
            case 1:
            case 4:
                // Order decides and suit breaks ties: order 12 with suit 2 gives 122, order 11
                // with suit 3 gives 113. This holds while suits stay below 10.
                return suit + 10 * order;
            case 3:
                // Here suit decides and order comes second: suit 3 with order 5 gives 3005, above
                // suit 2 with order 12 at 2012.
                return order + 1000 * suit;
            case 5:
            case 6:
                // The rank's count outweighs everything else: a pair of order 5 and suit 1 gives
                // 200051, a single card of order 12 and suit 3 gives 100123.
                return suit + 10 * (order + 10000 * held);
            default:
                // Any other mode sorts by the present index, which leaves the hand in its order.
                return card->m_index;
        }
    };
    // Modes 4 and 5 use the same keys as 1 and 6 but ascend.
    const bool descending = mode == 1 || mode == 3 || mode == 6;
    for (int i = 0; i < n; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j) {
            const long long a = key(hand[j]), b = key(hand[best]);
            if (descending ? a > b : a < b) best = j;
        }
        std::swap(hand[i], hand[best]);
    }
    // The leftmost target is read before the loop below overwrites the targets. With minX 100 and
    // a spacing of 20, the card at index 3 gets 160.
    int minX = hand[0]->m_targetX;
    for (int i = 1; i < n; ++i) minX = std::min(minX, hand[i]->m_targetX);
    for (int k = 0; k < n; ++k) {
        // The index must be set before Refresh, which places the card by its index in the group.
        hand[k]->m_index = k;
        hand[k]->m_targetX = k * hand[k]->GetCardSpacing() + minX;
        hand[k]->m_targetY = int(hand[k]->GetY());
        hand[k]->Refresh();
    }
}

void CCardTableView::OnSortBigSmall() {
    PlaySound("snd_sort");
    // Coming from the suit order, the mode saved before it is restored first and then switched: a
    // saved 1 becomes 4, and any other saved mode becomes 1.
    if (m_sortMode == 3) m_sortMode = m_savedSortMode;
    const int old = m_sortMode;
    m_sortMode = old == 1 ? 4 : 1;
    if (PictureButton* button = m_sortButtons[4]) {
        PictureView view;
        GetRes(&view, old == 1 ? "btn_SortSmall" : "btn_SortBig", 0);
        // If the picture cannot be found, the button keeps the one it has.
        if (view.record) button->SetPicture(&view, true);
        button->Invalidate();
    }
    SortHand(m_sortMode);
}

void CCardTableView::OnSortByCount() {
    PlaySound("snd_sort");
    // Repeated presses alternate between 5 and 6. Entering 5 stores the mode being left, which
    // after the first round is 6.
    if (m_sortMode == 5) {
        m_sortMode = 6;
    } else {
        m_savedSortMode = m_sortMode;
        m_sortMode = 5;
    }
    SortHand(m_sortMode);
}

void CCardTableView::OnSortBySuit() {
    PlaySound("snd_sort");
    if (m_sortMode == 3) {
        // A second press returns to the mode in use before: from 4 the first press saves 4 and
        // sets 3, the next sets 4 again.
        m_sortMode = m_savedSortMode;
    } else {
        m_savedSortMode = m_sortMode;
        m_sortMode = 3;
    }
    SortHand(m_sortMode);
}

// The group buttons: a second press of the same button only forgets it.
static void SortGroup(CCardTableView* view, int command, int& lastButton,
                      const std::function<void()>& raise) {
    // Both paths start from an empty selection, so a group replaces whatever was raised by hand or
    // by another group button.
    view->LowerAll();
    if (lastButton == command) {
        view->UpdateThrowButton();
        lastButton = 0;
    } else {
        raise();
        view->UpdateThrowButton();
        // Set after UpdateThrowButton, because lastButton refers to m_lastSortButton, which that
        // call clears when nothing is raised. In the other order a button without cards would not
        // be remembered.
        lastButton = command;
    }
}

void CCardTableView::OnSortSingle(int command) {
    PlaySound("Snd_HitCard");
    SortGroup(this, command, m_lastSortButton, [this] { RaiseRanksWithCount(1); });
    // Sorts by the current mode again, which also refreshes the cards in their new raised state.
    SortHand(m_sortMode);
}

void CCardTableView::OnSortPair(int command) {
    PlaySound("Snd_HitCard");
    SortGroup(this, command, m_lastSortButton, [this] { RaiseRanksWithCount(2); });
    SortHand(m_sortMode);
}

void CCardTableView::OnSortTriple(int command) {
    PlaySound("Snd_HitCard");
    SortGroup(this, command, m_lastSortButton, [this] { RaiseRanksWithCount(3); });
    SortHand(m_sortMode);
}

void CCardTableView::OnSortBomb(int command) {
    PlaySound("Snd_HitCard");
    SortGroup(this, command, m_lastSortButton, [this] {
        // The four jokers are searched as a play, the rest by rank count. Raising adds up, so all
        // these groups stand raised together and may be more than one play.
        RaisePlayOfType(CT_FOUR_JOKERS, 1);
        for (int count = 4; count <= 8; ++count) RaiseRanksWithCount(count);
    });
    SortHand(m_sortMode);
}

// ---- Searches ----

// The search of FindPlayAbove and FindPlayAboveLongest: the stages in order, each only for a
// kind in the mask and a play to beat of that kind (or none); lengths ascending or, for the
// longest form, descending.
static int SearchAbove(const int32_t* hand, int n, PlayRecord last, PlayRecord* out,
                       int32_t typeMask, int wild, bool longest) {
    TempRules rules;
    CCardGameTable& t = rules.table;
    // Must come before the cards are counted, so that counting and finders work under the same
    // options. The rules object belongs to this call, so the change does not reach the next
    // search.
    if (!wild) t.m_tableOptions &= ~TABLE_OPT_WILD_CARDS;
    int32_t counts[RANK_COUNTERS] = {};
    int32_t wildCount = 0;
    t.CountRanks(hand, n, counts, RANK_COUNTERS, wildCount);
    const bool empty = IsEmptyPlay(last);
    auto allowed = [&](int32_t kind, int32_t over) {
        // Without a play to beat only the mask matters. Otherwise the play's type must also share
        // a bit with the types this stage may be tried over.
        return (typeMask & kind) && (empty || (last.type & over));
    };
    auto attempt = [&](const Finder& find) {
        // A finder writes into the record it gets. Each attempt starts from a fresh copy, so a
        // failed length or kind does not change the play the next one has to beat.
        PlayRecord work = last;
        if (!find(work)) return false;
        *out = work;
        return true;
    };
    auto lengths = [&](int from, int to, const std::function<bool(int)>& one) {
        // For a straight of 5 to 12 the normal form tries 5 first and the longest form 12 first.
        // Both stop at the first length that succeeds.
        if (longest) {
            for (int len = to; len >= from; --len)
                if (one(len)) return true;
        } else {
            for (int len = from; len <= to; ++len)
                if (one(len)) return true;
        }
        return false;
    };
    auto run = [&](int32_t kind, int from, int to, int32_t over,
                   int32_t (CCardGameTable::*finder)(const int32_t*, int32_t, const int32_t*,
                                                     int32_t, int32_t, PlayRecord&, int32_t)) {
        if (!allowed(kind, over)) return false;
        return lengths(from, to, [&](int len) {
            return attempt([&](PlayRecord& p) {
                return (t.*finder)(hand, n, counts, RANK_COUNTERS, wildCount, p, len);
            });
        });
    };
    auto single = [&](int32_t kind,
                      int32_t (CCardGameTable::*finder)(const int32_t*, int32_t, const int32_t*,
                                                        int32_t, int32_t, PlayRecord&)) {
        if (!allowed(kind, kind)) return false;
        return attempt([&](PlayRecord& p) {
            return (t.*finder)(hand, n, counts, RANK_COUNTERS, wildCount, p);
        });
    };
    // The order of the stages decides the result, as the first success ends the search. Plain
    // plays therefore come before bombs and jokers when the mask allows both.
    if (single(CT_SINGLE, &CCardGameTable::FindSingle)) return 1;
    if (single(CT_PAIR, &CCardGameTable::FindPair)) return 1;
    if (single(CT_TRIPLE, &CCardGameTable::FindTriple)) return 1;
    if (single(CT_THREE_WITH_TWO, &CCardGameTable::FindThreeWithTwo)) return 1;
    if (run(CT_STRAIGHT, 5, 12, CT_STRAIGHT, &CCardGameTable::FindStraight)) return 1;
    if (run(CT_PAIR_STRAIGHT, 2, 12, CT_PAIR_STRAIGHT, &CCardGameTable::FindPairStraight)) return 1;
    if (run(CT_AIRPLANE, 2, 12, CT_AIRPLANE, &CCardGameTable::FindAirplane)) return 1;
    if (run(CT_AIRPLANE_WITH_WINGS, 2, 12, CT_AIRPLANE_WITH_WINGS,
            &CCardGameTable::FindAirplaneWithWings))
        return 1;
    // The mask given as the fourth argument, not the bomb kind itself, decides over which plays a
    // bomb is tried.
    if (run(CT_BOMB, 4, 8, CT_MASK_BOMB, &CCardGameTable::FindBomb)) return 1;
    // These two stages run only without a play to beat. The 0 for the types to beat does not
    // matter then, since an empty play passes that test.
    if (empty && run(CT_STRAIGHT_FLUSH, 5, 5, 0, &CCardGameTable::FindStraightFlush)) return 1;
    if (empty && run(CT_LONG_BOMB, 6, 10, 0, &CCardGameTable::FindLongBomb)) return 1;
    if (single(CT_FOUR_JOKERS, &CCardGameTable::FindFourJokers)) return 1;
    // The stage above covers only a play of the same kind. This one tries the jokers over the
    // other types in CT_MASK_JOKERS.
    if (!empty && allowed(CT_FOUR_JOKERS, CT_MASK_JOKERS) && attempt([&](PlayRecord& p) {
            return t.FindFourJokers(hand, n, counts, RANK_COUNTERS, wildCount, p);
        }))
        return 1;
    return 0;
}

static int CopyFound(const PlayRecord& found, int32_t* outIds, int outCap) {
    // Limited by the play, the caller's room and the record's capacity. A room of zero copies
    // nothing.
    const int count = std::min({found.count, outCap, kMaxPlayCards});
    for (int i = 0; i < count; ++i) outIds[i] = found.cards[i];
    return count;
}

int CCardTableView::FindPlayAbove(const int32_t* hand, int n, int32_t* outIds, int outCap,
                                  PlayRecord last, PlayRecord* out, int32_t typeMask, int wild) {
    PlayRecord found;
    // On failure neither the record nor the id list is touched, so a caller keeps what it had. The
    // longest form does the same.
    if (!SearchAbove(hand, n, last, &found, typeMask, wild, false)) return 0;
    *out = found;
    if (outIds) CopyFound(found, outIds, outCap);
    return 1;
}

int CCardTableView::FindPlayAboveLongest(const int32_t* hand, int n, int32_t* outIds, int outCap,
                                         PlayRecord last, PlayRecord* out, int32_t typeMask,
                                         int wild) {
    PlayRecord found;
    if (!SearchAbove(hand, n, last, &found, typeMask, wild, true)) return 0;
    *out = found;
    if (outIds) CopyFound(found, outIds, outCap);
    return 1;
}

// Climbs from play to play until one uses up the ranks it touches, so the hint does not split a
// pair or a bomb. Returns 0 when the climb ends without one.
int CCardTableView::FindWholeGroupHint() {
    int32_t hand[kMaxCardSprites], handCounts[RANK_COUNTERS];
    const int n = GetHandCards(hand, kMaxCardSprites);
    RankCountsOf(hand, n, handCounts);
    // The stored hint is the starting point, so each press of the hint button moves on to the next
    // higher play. Without one the climb starts at the play on the table.
    PlayRecord start = IsEmptyPlay(m_wholeGroupHint) ? RoundPlay() : m_wholeGroupHint;
    // Each step needs a play above the last one. The limit ends the loop even if the finders
    // should go round in a circle.
    for (int step = 0; step < kSearchLimit; ++step) {
        PlayRecord found;
        // The stored hint is kept on this exit, so a later call fails here again until Hint or a
        // new turn clears it.
        if (!FindPlayAbove(hand, n, nullptr, 0, start, &found, HintTypeMask(), 1)) return 0;
        if (TakesRanksWhole(found, handCounts)) {
            m_wholeGroupHint = found;
            RaiseCards(found.cards, found.count);
            UpdateThrowButton();
            PlaySound("Snd_HitCard");
            return 1;
        }
        start = found;
    }
    return 0;
}

// Offers first the plays that keep ranks together, one per press, then the plays that may split
// them. Only when nothing beats the round does it pass.
void CCardTableView::Hint() {
    if (IsFreeLead()) return;
    LowerAll();
    if (FindWholeGroupHint()) return;
    int32_t hand[kMaxCardSprites];
    const int n = GetHandCards(hand, kMaxCardSprites);
    auto take = [&](const PlayRecord& above) {
        PlayRecord found;
        if (!FindPlayAbove(hand, n, nullptr, 0, above, &found, HintTypeMask(), 1)) return false;
        m_hintRecord = found;
        RaiseCards(found.cards, found.count);
        UpdateThrowButton();
        PlaySound("Snd_HitCard");
        return true;
    };
    // Continue the splitting hints above the last one shown.
    if (!IsEmptyPlay(m_hintRecord)) {
        if (take(m_hintRecord)) return;
        // The splitting hints are used up, so the cycle starts over with the whole groups,
        // searched from the play on the table again.
        m_wholeGroupHint.Clear();
        if (FindWholeGroupHint()) {
            m_hintRecord.Clear();
            return;
        }
    }
    // Reached on the first splitting hint, or when a cycle restarts and the hand has no whole
    // group to offer. A failure here means the round's play cannot be beaten, hence the pass.
    if (!take(RoundPlay())) SendPass();
}

// Only raises the cards. PlayForTimeout decides afterwards whether they are played or the turn is
// passed. With nothing found the hand stays lowered.
void CCardTableView::ChooseAutoPlay() {
    if (IsFreeLead()) return;
    LowerAll();
    PlayRecord play;
    bool whole = false;
    if (FindAutoPlay(kPlayTypeMask, &play, &whole)) RaiseCards(play.cards, play.count);
    UpdateThrowButton();
}

bool CCardTableView::FindAutoPlay(int32_t typeMask, PlayRecord* play, bool* whole) {
    int32_t hand[kMaxCardSprites], handCounts[RANK_COUNTERS];
    const int n = GetHandCards(hand, kMaxCardSprites);
    RankCountsOf(hand, n, handCounts);
    // Tries without wild cards first, so they are spent only when the hand has no other answer at
    // this step.
    auto next = [&](const PlayRecord& above, PlayRecord* found) {
        return FindPlayAbove(hand, n, nullptr, 0, above, found, typeMask, 0) ||
               FindPlayAbove(hand, n, nullptr, 0, above, found, typeMask, 1);
    };
    PlayRecord previous = RoundPlay(), found;
    *whole = false;
    int step = 0;
    for (; step < kSearchLimit && next(previous, &found); ++step) {
        // The first and lowest play is kept as the fallback. It is replaced only if a higher one
        // takes its ranks whole.
        if (step == 0) *play = found;
        if (TakesRanksWhole(found, handCounts)) {
            *play = found;
            *whole = true;
            return true;
        }
        previous = found;
    }
    return step > 0;  // the first play found, which splits a rank
}

// ---- Playing and passing ----

int CCardTableView::PlayRaised() {
    // The button doubles as the rule check: UpdateThrowButton enables it only for raised cards
    // that make an acceptable play. A right click on a card therefore passes the same test as the
    // button.
    if (IsSpectator() || !IsButtonShownAndEnabled(m_throwButton)) return 0;
    int32_t ids[kMaxPlayCards];
    const int n = GetRaisedCards(ids, kMaxPlayCards);
    if (n == 0) return 0;
    // Hidden before sending, so a second click during the request cannot send the play again.
    HidePlayButtons();
    const int result = ThrowSelected(ids, n);
    CGameStateHolder* holder = GetHolder();
    // A refused play gives the buttons back, but only while it is still the own turn, which may
    // have ended during the request.
    if (result != ERR_SUCCESS && holder && holder->GetCurrentChair() == OwnChair())
        ShowTurnButtons();
    return result;
}

// Reads the cards again instead of relying on the button's state, because the round may have
// changed since it was enabled.
int CCardTableView::ThrowSelected(const int32_t* cards, int n) {
    TempRules rules;
    PlayCandidates candidates;
    if (!rules.table.FindPlays(OwnChair(), cards, n, candidates, kPlayTypeMask))
        return kGameDataFailed;
    if (IsFreeLead())
        rules.table.SelectBestCandidate(candidates);
    else if (!rules.table.SelectCandidateBeating(RoundPlay(), candidates))
        return kGameDataFailed;
    // The selection above has to leave its choice in the first place of the list, since only that
    // entry is sent.
    return SendOwnPlay(candidates.plays[0]);
}

int CCardTableView::SendOwnPlay(const PlayRecord& play) {
    CGameApp* app = GetApp();
    if (!app) return kGameDataFailed;
    PlayCardsRecord record;
    record.userId = app->GetUserID();
    record.roomId = app->GetRoomID();
    record.tableNo = app->GetTableNo();
    record.chair = app->GetChairNo();
    record.nextChair = GetNextChair(app->GetChairNo());
    record.play = play;
    return SendThrow(record);
}

int CCardTableView::SendPass() {
    // Passing needs the visible, enabled button, which ShowTurnButtons gives only when there is a
    // play to beat. A hint or time-out on a free lead therefore cannot pass.
    if (IsSpectator() || !IsButtonShownAndEnabled(m_passButton)) return 0;
    HidePlayButtons();
    LowerAll();
    const PlayStateRecord* round = GetRoundPlay();
    // The request names the chair whose play is being passed on, or -1 if there is no round.
    return SendPassRequest(round ? round->lastPlayChair : -1);
}

void CCardTableView::HidePlayButtons() {
    ShowButton(m_throwButton, false);
    ShowButton(m_passButton, false);
    ShowButton(m_hintButton, false);
}

// ---- The own turn ----

void CCardTableView::BeginOwnTurn() {
    CGameStateHolder* holder = GetHolder();
    // Replays and spectators follow the turn without buttons, window flash or automatic passing.
    if (IsReplaying() || IsSpectator() || !holder || holder->GetCurrentChair() != OwnChair())
        return;
    FlashMainWindow();
    ShowTurnButtons();
    if (IsFreeLead()) {
        // A new trick starts, so the cards of the last one are retired, and no search for an
        // answer is needed.
        RetirePlayedCards(-1);
        return;
    }
    int32_t hand[kMaxCardSprites];
    const int n = GetHandCards(hand, kMaxCardSprites);
    const PlayRecord round = RoundPlay();
    PlayRecord found;
    if (!FindPlayAbove(hand, n, nullptr, 0, round, &found, kPlayTypeMask, 1)) {
        const bool topSingle = round.type == CT_SINGLE && round.count >= 1 &&
                               CardRank(round.cards[0]) == RANK_HIGH_JOKER;
        // The pass is automatic only with three cards or fewer, when the hand is shorter than the
        // play or faces a single high joker. Two cards against a straight of five pass after a
        // second; ten cards that cannot answer only get the blinking hint.
        if (n <= 3 && (n < round.count || topSingle)) {
            EventRecord pass;
            MakeEventRecord(&pass, GetId(), CMD_AUTO_PASS, 0, 0);
            ActionDelay(1000, &pass);
        } else {
            BlinkPassHint();
        }
    }
    // Hints from an earlier turn would start above a play that no longer lies on the table.
    m_hintRecord.Clear();
    m_wholeGroupHint.Clear();
}

void CCardTableView::ShowTurnButtons() {
    ShowButton(m_throwButton, true);
    // Off until the update at the end has looked at the selection. Cards raised before the turn
    // began can so enable the button at once.
    if (m_throwButton) m_throwButton->EnableWithEvent(false);
    const bool free = IsFreeLead();
    for (PictureButton* button : {m_passButton, m_hintButton}) {
        // Pass and hint make sense only against a play, so on a free lead they are both hidden and
        // disabled.
        ShowButton(button, !free);
        if (button) button->EnableWithEvent(!free);
    }
    UpdateThrowButton();
}

void CCardTableView::BlinkPassHint() {
    if (!m_passHint) return;
    // A blink still running would hide the hint at its own end, in the middle of the new one.
    StopActions(m_passHint->GetId());
    m_passHint->Show();
    m_passHint->Invalidate();
    // The group runs the animation first and hides the hint only as its next step.
    BeginGroup();
    ActionAnimate(m_passHint, 0, 1, 0, 0, nullptr);
    NextGroup();
    ActionShow(m_passHint, false, nullptr);
    EndGroup();
}

// ---- Clock and time-out ----

void CCardTableView::StartClock() {
    // Without this a restart would leave two repeating events, and the clock would count down
    // twice as fast.
    if (!(m_clockRepeat == ActionHandle{})) StopAction(m_clockRepeat);
    EventRecord tick;
    MakeEventRecord(&tick, GetId(), CMD_CLOCK_TICK, 0, 0);
    m_clockRepeat = ActionRepeatEvent(1000, -1, &tick);
    ShowButton(m_clock, true);
    // Starting and stopping the clock both reset the auto-play display locally. Nothing is sent
    // from here.
    SetAutoPlay(0);
    if (CPlayerBoard* own = GetBoard(0)) own->ShowAutoPlay(false);
}

void CCardTableView::StopClock() {
    if (!(m_clockRepeat == ActionHandle{})) StopAction(m_clockRepeat);
    // Forgets the handle, so a later start or stop does not stop an action that has already ended.
    m_clockRepeat = ActionHandle{};
    ShowButton(m_clock, false);
    SetAutoPlay(0);
    if (CPlayerBoard* own = GetBoard(0)) own->ShowAutoPlay(false);
}

void CCardTableView::OnClockTick() {
    if (!m_clock) return;
    const int value = m_clock->GetValue();
    if (value > 0) {
        // While time remains the counter stays at zero, which makes the first tick at zero
        // recognizable below.
        m_timeoutTicks = 0;
        m_clock->SetValue(value - 1);
        m_clock->Invalidate();
        if (m_autoPlay && !IsSpectator()) OnAutoPlayTick();
        return;
    }
    // The time-out play is tried once, on the first tick at zero. Later ticks only count.
    if (m_timeoutTicks == 0) PlayForTimeout();
    ++m_timeoutTicks;
    // Counted after the increment, so the message goes out on the 3rd, 13th and 23rd tick at zero
    // and so on, whoever's turn it is.
    if (m_timeoutTicks % 10 == 3) SendGameData(GD_TURN_TIMEOUT, 0, nullptr, 0);
}

void CCardTableView::OnAutoPlayTick() {
    CGameStateHolder* holder = GetHolder();
    // A visible throw button shows that the turn is still open, because playing and passing both
    // hide it.
    if (IsSpectator() || !holder || holder->GetCurrentChair() != OwnChair() || !m_throwButton ||
        !m_throwButton->IsVisible())
        return;
    // With a delay of 3, two ticks only count and the third plays, which leaves a short pause
    // before each automatic play.
    if (++m_autoPlayTicks < m_autoPlayDelay) return;
    m_autoPlayTicks = 0;
    PlayForTimeout();
}

void CCardTableView::PlayForTimeout() {
    CGameStateHolder* holder = GetHolder();
    if (IsSpectator() || !holder || holder->GetCurrentChair() != OwnChair() || !m_throwButton ||
        !m_throwButton->IsVisible())
        return;
    if (IsFreeLead()) {
        LowerAll();
        RaiseSmallest();
        // PlayRaised does nothing while the button is disabled, so the button must be updated
        // between raising and playing.
        UpdateThrowButton();
        PlayRaised();
    } else {
        LowerAll();
        m_hintRecord.Clear();
        m_wholeGroupHint.Clear();
        ChooseAutoPlay();
        const int raised = CountRaised();
        const int held = CountCards(OwnChair(), CARD_IN_HAND);
        const PlayStateRecord* round = GetRoundPlay();
        // An answer is played if it empties the hand or if the play on the table is not the
        // previous chair's. Otherwise the turn is passed, even though cards were found: with 2
        // raised of 9 held, a play by the previous chair is left standing.
        if (raised > 0 && (raised == held || !IsPreviousChair(round ? round->lastPlayChair : -1)))
            PlayRaised();
        else
            SendPass();
    }
    // A player who let the time run out is put on auto-play for the coming turns, subject to the
    // waiting time in ToggleAutoPlay.
    if (!m_autoPlay) ToggleAutoPlay();
}

// ---- Auto-play ----

void CCardTableView::ToggleAutoPlay() {
    int32_t chair = OwnChair();
    if (m_autoPlay) {
        // Only a request. The flag changes in SetAutoPlay, so pressing again before that sends the
        // same request once more.
        SendGameData(GD_AUTO_PLAY_OFF, sizeof chair, &chair, 0);
        return;
    }
    const uint32_t now = GetTime();
    // Zero means auto-play has not been switched off yet, so there is no waiting time to respect.
    if (m_autoPlayOffTime != 0 && now - m_autoPlayOffTime < kAutoPlayAgainMs) {
        // The unsigned difference wraps and the added wait brings it back: switched off 1200 ms
        // ago gives 3800, and 3800 / 1000 + 1 shows 4 seconds. The result lies between 1 and 5.
        const int seconds = int(m_autoPlayOffTime - now + kAutoPlayAgainMs) / 1000 + 1;
        WriteChat(FormatText(" <z=kq系统通知> #b您还需要%d秒才能再次开启托管功能!\r\n", seconds));
        return;
    }
    SendGameData(GD_AUTO_PLAY_ON, sizeof chair, &chair, 0);
}

void CCardTableView::SetAutoPlay(int on) {
    m_autoPlay = on ? 1 : 0;
    // A replay leaves the main scene's mark alone and changes only this view's button.
    if (!IsReplaying())
        if (CGameFrame* scene = GetMainScene()) scene->ShowAutoPlayMark(m_autoPlay);
    if (!m_autoPlayButton) return;
    PictureView view;
    GetRes(&view, m_autoPlay ? "btn_CancelAutoPlay" : "btn_AutoPlay", 0);
    if (view.record) m_autoPlayButton->SetPicture(&view, true);
    m_autoPlayButton->Invalidate();
}

// ---- Seeing cards ----

void CCardTableView::AskLookCard() {
    CGameApp* app = GetApp();
    // Only a spectator of a running game may ask, and not while the player list is hidden.
    if (!app || !IsSpectator() || app->IsPlayerListHidden() || !IsGamePlaying()) return;
    SendAskLookCard();
    PlaySound("SndHitButton");
    if (m_askCardButton) {
        // The button is blocked for 15 seconds, and the delayed event enables it again without any
        // further call from here.
        m_askCardButton->EnableWithEvent(false);
        EventRecord enable;
        MakeEventRecord(&enable, m_askCardButton->GetId(), EVT_ENABLED, 0, 0);
        ActionDelay(kLookCardAgainMs, &enable);
    }
    WriteChat(
        FormatChatLine(" <c=%d>请求%s给我看牌\r\n", 2906200, app->GetChairDisplayName(OwnChair())));
}

void CCardTableView::AnswerLookCard(int32_t spectatorId, int allow) {
    CGameApp* app = GetApp();
    if (!app) return;
    if (CGameServerClient* client = app->GetGameClient()) {
        std::string text;
        client->SendGameValue(text, spectatorId, allow);
    }
    // Six words are filled and the last four are zero. The block copies the layout that
    // OnLookCardAnswer reads, so the order of the words matters.
    const int32_t words[10] = {app->GetUserID(),  app->GetRoomID(), app->GetTableNo(),
                               app->GetChairNo(), spectatorId,      allow};
    // The own answer takes the same path as a received one, so this table shows it without waiting
    // for the server.
    OnLookCardAnswer(reinterpret_cast<const uint8_t*>(words), sizeof words);
}

int CCardTableView::SendTableOption(int kind, int value) {
    return SendTableOptionRequest(kind, value);
}
