// CQsjpTableHints: the table view's own hand by the game's rules, a part the view owns: hover,
// raising and lowering, the arrangement ("理牌", "恢复"), the sort modes, the throw button's
// check and the hint searches. The game's rules decide here, with the 2 ordering highest: plays
// are the game's types (CT_MASK_SELECTION) and the searches run the game's stages
// (game/qsjp_play_search.h). The view's card-layer slots forward here.
#pragma once
#include <cstdint>

#include "rules/play_record.h"

class CCardSprite;
class CQsjpTableView;

class CQsjpTableHints {
public:
    explicit CQsjpTableHints(CQsjpTableView& view) : m_view(view) {}

    // Hover over an own card in hand; the raised cards put down, or raised by id.
    int OnCardMouseEnter(CCardSprite* card);
    void OnCardsReleased();
    void LowerAll();
    void RaiseCards(const int32_t* ids, int n);
    void RaiseCardsQuiet(const int32_t* ids, int n);
    // "理牌" groups the raised cards as the hand's newest group; "恢复" undoes every group.
    void ArrangeRaised();
    void RestoreArrangement();
    // The own hand's arrangement buttons by the own level: "理牌" or "恢复" above level value 1,
    // "理牌无效" otherwise, none outside a running game.
    void UpdateArrangeButtons();
    void ShowArrangeButton();
    void ShowRestoreButton();
    // The hand laid out by the sort mode; sort mode 1 <-> 6, the arrangement undone, "snd_sort".
    void SortHand(int mode);
    void ToggleSortMode();
    void ClearArrangement() { m_arranged = 0; }
    // The throw button enabled when the raised cards make a play that may go now.
    void UpdateThrowButton();
    // 0 when an own card in hand orders above the card, else 1.
    int IsHighestCard(int cardId);
    // 1 when the next chair holds at most one card in hand.
    int NextChairHasOneCard();
    int FindPlayAbove(const int32_t* hand, int n, int32_t* outIds, int outCap, PlayRecord last,
                      PlayRecord* out, int32_t typeMask, int wild);
    int FindPlayAboveLongest(const int32_t* hand, int n, int32_t* outIds, int outCap,
                             PlayRecord last, PlayRecord* out, int32_t typeMask, int wild);
    int32_t HintTypeMask();
    void ChooseAutoPlay();
    int PickPlayFromRaised();
    // The pass hint's picture by the layout, hidden; the panels drawn again.
    void ResetPassHint();

    int IsArranged() const { return m_arranged; }
    // Own cards in hand, as the throw button's check counted them.
    int HandCount() const { return m_handCount; }

private:
    CQsjpTableView& m_view;
    int m_arranged = 0;
    int m_handCount = 0;
};
