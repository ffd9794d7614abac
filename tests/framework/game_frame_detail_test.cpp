// The frame scene's pop-ups and broadcasts: detail board placing, the pinned server detail,
// fading, both cards with texts read within their fields, character pictures and their
// fallbacks, the message-box forms and their stacking, slid-in boxes, and the order in which
// the children hear the table's news.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "framework/hall_protocol.h"
#include "framework/scene_commands.h"
#include "platform/fs.h"
#include "tests/framework/scene_fixture.h"

namespace {

class SceneDetailTest : public SceneTest {
protected:
    void SetUp() override { Build(1280); }
    PlayerRecord Player(int32_t id, const char* name) {
        PlayerRecord p{};
        p.userId = id;
        plat::SetFieldText(p.name, name);
        return p;
    }
    // Fills the board with the ordinary card so that it exists and has its size.
    CanvasEntity* Board() {
        m_frame->ShowPlayerDetail2(Player(5, "a"));
        return m_frame->GetDetailBoard();
    }
    plat::FakeGlyphSource* Glyphs() {
        return dynamic_cast<plat::FakeGlyphSource*>(m_objects->GetFontRenderer()->GetGlyphSource());
    }
    int Drawn(char32_t ch) {
        const auto& d = Glyphs()->m_drawn;
        return int(std::count(d.begin(), d.end(), ch));
    }
};

TEST_F(SceneDetailTest, BoardBesideAPointStaysInsideTheTable) {
    CanvasEntity* board = Board();
    const plat::RECT r = Rect(m_frame->view);  // (4, 25, 988, 696)
    const int bw = 300, bh = 320, ph = 60;
    // Lower right: up and to the left of the point.
    m_frame->ShowSmallPlayerBoard(5, 900, 600);
    EXPECT_EQ(board->GetX(), 900 - bw / 2);
    EXPECT_EQ(board->GetY(), std::min(600 - bh / 2, int(r.bottom) - bh / 2 - ph));
    // Top left: below and to the right, pushed in by the small board's height.
    m_frame->ShowSmallPlayerBoard(5, 4, 25);
    EXPECT_EQ(board->GetX(), std::max(4 + bw / 2, int(r.left) + bw / 2 + ph));
    EXPECT_EQ(board->GetY(), std::max(25 + bh / 2, int(r.top) + bh / 2 + ph));
    EXPECT_TRUE(board->IsVisible());
    EXPECT_EQ(board->GetZ(), 70000);
    EXPECT_EQ(board->GetAlpha(), 1.0);
}

TEST_F(SceneDetailTest, ServerDetailIsPinnedBesideTheUserList) {
    PlayerDetailRecord detail{};
    detail.userId = 9;
    detail.characterId = 3;
    const plat::RECT r = Rect(m_frame->view);
    m_frame->ShowPlayerDetailAt(detail);  // no user list: a third down the table
    CanvasEntity* board = m_frame->GetDetailBoard();
    EXPECT_EQ(board->GetX(), r.right - 150);
    EXPECT_EQ(board->GetY(), r.top + (r.bottom - r.top) / 3);
    EXPECT_EQ(m_frame->IsDetailPinned(), 1);
    EXPECT_EQ(m_frame->GetDetailCharacterId(), 3);

    // A user list that starts low: the board sits on the table's bottom edge.
    auto* list = new EngineObject;
    m_objects->AddObject(list, nullptr);
    list->SetName("UserListBar");
    list->SetSize(250, 300);
    list->MoveTo(1100, 650);  // top 500
    m_frame->ShowPlayerBoards(9, 1);
    EXPECT_EQ(board->GetY(), r.bottom - 160);
    list->MoveTo(1100, 200);  // top 50
    m_frame->ShowPlayerBoards(9, 1);
    EXPECT_EQ(board->GetY(), 50 + 160);

    // Pinned, hovering does not fade it; the close command unpins and hides it.
    Send(CMD_DETAIL_LEAVE, 0, State(0, 0));
    for (int i = 0; i < 20; ++i) Frame(30);
    EXPECT_EQ(board->GetAlpha(), 1.0);
    Send(CMD_PLAYER_DETAIL_CLOSE);
    EXPECT_EQ(m_frame->IsDetailPinned(), 0);
    EXPECT_FALSE(board->IsVisible());
}

TEST_F(SceneDetailTest, RightPressFadesTheBoardUnlessThePointerIsOnIt) {
    CanvasEntity* board = Board();
    m_frame->ShowSmallPlayerBoard(5, 400, 300);
    Send(CMD_PLAYER_DETAIL_HIDE, 5, State(0, 0, board->GetId()));
    Send(CMD_PLAYER_DETAIL_HIDE, 6, State(0, 0));  // another user's board
    for (int i = 0; i < 20; ++i) Frame(30);
    EXPECT_TRUE(board->IsVisible());
    Send(CMD_PLAYER_DETAIL_HIDE, 5, State(0, 0));
    for (int i = 0; i < 40; ++i) Frame(30);
    EXPECT_EQ(board->GetAlpha(), 0.0);
    EXPECT_FALSE(board->IsVisible());
}

TEST_F(SceneDetailTest, NamesAreReadWithinTheirFields) {
    // A name of 32 letters without its zero runs straight into the nickname.
    PlayerDetailRecord detail{};
    std::memset(detail.name, 'A', sizeof detail.name);
    std::memcpy(detail.nickname, "XYZ", 4);
    m_frame->ShowPlayerDetail(detail);
    EXPECT_EQ(Drawn('A'), 32);
    EXPECT_EQ(Drawn('X'), 0);

    Glyphs()->m_drawn.clear();
    PlayerRecord player{};
    std::memset(player.name, 'B', sizeof player.name);
    std::memcpy(player.nickname, "XYZ", 4);
    m_frame->ShowPlayerDetail2(player);
    EXPECT_EQ(Drawn('B'), 32);
    EXPECT_EQ(Drawn('X'), 0);
    // No games: the disconnect rate is 0.00% and the win rate 100%.
    EXPECT_EQ(Drawn('%'), 2);
}

TEST_F(SceneDetailTest, CharacterPicturesFallBackToCharacterZeroThenToNone) {
    EXPECT_EQ(m_frame->GetCharacterPicture(7, 1), "Character7Type1");  // known to the engine
    EXPECT_EQ(m_frame->GetCharacterPicture(5, 3), "");
    const std::string root = ::testing::TempDir() + "characters/";
    plat::CreateDirectoryTree(root + "0");
    std::ofstream(root + "0/135x270.png") << "png";
    m_app->characterRoot = root;
    EXPECT_EQ(m_frame->GetCharacterPicture(5, 3), "Character0Type3");
    EXPECT_EQ(m_frame->GetCharacterPicture(5, 1), "");  // no 32x32.png
    EXPECT_EQ(GetCharacterPictureName(5, 3), "Character0Type3");
}

TEST_F(SceneDetailTest, MessageBoxesStackTwoApartAndSlidInBoxesTen) {
    EventRecord ok;
    MakeEventRecord(&ok, 1, 123, 0, 0);
    EntityBase* first = m_frame->ShowMessageBox("one", &ok, nullptr, 10, 48, "pnf抱歉");
    EntityBase* second = m_frame->ShowMessageBox2("two", 5, 1, "");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->GetZ() - first->GetZ(), 2);
    EXPECT_EQ(first->GetZ(), 90000 + 2 * 2);  // the serial starts at 1
    EXPECT_EQ(first->GetX(), W / 2);
    EXPECT_EQ(m_boxes->okCodes, (std::vector<int>{123, CMD_LEAVE_TABLE}));
    EXPECT_EQ(m_boxes->cancelCodes, (std::vector<int>{0, CMD_CLOSE_WINDOW}));
    EXPECT_EQ(m_boxes->args[0].seconds, 10);
    EXPECT_EQ(m_boxes->args[0].face, "pnf抱歉");
    m_frame->ShowMessageBox3("three", "http://a/b", 1, 60, 1, "", "查看成绩", "退出");
    EXPECT_EQ(m_boxes->args[2].okPicture, "查看成绩");
    EXPECT_EQ(TakeLog(), (SceneLog{"box one", "box two", "box three", "url http://a/b 1"}));

    auto slideIn = [&] {
        auto* box = new EngineObject;
        m_objects->AddObject(box, nullptr);
        box->SetSize(200, 100);
        m_frame->SlideInNoticeBox(box);
        return box;
    };
    EntityBase* a = slideIn();
    EXPECT_EQ(a->GetY(), H + 50);  // starts below the view
    EntityBase* b = slideIn();
    EXPECT_EQ(b->GetZ() - a->GetZ(), 10);
    for (int i = 0; i < 100; ++i) Frame(30);
    EXPECT_EQ(b->GetX(), W - 100 - 4);
    EXPECT_EQ(b->GetY(), H - 50 - 4);
    // The main window does not hold the focus, so it is flashed.
    EXPECT_EQ(m_display->FlashCount(m_window.m_hWnd), 2);
    m_frame->SlideInNoticeBox(nullptr);
}

TEST_F(SceneDetailTest, BroadcastsReachTheTableThenThePanel) {
    PlayerRecord enter = Player(7, "p");
    m_frame->OnPlayerEnter(&enter);
    m_frame->OnSeatsChanged();
    EXPECT_EQ(TakeLog(), (SceneLog{"main 80000014", "side 80000014", "side 80000019",
                                   "main 80000018", "side 80000018", "side 80000019"}));
    // The changed record is zeroed, but only after both receivers saw it.
    PlayerRecord changed = Player(8, "q");
    std::vector<int32_t> seen;
    m_frame->view->onEvent = [&](const EventRecord& e) {
        seen.push_back(reinterpret_cast<const PlayerRecord*>(e.param1)->userId);
    };
    m_frame->OnPlayerChanged(&changed);
    EXPECT_EQ(seen, std::vector<int32_t>{8});
    EXPECT_EQ(changed.userId, 0);
    EXPECT_EQ(TakeLog(), (SceneLog{"main 80000017", "side 80000017", "side 80000019"}));
    m_frame->view->onEvent = nullptr;
    m_frame->OnStatusCmd21(0);
    m_frame->OnStatusCmd104(0);
    m_frame->RefreshMainGame();
    EXPECT_EQ(TakeLog(),
              (SceneLog{"main 80000021", "side 80000021", "side 80000104", "main 80000003"}));
    // Status 21's transfer record reaches both whole, a short notification zero-filled.
    std::vector<std::vector<uint8_t>> records;
    m_frame->view->onEvent = [&](const EventRecord& e) {
        const auto* r = reinterpret_cast<const uint8_t*>(e.param1);
        records.emplace_back(r, r + kSafeBoxTransferSize);
    };
    const uint8_t shortTransfer[20] = {11, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 44, 1};
    m_app->SceneOnStatusCmd(21, shortTransfer, sizeof shortTransfer);
    m_frame->view->onEvent = nullptr;
    EXPECT_EQ(TakeLog(), (SceneLog{"main 80000021", "side 80000021"}));
    ASSERT_EQ(records.size(), 1u);
    std::vector<uint8_t> padded(shortTransfer, shortTransfer + 20);
    padded.resize(kSafeBoxTransferSize, 0);
    EXPECT_EQ(records[0], padded);
    // The application's status 62 goes to its side panel first, then its view.
    const uint8_t body[52 * 3] = {};
    m_app->SceneOnStatusCmd(62, body, sizeof body);
    EXPECT_EQ(TakeLog(), (SceneLog{"side 80000062", "main 80000062"}));
}

TEST_F(SceneDetailTest, PopupIsTheScenesOwnOfflineAndTheHallsOtherwise) {
    m_app->m_players.seats[1] = Player(21, "x");
    m_app->m_players.seatedCount = 1;
    m_app->m_offline = 1;
    plat::SetCursorPos(300, 300);
    m_frame->ShowPopupForUser(21, 1);
    CanvasEntity* board = m_frame->GetDetailBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->IsVisible());
    EXPECT_EQ(m_frame->GetDetailUserId(), 21);
    EXPECT_EQ(board->GetX(), 300 + 150);  // left of the middle: to the right of the point
    m_frame->ShowPopupForUser(99, 1);     // not at the table: nothing
    EXPECT_EQ(m_frame->GetDetailUserId(), 21);

    // With the hall, the board hides and the hall is asked to show the user.
    MainWindow hall;
    ASSERT_TRUE(hall.CreateEx(0, plat::RegisterWndClass(0).c_str(), "hall", plat::WS_POPUP,
                              plat::RECT{0, 0, 10, 10}, 0, 0));
    m_app->m_commandLine.hallWindow = hall.m_hWnd;
    m_app->m_offline = 0;
    m_frame->ShowPopupForUser(21, 1);
    EXPECT_FALSE(board->IsVisible());
    plat::MSG msg;
    ASSERT_TRUE(plat::PeekMessage(&msg, hall.m_hWnd, WM_HALL_SHOW_USER, WM_HALL_SHOW_USER));
    EXPECT_EQ(msg.wParam, m_window.m_hWnd);
    EXPECT_EQ(msg.lParam, 21);
    hall.DestroyWindow();
}

TEST_F(SceneDetailTest, SystemBoardAndAutoPlayMark) {
    m_frame->ShowSystemBoard("hello", 0xff, 14);
    CanvasEntity* board = m_frame->GetSystemBoard();
    ASSERT_NE(board, nullptr);
    const plat::RECT r = Rect(m_frame->view);
    EXPECT_EQ(board->GetY(), r.top + (r.bottom - r.top) / 3);
    EXPECT_TRUE(board->IsVisible());
    m_frame->ShowAutoPlayMark(1);
    PictureEntity* mark = m_frame->GetAutoPlayMark();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetZ(), 52000);
    EXPECT_TRUE(mark->IsVisible());
    m_frame->ShowAutoPlayMark(0);
    EXPECT_FALSE(mark->IsVisible());
}

TEST_F(SceneDetailTest, MatchCardComesFromTheTableSeatOrHidesTheBoard) {
    m_app->m_matchMode = 1;
    Board();
    TablePlayerRecord seat{};
    seat.userId = 31;
    seat.characterId = 4;
    m_app->m_players.tablePlayers[0] = seat;
    m_app->m_players.seatedCount = 1;
    m_frame->OnPlayerBoardClicked(31, 0, 0);
    EXPECT_EQ(m_frame->GetDetailUserId(), 31);
    EXPECT_EQ(m_frame->GetDetailCharacterId(), 4);
    m_frame->OnPlayerBoardClicked(32, 0, 0);
    EXPECT_EQ(m_frame->GetDetailUserId(), -1);
    EXPECT_FALSE(m_frame->GetDetailBoard()->IsVisible());
}

}  // namespace
