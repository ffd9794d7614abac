// CQsjpCardSprite: the game's card sprite, the only one its table view creates (52, one per card
// slot). It keeps the base's body, commands and raise operations and changes what the game
// needs: size classes by the view width (up to 1000, up to 1024, wider), faces only for the 52
// card ids, no deck pile, the show row, side seats lifted by the boards' offset, the own row
// shifted left by the player's arrangement and a spectator's face-down row as one pile.
#pragma once
#include "game/card_sprite.h"

class CQsjpCardSprite : public CCardSprite {
public:
    CQsjpCardSprite() = default;

    void ChooseCardSize() override;
    void Refresh() override;
    void GetDeckPosition(CardPoint* out) override;
    void GetHandPosition(CardPoint* out) override;
    void GetPlayedPosition(CardPoint* out) override;
    void GetShowPosition(CardPoint* out) override;

    // The card's group in the own hand after the player arranged it (0: none); set by the view.
    int m_arrangeGroup = 0;
};

// How far the side seats sit above the middle of a view of that height: a third of what the
// side plate leaves of half the height. The boards use the same offset.
int SideSeatLift(EngineObject* piece, int height);
