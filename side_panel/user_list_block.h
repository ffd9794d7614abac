// The user list's rows: one canvas with a row per user (the players by chair, then the
// spectators, then blank rows), the hovered row lit, a right-click menu per row (details,
// allow or forbid a spectator to see one's cards, call, copy the name) and a left click that
// addresses a chat line to the row's user. The bar (CUserListBar) owns the block, gives it the
// columns and fills it from the player table:
//     block->Create(totalWidth, rows * rowHeight);
//     block->SetColumns(&columns);
//     block->BuildMenu();
//     block->AddRecord(record);  ...  block->RedrawAll();
// It also keeps the spectators whom the own player lets see his cards; they last one game.
//
// Texts of the records are read within their fields: a name without its zero is cut at its
// field's end, never continued into the next field.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/attachable_object.h"
#include "framework/player_records.h"

class CanvasEntity;
class CPopMenu;

// One column of the list: what its cells show (kinds 0-8), its width and its header caption.
struct UserListColumn {
    int32_t kind = 0;
    int32_t width = 0;
    const char* title = nullptr;
    int32_t reserved[3] = {};
};

// The column kinds.
enum : int32_t {
    ULC_NAME = 0,
    ULC_SCORE = 1,
    ULC_SILVER = 2,
    ULC_LEVEL = 3,
    ULC_WEALTH = 4,
    ULC_WATCHED = 5,
    ULC_EMPTY = 6,
    ULC_NICKNAME = 7,
    ULC_GENDER = 8,
};

// One row: the user's player record, then the row's own state.
struct UserListRecord {
    static constexpr size_t kSize = 348;
    PlayerRecord player;  // user id 0: a blank row
    int32_t parity;       // (row index mod 2) + 1
    int32_t reserved324;
    int32_t hover;  // 1 while the pointer is over the row
    uint8_t reserved332[16];

    template <class R, class V>
    static constexpr void Visit(R& r, V& v) {
        v(r.player), v(r.parity), v(r.reserved324), v(r.hover), v(r.reserved332);
    }
};
static_assert(plat::RecordSize<UserListRecord>() == UserListRecord::kSize);

// The block's own events, sent to itself by its canvas and its menu.
enum : int32_t {
    ULB_ROW_LEFT_PRESS = 1052,  // param2: the input state
    ULB_ROW_RIGHT_PRESS = 1053,
    ULB_COPY_NAME = 1054,
    ULB_CLOSE_MENU = 1055,
    ULB_VIEW_DETAILS = 1056,
    ULB_CALL_PLAYER = 1057,
    ULB_POINTER_LEFT = 1059,
    ULB_INFO_ITEM = 1060,
    ULB_POINTER_MOVED = 1061,
    ULB_TOGGLE_LOOK_PERMIT = 1062,
};

// The chat line written when the own player allows or forbids a spectator to see his cards.
inline constexpr uint32_t kLookPermitLineColor = 2906200;

class CUserListBlock : public AttachableObject {
public:
    using EntityBase::GetName;

    virtual void Create(int width, int height);
    virtual void BuildMenu();
    virtual void Select(int row);
    // show 0 hides; otherwise the menu for the selected row at the point (below 0: by the
    // block's right edge).
    virtual void ShowMenu(int show, int x, int y);
    virtual void Clear();
    virtual void SetColumns(const std::vector<UserListColumn>* columns);
    // Appends a copy; the row count.
    virtual int AddRecord(const UserListRecord& record);
    // Every row drawn again.
    int RedrawAll() override;
    virtual void DrawRow(int row);
    // The block and its canvas take the size (the canvas's pixels rescaled).
    void Resize(double width, double height) override;
    // The row under the view point; -1 outside the visible part or the canvas.
    virtual int RowAt(int x, int y);
    virtual std::string GetName(int row);
    virtual int32_t GetUserId(int row);
    virtual int32_t GetCharacter(int row);
    virtual int32_t GetSilver(int row);
    virtual int32_t GetScore(int row);
    virtual std::string GetLevelText(int row);
    // What the column's cell of the row reads (the name column: the name beside the picture).
    std::string CellText(const UserListColumn& column, const UserListRecord& row);

    int OnEvent(EventRecord* event) override;

    // The spectators the own player lets see his cards.
    bool IsLookPermitted(int32_t userId) const { return m_lookPermits.count(userId) != 0; }
    // Forgets the user whose id is the record's first word.
    void RemoveLookPermit(const PlayerRecord& record);
    void ResetLookPermits();

    int GetRowCount() const { return int(m_rows.size()); }
    const UserListRecord* GetRow(int row) const;
    int GetHoverRow() const { return m_hover; }
    int GetSelectedRow() const { return m_selected; }
    CanvasEntity* GetCanvas() const { return m_canvas; }
    CPopMenu* GetMenu() const { return m_menu; }
    // The height of one row: the "UserListBlock" picture's.
    int GetRowHeight();

private:
    void OnLeftPress(const EventRecord* event);
    void OnRightPress(const EventRecord* event);
    void OnPointerMoved(const EventRecord* event);
    void OnPointerLeft();
    void CopyName();
    void ViewDetails();
    void CallPlayer();
    void ToggleLookPermit();
    void SetHover(int row, int on);
    void PlaceMenu(int x, int y);
    void FillMenu(const UserListRecord& row);
    void DrawCell(const UserListColumn& column, const UserListRecord& row, int x, int y);
    void DrawNameCell(const UserListRecord& row, int x, int y);
    UserListRecord* Row(int row);
    // The word of the row's player record, 0 for a row index outside the rows.
    int32_t Value(int row, int32_t PlayerRecord::*field) const;

    CanvasEntity* m_canvas = nullptr;
    CPopMenu* m_menu = nullptr;
    const std::vector<UserListColumn>* m_columns = nullptr;
    std::vector<UserListRecord> m_rows;
    int m_hover = -1;
    int m_selected = -1;
    std::unordered_set<int32_t> m_lookPermits;
};
