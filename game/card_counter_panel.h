// CCardCounterPanel: the table's card counter ("记牌器"). It keeps the cards not yet seen in play
// and shows them with their count on a small draggable board in the view's bottom right corner;
// its menu opens one small board per other player with the cards that player has shown.
//     auto* counter = new CCardCounterPanel;
//     view->AddObject(counter);        // OnCreate builds the board, hidden until shown
//     counter->Reset();
//     for (int id : deck) counter->AddCard(id);
//     counter->RemoveCard(played);     // and AddSeatCard(chair, played) for the seat board
//     counter->Redraw(); counter->Place(); counter->Show();
// Seat lists hold kFaceDownCard for a card shown face down; a face-up card later takes the
// first such place. A chair that has no seat at the table is ignored.
#pragma once
#include <cstdint>
#include <string>

#include "engine/attachable_object.h"
#include "engine/picture_record.h"

class CanvasEntity;
class PictureButton;
class PopupMenu;

enum : int32_t {
    CMD_COUNTER_SEAT_BOARD = 80000001,  // parameter 1: the chair whose board opens
    CMD_COUNTER_MENU = 80000002,
    CMD_COUNTER_OPEN_ALL = 80000003,
    CMD_COUNTER_CLOSE_ALL = 80000004,
};

class CCardCounterPanel : public AttachableObject {
public:
    static constexpr int kCards = 52;
    static constexpr int kSeats = 3;
    static constexpr int kSeatCards = 16;
    static constexpr int32_t kFaceDownCard = 99999999;

    CCardCounterPanel();

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;

    virtual void DrawSeatBoard(int seat);
    // Orders the list and draws the board in the display mode.
    virtual void Redraw();
    // Renames the player items of the menu with the players' current names.
    virtual void RefreshMenu();
    virtual void Reset();
    virtual void AddCard(int32_t id);
    virtual void RemoveCard(int32_t id);
    virtual void AddSeatCard(int chair, int32_t id);
    // Opens the menu with its top left corner at the point, or hides an open one.
    virtual void ShowMenu(int x, int y);
    virtual void ShowSeatBoard(int chair);
    // Every shown seat board placed again, then the panel in the table's bottom right corner.
    virtual void Place();
    virtual void PlaceSeatBoard(int seat);
    virtual PictureView* GetSmallCardPicture(int32_t id, PictureView* out);

    void SetDisplayMode(int mode) { m_mode = mode; }
    int GetDisplayMode() const { return m_mode; }
    int GetCount() const { return m_count; }
    const int32_t* GetCards() const { return m_cards; }
    const int32_t* GetSeatCards(int seat) const {
        return seat >= 0 && seat < kSeats ? m_seatCards[seat] : nullptr;
    }
    CanvasEntity* GetBoard() const { return m_board; }
    CanvasEntity* GetSeatBoard(int seat) const {
        return seat >= 0 && seat < kSeats ? m_seatBoards[seat] : nullptr;
    }
    PopupMenu* GetMenu() const { return m_menu; }
    PictureButton* GetMenuButton() const { return m_menuButton; }

protected:
    // The seat position of the chair (0 own, then in playing order), -1 when it has none.
    virtual int SeatOf(int chair);
    virtual std::string ChairName(int chair);

private:
    PictureButton* MakeButton(const char* picture, const EventRecord& click, double z);
    void DrawByRank(const PictureView& board);
    void CloseOtherBoards();

    int m_mode = 2;
    int32_t m_cards[kCards];
    int32_t m_seatCards[kSeats][kSeatCards];
    int m_count = 0;
    PopupMenu* m_menu = nullptr;
    CanvasEntity* m_seatBoards[kSeats] = {};
    CanvasEntity* m_board = nullptr;
    PictureButton* m_menuButton = nullptr;
    // The chair of each player item of the menu, in item order.
    int m_menuChairs[kSeats] = {-1, -1, -1};
};
