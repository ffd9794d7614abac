// CPlayerBoard: the name plate of one seat at the card table, with the pieces that tell the
// seat's state around it: a badge (match grade, or the auto-play or offline animation), a status
// picture (ready and other marks), the number of cards left and a large character picture.
//     auto* board = new CPlayerBoard;
//     view->AddObject(board);
//     board->Create(1);       // seat position: 0 own (bottom), 1 left, 2 right (3 with 4 chairs)
//     board->SetPlayer(chair);
//     board->Layout();        // after each resize of the table view
// A hover over the plate redraws it; a left press asks the frame scene for the player's detail
// and a right press hides it. This is the card-game layer's board; the game's is
// CQsjpPlayerBoard, which replaces most drawing and placing.
#pragma once
#include <cstdint>
#include <string>

#include "engine/attachable_object.h"
#include "engine/picture_record.h"

class CanvasEntity;
class CGameApp;
class PictureEntity;
class PictureNumber;
struct PlayerRecord;

enum : int32_t {
    CMD_BOARD_HOVER = 80000001,
    CMD_BOARD_HOVER_END = 80000002,
};

// The Chinese numeral of 0..20, "N" for anything else.
const char* ChineseNumeral(int value);

// Looks up frame `frame` of the picture; false (and no view) when the picture lacks it.
bool GetPictureFrame(EngineObject* owner, const char* name, int frame, PictureView* out);

class CPlayerBoard : public AttachableObject {
public:
    CPlayerBoard() = default;

    int OnEvent(EventRecord* event) override;

    virtual CGameApp* GetApp();
    virtual void Create(int seatPosition);
    virtual void SetPlayer(int chair);
    virtual void ClearPlayer();
    virtual void ResetForGame();
    virtual void Draw();
    virtual void Layout();
    virtual void PlaceStatusPicture();
    virtual void SetActive(bool active);
    virtual void ShowReady();
    virtual void HideReady();
    virtual void ShowStatusPicture(const char* pictureName);
    virtual void HideStatusPicture();
    // Kind 0 or 1 (and others in the base) picks where beside the own seat the detail opens.
    virtual void GetDetailPosition(plat::POINT* out, int kind);
    virtual void AddScore(int /*amount*/) {}
    // At most 9 bytes are kept whole; a longer name keeps its first 8 bytes, or 7 when the 8th
    // starts a two-byte character, followed by "..".
    virtual void ShortenName(const char* text, std::string* out);
    virtual void SetMatchValues(int score, int value);
    virtual void ShowAutoPlay(bool on);
    virtual void ShowOffline(bool on);
    virtual bool IsOffline() { return m_offline; }
    virtual void HideBadge();
    virtual void SetRestCards(int count);
    virtual void MoveRestCards(int x, int y);
    virtual void SetSeatPosition(int position) { m_seatPosition = position; }
    virtual void ShowCharacter();
    virtual void HideCharacter();
    virtual int IsCharacterShown();
    virtual int Refresh(bool redraw, bool character);
    virtual int DrawCharacter();
    virtual void PlaceCharacter();

    int GetRestCardsWidth() const;
    int GetRestCardsHeight() const;

    int GetChair() const { return m_chair; }
    int GetSeatPosition() const { return m_seatPosition; }
    bool IsActive() const { return m_active; }
    bool IsHovered() const { return m_hover; }
    int GetTextAnchor() const { return m_textAnchor; }
    CanvasEntity* GetPlate() const { return m_plate; }
    PictureEntity* GetBadge() const { return m_badge; }
    PictureEntity* GetStatusPicture() const { return m_statusPicture; }
    PictureNumber* GetRestCards() const { return m_restCards; }
    virtual CanvasEntity* GetCharacterCanvas() const { return m_character; }

protected:
    // The seat's record, null for an empty chair.
    const PlayerRecord* Seat() const;
    // The name of the seat's record, read within its field.
    std::string SeatName() const;
    int SeatCharacterId() const;
    // The plate's events: hover to the board, presses to the frame scene with the user id.
    void BindPlate();
    // The badge's animation (blinking `turns` times, below 0 for ever), or its grade again.
    void ShowBadgeAnimation(bool on, const char* pictureName, int turns);
    void RestoreBadge();
    // The rest-card number on its digits and glyph.
    PictureNumber* MakeRestCards(const char* digits, const char* glyph);
    // Names the board "玩家姓名板%d" with its seat.
    void NameBoard();
    // Draws the character's 135 x 270 figure into the canvas, mirrored or not; false (and the
    // canvas untouched) when there is no such picture.
    bool DrawFigure(CanvasEntity* canvas, bool mirrored);
    // A picture made topmost at depth z on first use, else stopped and shown the new picture;
    // null when it cannot be made.
    PictureEntity* ReusePicture(PictureEntity*& slot, const char* pictureName, double z);
    // Hides the entity, when there is one, and marks it for redraw.
    static void HideEntity(EntityBase* entity);
    // Where the detail opens above the own hand: in the middle for a spectator, else `offset`
    // to the left of it.
    plat::POINT OwnDetailPoint(int width, int height, int offset);
    // Whether the side seats of this game stand on the right.
    bool IsRightSeat();
    // Links of a child that follows the plate: angle, invalidation, size, depth and movement.
    static constexpr uint32_t kFollowPlate =
        LINK_ANGLE | LINK_INVALIDATE | LINK_SIZE | LINK_Z | LINK_MOVE;

    bool m_active = false;
    int m_chair = -1;
    int m_seatPosition = -1;
    int m_textAnchor = 0;
    CanvasEntity* m_plate = nullptr;
    PictureEntity* m_badge = nullptr;
    PictureEntity* m_statusPicture = nullptr;
    PictureNumber* m_restCards = nullptr;
    bool m_offline = false;
    bool m_hover = false;
    CanvasEntity* m_character = nullptr;
};
