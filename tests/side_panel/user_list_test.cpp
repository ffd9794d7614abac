// The user list: which rows the player table gives, what each column's cell reads, the row menu's
// items, the look permits and their chat lines, the clicks, scrolling and calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "engine/rect_panel.h"
#include "framework/command_codes.h"
#include "framework/request_codes.h"
#include "platform/display.h"
#include "side_panel/list_scroll_bar.h"
#include "side_panel/pop_menu.h"
#include "side_panel/pop_menu_item.h"
#include "side_panel/user_list_bar.h"
#include "tests/side_panel/list_fixture.h"

namespace {

class UserListTest : public ListTest {
protected:
    // The bar over x 900..1160, y 100..300 with the game's columns (560 wide in all).
    CUserListBar* MakeBar(int centreX = 1030) {
        auto* bar = AddControl<CUserListBar>();
        EXPECT_EQ(user_list_fixture::SetUpUserListBar(bar, centreX), 1);
        return bar;
    }
    std::vector<int32_t> RowIds(CUserListBlock* block) {
        std::vector<int32_t> ids;
        for (int i = 0; i < block->GetRowCount(); ++i) ids.push_back(block->GetUserId(i));
        return ids;
    }
    // An event to the block at the middle of its row, as its canvas binding delivers it.
    void RowEvent(CUserListBlock* block, int32_t code, int row) {
        InputState input;
        input.x = int(block->GetCanvas()->GetLeft()) + 20;
        input.y = int(block->GetCanvas()->GetTop()) + row * kRowHeight + kRowHeight / 2;
        EventRecord event;
        MakeEventRecord(&event, block->GetId(), code, 0, reinterpret_cast<intptr_t>(&input));
        block->OnEvent(&event);
    }
    void Command(CUserListBlock* block, int32_t code) {
        EventRecord event;
        MakeEventRecord(&event, block->GetId(), code, 0, 0);
        block->OnEvent(&event);
    }
    // The table of the look-permit tests: own user 甲 on chair 0, 丙 on chair 1, spectator 乙
    // watching chair 0 (row 2), a game running.
    CUserListBar* PermitTable() {
        Seat(0, 11, "甲");
        Seat(1, 12, "丙");
        Watcher(21, "乙", 0);
        m_app.SetPlaying();
        return MakeBar();
    }
};

TEST_F(UserListTest, RowsFollowThePlayerTable) {
    CUserListBar* bar = MakeBar();
    CUserListBlock* block = bar->GetBlock();
    EXPECT_EQ(std::string(bar->GetName()), "UserListBar");
    // An empty table: chairs + 3 blank rows, with alternating parity.
    EXPECT_EQ(RowIds(block), (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(block->GetRow(0)->parity, 1);
    EXPECT_EQ(block->GetRow(1)->parity, 2);
    EXPECT_EQ(block->GetCanvas()->GetCanvasHeight(), 6 * kRowHeight);

    Seat(0, 11, "甲");
    Seat(2, 13, "丁");
    Watcher(21, "乙", 0);
    Watcher(22, "戊", 2);
    bar->Reload();
    EXPECT_EQ(RowIds(block), (std::vector<int32_t>{11, 13, 21, 22, 0, 0}));

    // A room that hides its players: a seated user sees his own seat and the spectators.
    m_app.m_roomOptions = ROOM_OPT_HIDE_PLAYERS;
    EventRecord reload;
    MakeEventRecord(&reload, bar->GetId(), CMD_USERLIST_RELOAD, 0, 0);
    EXPECT_EQ(bar->OnEvent(&reload), 1);
    EXPECT_EQ(RowIds(block), (std::vector<int32_t>{11, 21, 22, 0, 0, 0}));
    // A spectator sees every seat.
    WatchAsSpectator(2);
    bar->Reload();
    EXPECT_EQ(RowIds(block), (std::vector<int32_t>{11, 13, 21, 22, 0, 0}));
}

TEST_F(UserListTest, CellsOfEachColumnKind) {
    CUserListBlock* block = MakeBar()->GetBlock();
    Seat(1, 12, "乙");
    UserListRecord player{};
    Fill(player.player, 12, "乙", 1);
    player.player.score = -35;
    player.player.silver = 1200;
    std::strcpy(player.player.levelName, "a一二三四五");    // 11 bytes
    std::strcpy(player.player.nickname, "小小小小小小小");  // 14 bytes
    player.player.gender = 1;
    UserListRecord spectator = player;
    spectator.player.lookOn = 1;
    spectator.player.gender = 0;
    UserListRecord odd = player;
    odd.player.gender = 2;
    struct Case {
        int kind;
        const UserListRecord& row;
        std::string text;
    } cases[] = {
        {ULC_NAME, player, "乙"},
        {ULC_SCORE, player, "-35"},
        {ULC_SILVER, player, "1200"},
        {ULC_LEVEL, player, "a一二三.."},
        {ULC_WEALTH, player, GetWealthLevelName(1200)},
        {ULC_WATCHED, player, ""},
        {ULC_WATCHED, spectator, "乙"},  // he watches chair 1
        {ULC_EMPTY, player, ""},
        {ULC_NICKNAME, player, "小小小小小."},
        {ULC_GENDER, player, "美女"},
        {ULC_GENDER, spectator, "帅哥"},
        {ULC_GENDER, odd, ""},
        {9, player, ""},
    };
    for (const Case& c : cases) {
        UserListColumn column;
        column.kind = c.kind;
        EXPECT_EQ(block->CellText(column, c.row), c.text) << "kind " << c.kind;
    }
    // A name of 32 bytes without its zero stops at its field.
    UserListRecord full = player;
    std::memset(full.player.name, 'n', sizeof full.player.name);
    UserListColumn name;
    EXPECT_EQ(block->CellText(name, full), std::string(32, 'n'));
}

TEST_F(UserListTest, TheOwnRowIsBoldAndBlankRowsHaveNoText) {
    Seat(0, 11, "甲");
    Seat(1, 12, "乙");
    CUserListBlock* block = MakeBar()->GetBlock();
    plat::FakeGlyphSource* glyphs = Glyphs();
    auto weightOf = [&](int row) {
        glyphs->m_selected.clear();
        glyphs->m_drawn.clear();
        block->DrawRow(row);
        return glyphs->m_selected.empty() ? -1 : glyphs->m_selected.back().weight;
    };
    EXPECT_EQ(weightOf(0), 700);
    EXPECT_EQ(weightOf(1), 400);
    weightOf(4);
    EXPECT_TRUE(glyphs->m_drawn.empty());
    // Even rows show frame 2 of the row picture, odd rows frame 1, the hovered row frame 0.
    CanvasEntity* canvas = block->GetCanvas();
    EXPECT_EQ(canvas->GetPixel(399, 4 * kRowHeight + 1) & 0xffffff, 0x030000u);  // frame n: blue n
    EXPECT_EQ(canvas->GetPixel(399, 3 * kRowHeight + 1) & 0xffffff, 0x020000u);
    RowEvent(block, ULB_POINTER_MOVED, 1);
    EXPECT_EQ(block->GetHoverRow(), 1);
    EXPECT_EQ(canvas->GetPixel(399, kRowHeight + 1) & 0xffffff, 0x010000u);
    RowEvent(block, ULB_POINTER_MOVED, 4);  // blank rows take no hover
    EXPECT_EQ(block->GetHoverRow(), 1);
    Command(block, ULB_POINTER_LEFT);
    EXPECT_EQ(block->GetHoverRow(), -1);
    EXPECT_EQ(block->GetRow(1)->hover, 0);
}

TEST_F(UserListTest, MenuItemsFollowTheSeats) {
    Seat(0, 11, "甲");
    Seat(1, 12, "丙");
    Watcher(21, "乙", 0);
    Watcher(22, "丁", 1);
    Watcher(23, "戊", -1);  // no chair
    struct Case {
        const char* what;
        int playing, ownSpectator, row;
        bool look, call;
    } cases[] = {
        {"own row", 1, 0, 0, false, false},
        {"another player", 1, 0, 1, false, true},
        {"spectator of the own chair", 1, 0, 2, true, true},
        {"no game", 0, 0, 2, false, true},
        {"spectator of another chair", 1, 0, 3, false, true},
        {"user without a chair", 1, 0, 4, false, false},
        {"own user a spectator", 1, 1, 2, false, false},
    };
    for (const Case& c : cases) {
        if (c.playing)
            m_app.SetPlaying();
        else
            m_app.ClearPlaying();
        m_app.m_commandLine.lookOn = c.ownSpectator;
        CUserListBlock* block = MakeBar()->GetBlock();
        block->Select(c.row);
        block->ShowMenu(1, -1, -1);
        CPopMenu* menu = block->GetMenu();
        EXPECT_TRUE(menu->IsVisible()) << c.what;
        EXPECT_EQ(menu->GetItem(5)->IsEnabled(), c.look) << c.what;
        EXPECT_EQ(menu->GetItem(5)->GetText(), "允许旁观看牌") << c.what;
        EXPECT_EQ(menu->GetItem(6)->IsEnabled(), c.call) << c.what;
        EXPECT_EQ(menu->GetItem(0)->GetText(), block->GetName(c.row)) << c.what;
    }
}

TEST_F(UserListTest, MenuShowsTheRowAndStaysInsideTheSidePanel) {
    Seat(0, 11, "甲").silver = 300;
    m_app.GetPlayerTable().seats[0].score = 12;
    CUserListBlock* block = MakeBar()->GetBlock();
    RowEvent(block, ULB_ROW_RIGHT_PRESS, 0);
    CPopMenu* menu = block->GetMenu();
    ASSERT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->GetItem(2)->GetText(), "银子：300两");
    EXPECT_EQ(menu->GetItem(3)->GetText(), "积分：12分");
    EXPECT_EQ(menu->GetItem(1)->GetText(), "查看详细");
    // The same rectangle (x 900..1200, y 0..700) as an entity's geometry and, as the game's
    // side panel keeps it, as a RectPanel's layout rectangle.
    auto* rectPanel = AddControl<RectPanel>();
    const plat::RECT side{900, 0, 1200, 700};
    rectPanel->SetRect(&side);
    for (bool asRectPanel : {false, true}) {
        SCOPED_TRACE(asRectPanel);
        if (asRectPanel) {
            m_panel->SetName("SubSystemBefore");
            rectPanel->SetName("SubSystem");
        }
        // Pressed near the panel's bottom-right corner: pulled back inside it.
        block->ShowMenu(1, 1190, 690);
        EXPECT_EQ(menu->GetRight(), 1200);
        EXPECT_EQ(menu->GetBottom(), 700);
        // Pressed with room: the top-left corner just below and right of the point.
        block->ShowMenu(1, 950, 100);
        EXPECT_NEAR(menu->GetLeft(), 951, 1.5);
        EXPECT_NEAR(menu->GetTop(), 101, 1.5);
    }
    Command(block, ULB_INFO_ITEM);
    EXPECT_FALSE(menu->IsVisible());
}

TEST_F(UserListTest, MenuLeavesTheScreenOnAClickElsewhereOrEscape) {
    m_paint->Resize(800, 600);  // the surface of the engine's view
    Seat(0, 11, "甲");
    CUserListBlock* block = MakeBar(400)->GetBlock();  // x 270..530
    CPopMenu* menu = block->GetMenu();
    // A backdrop under the menu, so that its black border and text show.
    auto* under = m_objects->CreateCanvas(400, 300, 0xFF00FF, nullptr);
    ASSERT_NE(under, nullptr);
    under->SetBackColor(0x808080);
    under->Clear();
    under->MoveTo(400, 300);
    under->SetZ(menu->GetZ() - 50);
    under->Show();
    const ShownFrame before = Shown();
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "click elsewhere");
        RowEvent(block, ULB_ROW_RIGHT_PRESS, 0);
        ASSERT_TRUE(menu->IsVisible());
        ASSERT_GT(Changed(before, Shown()), 0);
        if (escape)
            Key(plat::VK_ESCAPE);
        else
            Click(700, 550);
        EXPECT_FALSE(menu->IsVisible());
        EXPECT_EQ(Changed(before, Shown()), 0) << "the area is as before the open";
    }
}

TEST_F(UserListTest, TogglingALookPermitSendsAndWritesTheLine) {
    CUserListBar* bar = PermitTable();
    CUserListBlock* block = bar->GetBlock();
    block->Select(2);
    Command(block, ULB_TOGGLE_LOOK_PERMIT);
    Command(block, ULB_TOGGLE_LOOK_PERMIT);
    ASSERT_EQ(m_app.client.sent.size(), 2u);
    EXPECT_EQ(m_app.client.sent[0].code, REQ_SET_LOOK_CARD);
    EXPECT_EQ(m_app.client.sent[0].Word(16), 21);
    EXPECT_EQ(m_app.client.sent[0].Word(20), 1);
    EXPECT_EQ(m_app.client.sent[1].Word(20), 0);
    EXPECT_EQ(m_app.chat, (std::vector<std::string>{" <c=2906200>甲允许乙看牌 \r\n",
                                                    " <c=2906200>甲禁止乙看牌 \r\n"}));
    EXPECT_FALSE(block->IsLookPermitted(21));

    // Allowed again, the menu offers to forbid.
    Command(block, ULB_TOGGLE_LOOK_PERMIT);
    EXPECT_TRUE(block->IsLookPermitted(21));
    block->ShowMenu(1, -1, -1);
    EXPECT_EQ(block->GetMenu()->GetItem(5)->GetText(), "禁止旁观看牌");

    // A refused send changes neither the set nor the chat.
    m_app.client.answer = 0;
    m_app.chat.clear();
    Command(block, ULB_TOGGLE_LOOK_PERMIT);
    EXPECT_TRUE(block->IsLookPermitted(21));
    EXPECT_TRUE(m_app.chat.empty());

    // After a game result the permits are gone: the next toggle allows again.
    m_app.client.answer = 1;
    EventRecord reset;
    MakeEventRecord(&reset, bar->GetId(), CMD_USERLIST_RESET_LOOK_PERMITS, 0, 0);
    bar->OnEvent(&reset);
    EXPECT_FALSE(block->IsLookPermitted(21));
    Command(block, ULB_TOGGLE_LOOK_PERMIT);
    EXPECT_EQ(m_app.client.sent.back().Word(20), 1);

    // Players are no spectators: nothing is sent for them.
    const size_t sent = m_app.client.sent.size();
    block->Select(1);
    Command(block, ULB_TOGGLE_LOOK_PERMIT);
    EXPECT_EQ(m_app.client.sent.size(), sent);
    // A leaving spectator is forgotten.
    block->RemoveLookPermit(m_app.GetPlayerTable().lookOns[0]);
    EXPECT_FALSE(block->IsLookPermitted(21));
}

TEST_F(UserListTest, NamesInTheLookPermitLineOpenNoTags) {
    Seat(0, 11, "<c=255>甲");
    Watcher(21, "<url=http://e.test>x<>", 0);
    m_app.SetPlaying();
    CUserListBlock* block = MakeBar()->GetBlock();
    block->Select(1);
    Command(block, ULB_TOGGLE_LOOK_PERMIT);
    ASSERT_EQ(m_app.chat.size(), 1u);
    EXPECT_EQ(m_app.chat[0], " <c=2906200>#<c=255#>甲允许#<url=http://e.test#>x#<#>看牌 \r\n");
}

TEST_F(UserListTest, ClicksPutTheNameIntoTheInputAndCopyIt) {
    Seat(0, 11, "甲");
    Seat(1, 12, "乙乙");
    Seat(2, 13, "<b>丙");
    CUserListBlock* block = MakeBar()->GetBlock();
    RowEvent(block, ULB_ROW_LEFT_PRESS, 1);
    RowEvent(block, ULB_ROW_LEFT_PRESS, 4);  // a blank row does nothing
    RowEvent(block, ULB_ROW_LEFT_PRESS, 2);  // the input takes markup: the name goes in escaped
    EXPECT_EQ(m_inputBar->appended, (std::vector<std::string>{"乙乙，", "#<b#>丙，"}));
    EXPECT_EQ(block->GetSelectedRow(), 2);
    block->Select(1);
    Command(block, ULB_COPY_NAME);
    EXPECT_EQ(plat::GetClipboardText(), "乙乙");

    // Only the visible part of the rows answers: above it lies the header.
    const int x = int(block->GetCanvas()->GetLeft()) + 20;
    EXPECT_EQ(block->RowAt(x, int(block->GetCanvas()->GetTop()) + 1), 0);
    EXPECT_EQ(block->RowAt(x, int(block->GetCanvas()->GetTop()) - 1), -1);
    EXPECT_EQ(block->RowAt(x, 299), -1);  // under the horizontal bar's top
    EXPECT_EQ(block->GetName(-1), "");
    EXPECT_EQ(block->GetUserId(99), 0);
}

TEST_F(UserListTest, ArrowsAndWheelScrollTheList) {
    for (int i = 0; i < 8; ++i) Watcher(30 + i, "看客", 0);
    CUserListBar* bar = MakeBar();
    CUserListBlock* block = bar->GetBlock();
    CListScrollBar* h = bar->GetHorizontalBar();
    CListScrollBar* v = bar->GetVerticalBar();
    const double left = block->GetLeft(), top = block->GetTop();
    auto send = [&](int32_t code) {
        EventRecord e;
        MakeEventRecord(&e, bar->GetId(), code, 0, 0);
        EXPECT_EQ(bar->OnEvent(&e), 1);
    };
    send(EVT_SCROLL_LEFT);  // the left arrow: on towards the later columns
    EXPECT_EQ(h->GetPosition(), 10);
    EXPECT_DOUBLE_EQ(block->GetLeft(), left - 10);
    EXPECT_DOUBLE_EQ(bar->GetHeader()->GetLeft(), left - 10);
    send(EVT_SCROLL_RIGHT);
    send(EVT_SCROLL_RIGHT);  // not before the first column
    EXPECT_EQ(h->GetPosition(), 0);
    EXPECT_DOUBLE_EQ(block->GetLeft(), left);
    send(EVT_SCROLL_DOWN);
    EXPECT_EQ(v->GetPosition(), kRowHeight);
    EXPECT_DOUBLE_EQ(block->GetTop(), top - kRowHeight);
    send(EVT_SCROLL_UP);
    send(EVT_SCROLL_UP);
    EXPECT_EQ(v->GetPosition(), 0);
    for (int i = 0; i < 20; ++i) send(EVT_SCROLL_DOWN);
    EXPECT_EQ(v->GetPosition(), v->GetMaxPosition());
    EXPECT_GT(v->GetMaxPosition(), 0);
}

TEST_F(UserListTest, CallsGoOutWithTheChairAndShowLocally) {
    Seat(0, 11, "甲");
    Seat(1, 12, "乙");
    Watcher(23, "戊", -1);
    CUserListBlock* block = MakeBar()->GetBlock();
    block->Select(1);
    Command(block, ULB_CALL_PLAYER);
    ASSERT_EQ(m_app.client.sent.size(), 1u);
    EXPECT_EQ(m_app.client.sent[0].code, REQ_CALL_PLAYER);
    EXPECT_EQ(m_app.client.sent[0].Word(16), 12);
    EXPECT_EQ(m_app.client.sent[0].Word(20), 1);
    ASSERT_EQ(m_app.handler.calls.size(), 1u);
    std::vector<uint8_t> expected(40, 0);
    for (int32_t w : {0, 1, 2, 3, 4, 5})
        plat::SetLeI32(expected.data() + 4 * w,
                       std::vector<int32_t>{11, 0, 7, 0, 12, 1}[size_t(w)]);
    EXPECT_EQ(m_app.handler.calls[0], expected);

    // No chair, or a room that hides its players: nothing.
    block->Select(2);
    Command(block, ULB_CALL_PLAYER);
    m_app.m_roomOptions = ROOM_OPT_HIDE_PLAYERS;
    block->Select(1);
    Command(block, ULB_CALL_PLAYER);
    EXPECT_EQ(m_app.client.sent.size(), 1u);
    EXPECT_EQ(m_app.handler.calls.size(), 1u);
}

}  // namespace
