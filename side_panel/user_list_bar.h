// The user list "UserListBar": the column header, the rows (CUserListBlock) clipped below it, a
// horizontal and a vertical list scroll bar and the two corner pieces. The side panel adds the
// columns, calls Create, and gives the bar its place; the application's CMD_USERLIST_RELOAD
// fills the rows again from the player table, CMD_USERLIST_RESET_LOOK_PERMITS ends the
// spectators' looking after a game.
//     auto* bar = new CUserListBar;
//     panel->AddObject(bar);
//     bar->AddColumn(ULC_NAME, 138, "用户名", 0, 0, 0);
//     bar->AddColumn(ULC_SCORE, 60, "积分", 0, 0, 0);
//     bar->Create();
//     bar->Resize(w, h); bar->MoveTo(x, y); bar->Layout();
//
// The rows follow the player table's order: seated players by chair, then the spectators, then
// blank rows up to the application's chair count + 3.
#pragma once
#include <vector>

#include "engine/attachable_object.h"
#include "side_panel/user_list_block.h"

class CanvasEntity;
class CListScrollBar;
struct ScrollInfo;

class CUserListBar : public AttachableObject {
public:
    virtual int Create();
    virtual int Layout();
    virtual void AddColumnRecord(const UserListColumn& column);
    virtual void AddColumn(int kind, int width, const char* title, int, int, int);
    virtual void Reload();
    virtual void DrawHeader();
    virtual CUserListBlock* GetBlock() { return m_block; }
    virtual int CountRows();
    virtual void ScrollLeftStep();
    virtual void ScrollRightStep();
    virtual void ScrollRowUp();
    virtual void ScrollRowDown();
    virtual void OnScroll(const ScrollInfo* info, int vertical);

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;

    const std::vector<UserListColumn>& GetColumns() const { return m_columns; }
    int GetTotalWidth() const { return m_totalWidth; }
    CanvasEntity* GetHeader() const { return m_header; }
    CListScrollBar* GetHorizontalBar() const { return m_hBar; }
    CListScrollBar* GetVerticalBar() const { return m_vBar; }

private:
    CListScrollBar* MakeScrollBar(int vertical);
    int HeaderHeight();
    int RowHeight();
    // The rows block, header and scroll bars placed for the current size and positions.
    void PlaceParts();
    void SetBarRange(CListScrollBar* bar, double position);

    CanvasEntity* m_header = nullptr;
    CanvasEntity* m_topCorner = nullptr;
    CanvasEntity* m_bottomCorner = nullptr;
    CListScrollBar* m_hBar = nullptr;
    CListScrollBar* m_vBar = nullptr;
    CUserListBlock* m_block = nullptr;
    std::vector<UserListColumn> m_columns;
    int m_columnCount = 0;
    int m_totalWidth = 0;
};
