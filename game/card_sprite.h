// CCardSprite: one card slot of the table on screen. It owns one picture (its body) and draws and
// places itself from a few fields that the table view writes: card id, state, owner and seat
// position, index in its group and the group's size. Refresh picks face or back by the size
// class that the view width selects, turns it for the side seats, sets its depth and moves it to
// the point its placement rules give:
//     sprite->Reset();
//     sprite->m_cardId = 17; sprite->m_cardState = CARD_IN_HAND; sprite->m_seatPosition = 0;
//     sprite->m_index = 3; sprite->m_count = 16; sprite->m_faceUp = true;
//     sprite->ChooseCardSize();
//     sprite->Refresh();
// Mouse events on the body go to the table view ("MainGame") as CMD_CARD_* commands with the
// sprite as parameter 1; the view does all selection. This is the card-game layer's class, kept
// for games of three or four seats; the game's own is CQsjpCardSprite.
//
// Placement divides in integers, truncating toward zero in the order the rules are written; a
// term with a real factor (half the body's height) is truncated once, at the end.
#pragma once
#include <cstdint>

#include "engine/attachable_object.h"

class PictureEntity;

// Commands between the cards and the table view.
enum : int32_t {
    CMD_CARD_LBUTTONDOWN = 80000116,
    CMD_CARD_LBUTTONUP = 80000117,
    CMD_CARD_RBUTTONDOWN = 80000118,
    CMD_CARD_DRAG = 80000119,
    CMD_CARD_MOUSEENTER = 80000121,
    CMD_CARD_MOUSELEAVE = 80000122,
    CMD_CARD_FLIGHT_DONE = 80000123,  // done event of a played card's flight, to the card
};

// Card slot states of the game state, and the show row.
enum : int {
    CARD_IN_DECK = 0,
    CARD_IN_HAND = 1,
    CARD_JUST_PLAYED = 2,
    CARD_PLAYED_BEFORE = 3,
    CARD_CLEARED = 7,
    CARD_SHOW_ROW = 8,
};

inline constexpr int kCardRaise = 14;  // pixels a raised card stands above the own row

// The picture tag that tints a marked or hovered card, and the neutral one.
inline constexpr int kCardTintTag = 0x50ff0000;
inline constexpr int kCardNeutralTag = 0xff00ff;

struct CardPoint {
    int x = 0;
    int y = 0;
};

class CCardSprite : public AttachableObject {
public:
    CCardSprite() = default;

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;

    virtual int GetFaceFrame(int cardId, int unused);
    virtual void ChooseCardSize();
    virtual void Refresh();
    virtual void Reset();
    virtual void GetDeckPosition(CardPoint* out);
    virtual void GetHandPosition(CardPoint* out);
    virtual void GetPlayedPosition(CardPoint* out);
    virtual int GetCardSpacing();
    virtual int GetSideSpacing();
    virtual int GetCardHeight() { return m_largeHeight; }
    virtual void GetShowPosition(CardPoint* out);
    virtual void Raise();
    virtual void RaiseTimed();
    virtual void Lower();

    PictureEntity* GetBodyPicture() const { return m_body; }
    CardPoint GetTarget() const { return CardPoint{m_targetX, m_targetY}; }

    // Written by the table view.
    int m_sizeClass = 0;
    int m_largeWidth = 0;
    int m_largeHeight = 0;
    int m_smallWidth = 0;
    int m_smallHeight = 0;
    int m_index = -1;
    int m_count = 0;
    int m_targetX = -10000;
    int m_targetY = -10000;
    int m_cardId = -1;
    int m_cardState = 0;
    int m_ownerChair = -1;
    int m_seatPosition = -1;
    bool m_flying = false;
    bool m_raised = true;
    bool m_marked = false;
    bool m_faceUp = false;
    bool m_hover = false;
    uint32_t m_raiseTime = 0;

protected:
    // Stores the class with the sizes of its large and small back pictures and shows the large
    // back on the body.
    void SetSizeClass(int sizeClass, const char* largeBack, const char* smallBack);
    // The class chosen by the width of the table view, between the two thresholds.
    int SizeClassFor(int lowerWidth, int upperWidth);
    // Shows the picture's frame on the body, resized to it.
    void ShowPicture(const char* name, int frame);
    // The face (frame of the card id) when it may be shown, else the back.
    void ShowFaceOrBack(const char* face, const char* back, bool faceAllowed);
    // Stores the point (the view's left and top added) and moves there.
    void MoveToTarget(CardPoint point);
    // What a class draws: faces for ids below faceLimit, the deck and the show row or not, and
    // the number of seats that decides the side seats' turns.
    struct RefreshRules {
        int faceLimit;
        bool withDeck;
        bool withShowRow;
        int seats;
    };
    void RefreshWith(const RefreshRules& rules);
    double SideAngle(int seats);
    // The own row: the card's x in a view of that width, without any shift.
    int OwnRowX(int width);
    double BodyHeight() const;

    PictureEntity* m_body = nullptr;
};

// The size class of each width: the art names of the large and the small cards.
const char* LargeBackName(int sizeClass);
const char* LargeFaceName(int sizeClass);
const char* SmallBackName(int sizeClass);
const char* SmallFaceName(int sizeClass);
