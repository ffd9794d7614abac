// The table view's own hand: hover, arrangement, sorting, the throw button and the hints.
#include "game/qsjp_table_hints.h"

#include <algorithm>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "framework/game_app.h"
#include "game/card_sprite.h"
#include "game/qsjp_card_sprite.h"
#include "game/qsjp_play_search.h"
#include "game/qsjp_player_board.h"
#include "game/qsjp_table_view.h"
#include "rules/cards.h"
#include "rules/game_helpers.h"
#include "rules/play_record.h"
#include "rules/qsjp_table.h"

namespace {

// Runs the player's own hand: it answers hover and drag release, raises and lowers cards, groups
// and sorts them, and looks for plays that beat the last one. The card sprites and the sort mode
// belong to the view and each card carries its group number, while this part keeps only the
// arranged flag and a card count. Raising or lowering cards refreshes the arrangement buttons but
// not the throw button, so code that raises a play calls UpdateThrowButton afterwards. That method
// collects the raised cards afresh and asks the rules whether they may go.
constexpr uint32_t kHoverAfterRaiseMs = 300;
constexpr int32_t kViewPlayMask = CT_MASK_SELECTION;  // every type of the game's plays
constexpr int kSearchLimit = 256;                     // plays above plays in one hand: fewer
constexpr int kMaxRaised = QSJP_HAND_SIZE;
constexpr int kHintWordBelowButtons = 30;

// A card of another class, or a null one, reads as group 0, the same as a card that was not
// arranged.
int ArrangeGroup(const CCardSprite* card) {
    const auto* own = dynamic_cast<const CQsjpCardSprite*>(card);
    return own ? own->m_arrangeGroup : 0;
}

// Cards of another class are left alone, which matches the 0 that ArrangeGroup gives for them.
void SetArrangeGroup(CCardSprite* card, int group) {
    if (auto* own = dynamic_cast<CQsjpCardSprite*>(card)) own->m_arrangeGroup = group;
}

// The kinds a partial selection is completed with, in the order they are tried: 2^i x 16^j
// (i outer, j inner) of the game's types.
std::vector<int32_t> CompletionKinds() {
    std::vector<int32_t> kinds;
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 7; ++j) {
            // The bit number is i + 4 * j: i = 1 and j = 2 give bit 9, or 512. The bits come out
            // as 0, 4, 8 up to 28, then 1, 5 and so on. The shift is done in 64 bits because bit
            // 31 does not fit a positive int32_t.
            const int64_t kind = int64_t(1) << (i + 4 * j);
            // Keeps a kind only when the mask contains its bit.
            if ((kind & kViewPlayMask) == kind) kinds.push_back(int32_t(kind));
        }
    return kinds;
}

}  // namespace

// ---- Hover, raising and lowering ----

int CQsjpTableHints::OnCardMouseEnter(CCardSprite* card) {
    // An already hovered card is turned away as well, so a repeated enter event does no work and
    // returns 0.
    if (!card || card->m_seatPosition != 0 || card->m_cardState != CARD_IN_HAND ||
        card->m_ownerChair != m_view.OwnChair() || card->m_hover)
        return 0;
    m_view.SetCursor(m_view.m_handCursor);
    // Clears the hover of the other own cards here, so at most one stays hovered even if the leave
    // event of the previous card did not arrive.
    for (CCardSprite* other : m_view.m_cards)
        if (other != card && m_view.IsOwnHandCard(other) && other->m_hover) {
            other->m_hover = false;
            other->Refresh();
        }
    // A card that has just come up is not hovered, so the pointer left on it does not tint it.
    if (m_view.GetTime() - card->m_raiseTime > kHoverAfterRaiseMs) card->m_hover = true;
    card->Refresh();
    return 1;
}

// Treats the marked cards as one block. The first pass only counts how many of them are up and how
// many are down, because the direction has to be known before the first card moves.
void CQsjpTableHints::OnCardsReleased() {
    CCardSprite* hand[kMaxCardSprites];
    const int n = m_view.GetHandSprites(hand, kMaxCardSprites);
    int raised = 0, lowered = 0;
    for (int i = 0; i < n; ++i)
        if (hand[i]->m_marked) ++(hand[i]->m_raised ? raised : lowered);
    m_view.m_dragAnchor = -1;
    // The block goes down only when every marked card is already up. With two marked cards up and
    // one down, raised is 2 and lowered is 1, so all three end up raised.
    const bool lower = raised > 0 && lowered == 0;
    for (int i = 0; i < n; ++i) {
        if (!hand[i]->m_marked) continue;
        if (lower)
            hand[i]->Lower();
        else
            hand[i]->RaiseTimed();
    }
    m_view.PlaySound("Snd_HitCard");
    // Runs after the cards have moved, since the check reads their raised flags.
    m_view.UpdateThrowButton();
    m_view.UpdateArrangeButtons();
}

// The throw button is left as it was, so a caller has to deal with it: ArrangeRaised disables it
// and ChooseAutoPlay checks it again once the new cards are up.
void CQsjpTableHints::LowerAll() {
    for (CCardSprite* card : m_view.m_cards)
        if (m_view.IsOwnHandCard(card) && card->m_raised) card->Lower();
    // UpdateThrowButton normally sets this count, and it is not run here, so the count is reset by
    // hand.
    m_view.m_raisedCount = 0;
    m_view.UpdateArrangeButtons();
}

// Adds to what is already raised; a caller that wants only these cards up calls LowerAll first, as
// ChooseAutoPlay does.
void CQsjpTableHints::RaiseCards(const int32_t* ids, int n) {
    for (int i = 0; i < n; ++i) {
        // Negative ids are empty slots in a list of cards.
        if (ids[i] < 0) continue;
        // The lookup falls back to another card of the hand; only the card itself is raised.
        CCardSprite* card = m_view.FindSpriteOfChair(m_view.OwnChair(), ids[i]);
        if (card && card->m_cardId == ids[i]) card->Raise();
    }
    m_view.UpdateArrangeButtons();
}

void CQsjpTableHints::RaiseCardsQuiet(const int32_t* ids, int n) {
    for (int i = 0; i < n; ++i) {
        if (ids[i] < 0) continue;
        CCardSprite* card = m_view.FindSpriteOfChair(m_view.OwnChair(), ids[i]);
        // The same guard as in RaiseCards: the lookup may hand back a different card, and that one
        // must stay as it is.
        if (!card || card->m_cardId != ids[i]) continue;
        // Sets the flag directly instead of calling Raise, and drops the mark so that a following
        // OnCardsReleased does not count the card.
        card->m_raised = true;
        card->m_marked = false;
    }
    m_view.UpdateArrangeButtons();
}

// ---- Arrangement ----

void CQsjpTableHints::ArrangeRaised() {
    CCardSprite* hand[kMaxCardSprites];
    const int n = m_view.GetHandSprites(hand, kMaxCardSprites);
    // The highest group is taken from the cards left down. A raised card's old group does not
    // count, since the card is about to leave it.
    int raised = 0, highest = 0;
    for (int i = 0; i < n; ++i) {
        if (hand[i]->m_raised)
            ++raised;
        else
            highest = std::max(highest, ArrangeGroup(hand[i]));
    }
    // With nothing raised the groups, the order and the arranged flag stay as they are.
    if (raised < 1) return;
    std::vector<int> groups;
    for (int i = 0; i < n; ++i) {
        // With groups 0, 0 and 2 left down, the raised cards get 3. The distinct groups are then
        // 0, 2 and 3, which the last loop turns into 0, 1 and 2.
        if (hand[i]->m_raised) SetArrangeGroup(hand[i], highest + 1);
        groups.push_back(ArrangeGroup(hand[i]));
    }
    // The groups numbered again from 0 in their order, so the newest stays the highest.
    std::sort(groups.begin(), groups.end());
    // unique removes only neighbouring duplicates, so it relies on the sort just above.
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    for (int i = 0; i < n; ++i) {
        // The position in the sorted list is the new number. If the whole hand was raised, every
        // card got group 1 and is brought back to 0.
        const auto at = std::lower_bound(groups.begin(), groups.end(), ArrangeGroup(hand[i]));
        SetArrangeGroup(hand[i], int(at - groups.begin()));
    }
    m_arranged = 1;
    m_view.SortHand(m_view.m_sortMode);
    m_view.LowerAll();
    // LowerAll has just put every card down without touching this button, and there is nothing
    // left to throw.
    if (m_view.m_throwButton) m_view.m_throwButton->EnableWithEvent(false);
    m_view.UpdateArrangeButtons();
}

// The groups are cleared before the sort because the sort key includes them. Cards that are raised
// stay raised, unlike in ArrangeRaised.
void CQsjpTableHints::RestoreArrangement() {
    for (CCardSprite* card : m_view.m_cards)
        if (m_view.IsOwnHandCard(card)) SetArrangeGroup(card, 0);
    m_arranged = 0;
    m_view.SortHand(m_view.m_sortMode);
    m_view.UpdateArrangeButtons();
}

void CQsjpTableHints::UpdateArrangeButtons() {
    if (m_view.IsSpectator()) return;
    if (!m_view.IsGamePlaying()) {
        for (PictureButton* b :
             {m_view.m_arrangeButton, m_view.m_restoreButton, m_view.m_arrangeLockedButton})
            m_view.ShowButton(b, false);
        return;
    }
    CGameApp* app = m_view.GetApp();
    // Without an app or a seat record the own level is unknown, and the code falls through to the
    // locked button.
    const PlayerRecord* own = app ? app->GetSeat(m_view.OwnChair()) : nullptr;
    if (own && own->levelId > 1) {
        // An arranged hand offers the restore button only while no card is up. Raising cards
        // brings the arrange button back, so that they can form a further group.
        if (!m_arranged || m_view.CountRaised() > 0)
            m_view.ShowArrangeButton();
        else
            m_view.ShowRestoreButton();
        return;
    }
    m_view.ShowButton(m_view.m_arrangeButton, false);
    m_view.ShowButton(m_view.m_restoreButton, false);
    m_view.ShowButton(m_view.m_arrangeLockedButton, true);
}

// Hides the other two buttons before showing this one, so the three do not overlap.
void CQsjpTableHints::ShowArrangeButton() {
    m_view.ShowButton(m_view.m_arrangeLockedButton, false);
    m_view.ShowButton(m_view.m_restoreButton, false);
    m_view.ShowButton(m_view.m_arrangeButton, true);
}

void CQsjpTableHints::ShowRestoreButton() {
    m_view.ShowButton(m_view.m_arrangeLockedButton, false);
    m_view.ShowButton(m_view.m_arrangeButton, false);
    m_view.ShowButton(m_view.m_restoreButton, true);
}

// ---- Sorting ----

void CQsjpTableHints::SortHand(int mode) {
    CCardSprite* hand[kMaxCardSprites];
    const int n = m_view.GetHandSprites(hand, kMaxCardSprites);
    // An empty hand has to leave here, because hand[0] is read further down.
    if (n == 0) return;
    int32_t ids[kMaxCardSprites], counts[RANK_COUNTERS];
    for (int i = 0; i < n; ++i) ids[i] = hand[i]->m_cardId;
    m_view.CountRanks(ids, n, counts);
    // Builds one number per card in which the more important property has the larger weight: the
    // group outweighs everything below it, so a group stays together in modes 1 and 3 to 6.
    auto key = [&](const CCardSprite* card) -> int64_t {
        const int id = card->m_cardId;
        // A card without a known id gets 0, since its rank and suit cannot be worked out.
        if (id < 0) return 0;
        const int64_t order = CardOrder(id, QSJP_LEVEL_RANK), suit = CardSuit(id);
        const int64_t group = ArrangeGroup(card);
        const int rank = CardRank(id);
        // The rank is checked before it is used as an index into counts.
        const int64_t held = rank > 0 && rank < RANK_COUNTERS ? counts[rank] : 0;
        switch (mode) {
            case 1:
                // Order decides before suit: suit 3, order 12 and group 1 give 3 + 10 * (12 +
                // 10000) = 100123.
                return suit + 10 * (order + 10000 * group);
            case 3:
                // Suit decides before order: the same card gives 12 + 1000 * (3 + 100) = 103012.
                return order + 1000 * (suit + 100 * group);
            case 4:
                // This mode sorts upwards, so the group is subtracted to keep the newest one in
                // front: group 2 counts as 8 and comes before group 0, which counts as 10.
                return suit + 10 * (order + 10000 * (10 - group));
            case 5:
            case 6:
                // The number of cards held of the rank comes before the order. In mode 6 a pair of
                // order 5 and suit 2 has the key 200052 and stands before a single of order 12 and
                // suit 2 with 100122. The count must stay below 10 or it would run into the group.
                return suit + 10 * (order + 10000 * (held + 10 * group));
            default:
                return card->m_index;
        }
    };
    // The row is laid out again from its left end as it stands now.
    const CCardSprite* left = hand[0];
    // Compares target positions, not drawn ones, so cards still on their way do not shift the row.
    for (int i = 1; i < n; ++i)
        if (hand[i]->m_targetX < left->m_targetX) left = hand[i];
    const int x0 = left->m_targetX, y0 = left->m_targetY;
    std::vector<std::pair<int64_t, CCardSprite*>> row;
    for (int i = 0; i < n; ++i) row.emplace_back(key(hand[i]), hand[i]);
    const bool descending = mode == 1 || mode == 3 || mode == 6;
    // A stable sort keeps cards with equal keys, such as several without a known id, in the order
    // they had.
    std::stable_sort(row.begin(), row.end(), [descending](const auto& a, const auto& b) {
        return descending ? a.first > b.first : a.first < b.first;
    });
    for (int i = 0; i < n; ++i) {
        CCardSprite* card = row[i].second;
        // The index follows the new order, so a later sort in a mode without a key of its own
        // keeps this row.
        card->m_index = i;
        // With x0 = 100 and a spacing of 20, the third card (i = 2) goes to 140.
        card->m_targetX = x0 + i * card->GetCardSpacing();
        card->m_targetY = y0;
        card->Refresh();
    }
}

void CQsjpTableHints::ToggleSortMode() {
    m_view.m_lastSortButton = 0;
    m_view.m_savedSortMode = m_view.m_sortMode;
    // Mode 1 turns into 6 and any other mode into 1, so a hand in mode 3 goes to 1 first and then
    // to 6. The mode left behind is kept in m_savedSortMode.
    m_view.m_sortMode = m_view.m_sortMode == 1 ? 6 : 1;
    for (CCardSprite* card : m_view.m_cards)
        if (m_view.IsOwnHandCard(card)) SetArrangeGroup(card, 0);
    m_arranged = 0;
    m_view.UpdateArrangeButtons();
    m_view.SortHand(m_view.m_sortMode);
    m_view.PlaySound("snd_sort");
}

// ---- The throw button ----

void CQsjpTableHints::UpdateThrowButton() {
    if (m_view.IsSpectator()) return;
    CCardSprite* hand[kMaxCardSprites];
    const int n = m_view.GetHandSprites(hand, kMaxCardSprites);
    int32_t raised[kMaxRaised];
    // The whole array is handed to the rules, so unused slots must hold -1 and not leftover
    // values.
    std::fill(raised, raised + kMaxRaised, -1);
    int k = 0;
    m_handCount = 0;
    for (int i = 0; i < n; ++i) {
        if (hand[i]->m_cardId < 0) continue;
        ++m_handCount;
        // Raised cards beyond kMaxRaised are left out, which keeps the write inside the array.
        if (hand[i]->m_raised && k < kMaxRaised) raised[k++] = hand[i]->m_cardId;
    }
    m_view.m_raisedCount = k;
    // Disabled before any check, so each early return below leaves the button off.
    if (m_view.m_throwButton) m_view.m_throwButton->EnableWithEvent(false);
    if (k == 0) {
        m_view.m_lastSortButton = 0;
        return;
    }
    CQsjpTable& rules = TableViewRules();
    PlayCandidates candidates;
    if (!rules.FindPlaysEx(m_view.OwnChair(), raised, kMaxRaised, candidates, kViewPlayMask,
                           m_handCount))
        return;
    // The next player is on his last card: a single that is not the highest is worth a warning.
    if (k == 1 && m_view.NextChairHasOneCard() && !m_view.IsHighestCard(raised[0]))
        if (auto* own = dynamic_cast<CQsjpPlayerBoard*>(m_view.GetBoard(0))) {
            plat::RECT r;
            m_view.GetRect(&r);
            const int row = m_view.m_throwButton ? int(m_view.m_throwButton->GetY()) : r.bottom;
            own->ShowWord("提示字", (r.left + r.right) / 2, row + kHintWordBelowButtons);
        }
    // The warning above does not block the play. On a free lead any valid play may go; otherwise
    // it has to beat the round's play.
    bool playable = true;
    if (m_view.IsFreeLead())
        rules.SelectBestCandidate(candidates);
    else
        playable = rules.SelectCandidateBeating(m_view.RoundPlay(), candidates) != 0;
    if (playable && m_view.m_throwButton) m_view.m_throwButton->EnableWithEvent(true);
}

// The comparison is strict, so another card of equal order does not take the title away. Only the
// own hand is compared.
int CQsjpTableHints::IsHighestCard(int cardId) {
    const int order = CardOrder(cardId, QSJP_LEVEL_RANK);
    for (CCardSprite* card : m_view.m_cards)
        if (m_view.IsOwnHandCard(card) && card->m_cardId >= 0 &&
            CardOrder(card->m_cardId, QSJP_LEVEL_RANK) > order)
            return 0;
    return 1;
}

int CQsjpTableHints::NextChairHasOneCard() {
    // A count of 0 also answers 1.
    return m_view.CountCards(m_view.GetNextChair(m_view.OwnChair()), CARD_IN_HAND) <= 1 ? 1 : 0;
}

// ---- Searches ----

int CQsjpTableHints::FindPlayAbove(const int32_t* hand, int n, int32_t* outIds, int outCap,
                                   PlayRecord last, PlayRecord* out, int32_t typeMask, int wild) {
    // The search fills a local record, so the caller's record stays untouched when nothing is
    // found.
    PlayRecord found;
    if (!ViewFindPlayAbove(TableViewRules(), hand, n, last, found, typeMask, wild,
                           m_view.NextChairHasOneCard() != 0))
        return 0;
    *out = found;
    // Copies no more ids than the play has, the caller's array holds or a record can carry. A null
    // outIds skips the copy, as in PickPlayFromRaised, which reads the record instead.
    if (outIds)
        for (int i = 0; i < std::min({found.count, outCap, int(PLAY_MAX_CARDS)}); ++i)
            outIds[i] = found.cards[i];
    return 1;
}

int CQsjpTableHints::FindPlayAboveLongest(const int32_t* hand, int n, int32_t* /*outIds*/,
                                          int /*outCap*/, PlayRecord last, PlayRecord* out,
                                          int32_t typeMask, int wild) {
    // The id array is not filled here, so callers take the cards from the record, which is written
    // only on success.
    PlayRecord found;
    if (!ViewFindPlayAboveLongest(TableViewRules(), hand, n, last, found, typeMask, wild,
                                  m_view.NextChairHasOneCard() != 0))
        return 0;
    *out = found;
    return 1;
}

// The hint button walks the plays as the card layer's does, over the game's types.
int32_t CQsjpTableHints::HintTypeMask() {
    return kViewPlayMask;
}

void CQsjpTableHints::ChooseAutoPlay() {
    // On a free lead there is no play to beat, so nothing is suggested and the raised cards stay
    // up.
    if (m_view.IsFreeLead()) return;
    // Lowered first, so that only the suggested cards are up afterwards.
    m_view.LowerAll();
    PlayRecord play;
    bool whole = false;
    if (!m_view.FindAutoPlay(kViewPlayMask, &play, &whole)) return;
    // The play is remembered for the hint only when FindAutoPlay did not set whole; otherwise the
    // earlier record stays.
    if (!whole) m_view.m_hintRecord = play;
    m_view.RaiseCards(play.cards, play.count);
    m_view.UpdateThrowButton();
}

int CQsjpTableHints::PickPlayFromRaised() {
    int32_t hand[kMaxCardSprites], raised[kMaxCardSprites], selected[RANK_COUNTERS];
    const int n = m_view.GetHandCards(hand, kMaxCardSprites);
    const int k = m_view.GetRaisedCards(raised, kMaxCardSprites);
    const PlayStateRecord* round = m_view.GetRoundPlay();
    // There is nothing to complete without a raised card, without a last play, or when the last
    // play was the player's own.
    if (k <= 0 || !round || round->lastPlayChair < 0 || round->lastPlayChair == m_view.OwnChair())
        return 0;
    RankCountsOf(raised, k, selected);
    // Built on the first call and then reused; the mask it comes from is a constant.
    static const std::vector<int32_t> kinds = CompletionKinds();
    int covering = 0;
    PlayRecord chosen;
    for (int32_t kind : kinds) {
        // Each kind starts again from the round's last play. Every play found becomes the one to
        // beat next, so the search climbs until nothing higher is left or kSearchLimit steps are
        // done.
        PlayRecord above = round->lastPlay, found;
        for (int step = 0; step < kSearchLimit; ++step) {
            if (!m_view.FindPlayAbove(hand, n, nullptr, 0, above, &found, kind, 0)) break;
            // This leaves the whole method, not just the kind being tried, so four raised cards
            // get no completion once such a play turns up.
            if (found.type == CT_THREE_ACES && k == 4) return 0;
            int32_t counts[RANK_COUNTERS];
            PlayRankCounts(found, counts);
            if (CoversCounts(counts, selected, RANK_COUNTERS)) {
                // Counting goes on past the first hit, because the result is used only if it stays
                // the only one. A later hit overwrites chosen, which does no harm since the count
                // is then above 1.
                ++covering;
                chosen = found;
            }
            above = found;
        }
    }
    // If a pair and a triple both cover the raised cards, covering is 2 and the choice is left to
    // the player.
    if (covering != 1) return 0;
    // The comparison went by rank counts, so the play found may hold other cards of the same ranks
    // than the raised ones. The raised ids are passed in to settle which cards it uses.
    PutChosenInPlay(chosen, raised, k);
    // The count bounds how far RaiseCards reads into the record's card array.
    const int count = std::clamp(chosen.count, 0, int(PLAY_MAX_CARDS));
    m_view.RaiseCards(chosen.cards, count);
    m_view.UpdateThrowButton();
    return 1;
}

// ---- The pass hint ----

void CQsjpTableHints::ResetPassHint() {
    // The panels are refreshed before the hint is looked at, so this happens even in a view
    // without a hint picture.
    if (m_view.m_gameInfoBox && m_view.m_gameInfoBox->IsVisible()) m_view.ShowGameInfo();
    m_view.ShowButtonPanel();
    m_view.ShowTaskPanel();
    if (!m_view.m_passHint) return;
    // Actions still queued for the hint are stopped first, so that they do not act on it after it
    // is hidden.
    m_view.StopActions(m_view.m_passHint->GetId());
    PictureView view;
    m_view.GetRes(&view, m_view.IsLargeLayout() ? "放大版_没有牌能大过上家" : "过牌提示", 0);
    // If the picture is not found, the hint keeps its previous one.
    if (view.record) m_view.m_passHint->SetPicture(&view, true);
    m_view.m_passHint->Hide();
    m_view.m_passHint->Invalidate();
}
