// The game's frame scene on a headless engine: the packs it asks for, its children, the logo on
// the table, the player card's placing and closing, and the help button's charge panel.
#include "game/qsjp_game_frame.h"

#include <gtest/gtest.h>

#include "side_panel/qsjp_side_panel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "framework/scene_commands.h"
#include "game/qsjp_table_view.h"
#include "platform/fs.h"
#include "services/charge_panel.h"
#include "side_panel/look_card_request_box.h"
#include "tests/framework/scene_fixture.h"

namespace {

// Keeps every pack path the scene asks for; loads nothing, but answers one entry for each pack
// that is not named damaged.
class RecordingResources : public ResourceModule {
public:
    int LoadPack(std::string_view path) override {
        paths.emplace_back(path);
        return path.find(damaged) != std::string_view::npos && !damaged.empty() ? 0 : 1;
    }
    std::vector<std::string> paths;
    std::string damaged;
};

// The scene with its logo paintings kept.
class LogoFrame : public CQsjpGameFrame {
public:
    int PaintPicture(const PictureView* view, int left, int top, int width, int height,
                     double angle) override {
        if (view && view->width == 40 && view->height == 20)
            logos.push_back({left, top, width, height});
        return CQsjpGameFrame::PaintPicture(view, left, top, width, height, angle);
    }
    std::vector<plat::RECT> logos;  // left, top, width, height of each
};

class QsjpFrameTest : public SceneTest {
protected:
    ResourceModule* NewResourceModule() override {
        m_resources = new RecordingResources;
        m_resources->damaged = m_damaged;
        return m_resources;
    }

    void Make(int extraOptions = 0, int matchMode = 0) {
        m_extraPictures = {
            {"MyPlayerBoard", 420, 64, 2}, {"等级说明按钮", 60, 24, 4}, {"logo", 40, 20, 1}};
        Build(1280, 800, true, false);
        m_app->m_extraOptions = extraOptions;
        m_app->m_matchMode = matchMode;
        m_qsjp = new LogoFrame;
        m_app->frame = m_qsjp;
        m_objects->AddObject(m_qsjp, nullptr);
        const plat::RECT r{0, 0, W, H};
        m_qsjp->SetRect(&r);
    }
    CQsjpTableView* View() { return dynamic_cast<CQsjpTableView*>(m_qsjp->GetMainGame()); }
    int Command(int32_t code, intptr_t param1 = 0, InputState* state = nullptr) {
        EventRecord e;
        MakeEventRecord(&e, 0, code, param1, reinterpret_cast<intptr_t>(state));
        return m_qsjp->OnEvent(&e);
    }
    void Seat(int chair, int32_t userId) {
        PlayerRecord& p = m_app->m_players.seats[chair];
        p = PlayerRecord{};
        p.userId = userId;
        std::strncpy(p.name, "玩家", sizeof p.name);
        m_app->m_players.seatedCount = 1;
    }

    RecordingResources* m_resources = nullptr;
    std::string m_damaged;  // a part of the path of the pack that loads nothing
    LogoFrame* m_qsjp = nullptr;
};

// The program folder's packs the scene asks for, in order, with or without option bit 18.
std::vector<std::string> Packs(bool bit18) {
    std::vector<std::string> packs;
    for (const char* pack :
         {"skins\\frame.pnr", "skins\\common.pnr", "skins\\cardmaster.pnr",
          "skins\\聊天框资源包.pnr", "skins\\pnface_pelpel.pnr", "skins\\pnfaces_pelpel.pnr",
          "skins\\FemaleSound.pnr", "skins\\MaleSound.pnr", "skins\\大分辨率对应.pnr",
          "skins\\charge.pnr"})
        if (bit18 || std::strcmp(pack, "skins\\cardmaster.pnr") != 0)
            packs.push_back(plat::ProgramDir() + pack);
    return packs;
}

TEST_F(QsjpFrameTest, WithoutOptionBit18TheCardMasterPackIsNotLoaded) {
    Make(1 << 17);
    EXPECT_EQ(m_resources->paths, Packs(false));
}

TEST_F(QsjpFrameTest, WithOptionBit18AllTenPacksLoadInOrder) {
    Make(1 << 18);
    EXPECT_EQ(m_resources->paths, Packs(true));
}

// A missing or damaged main pack: the player is told, and the table is left once the start-up is
// done (the leave is posted); any other pack missing leaves the table playable.
class DamagedPackTest : public QsjpFrameTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedPackTest, AMainPackIsToldAndTheTableIsLeftAnyOtherIsNot) {
    const char* pack = GetParam();
    ScriptedClient client{&log};
    m_damaged = pack;
    Make();
    const std::vector<plat::MessageBoxCall> boxes = m_display->MessageBoxes();
    m_app->client = &client;
    const bool main = std::strcmp(pack, "charge.pnr") != 0;
    ASSERT_EQ(boxes.size(), main ? 1u : 0u);
    if (main) {
        EXPECT_EQ(boxes[0].text, "游戏资源文件缺失或已损坏，请重新安装游戏。");
    }
    const auto left = [&] { return std::find(log.begin(), log.end(), "leave 0 -1") != log.end(); };
    EXPECT_FALSE(left()) << "the leave waits for the start-up";
    for (int i = 0; i < 5; ++i) Frame(20);
    EXPECT_EQ(left(), main) << ::testing::PrintToString(log);
    m_app->client = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Packs, DamagedPackTest,
                         ::testing::Values("common.pnr", "frame.pnr", "charge.pnr"));

TEST_F(QsjpFrameTest, MakesTheGamesTableViewLeavesBothPanelWidthsAndPaintsTheLogoInItsMiddle) {
    Make();
    CQsjpTableView* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(m_qsjp->FindObject("MainGame"), view);
    EXPECT_NE(dynamic_cast<CQsjpSidePanel*>(m_qsjp->GetSubSystem()), nullptr);
    EXPECT_NE(view->GetChargePanel(), nullptr);
    EXPECT_EQ(m_qsjp->GetPanelWidth(), m_qsjp->GetSidePanelWidth());
    EXPECT_EQ(m_qsjp->GetPanelWidth2(), m_qsjp->GetSidePanelWidth());
    // The table leaves the side column free.
    EXPECT_LE(view->GetRight(), W - m_qsjp->GetSidePanelWidth());
    // Every painting, the first too (made while the scene lays the view out), centres the logo
    // on the view's rectangle.
    ASSERT_FALSE(m_qsjp->logos.empty());
    plat::RECT r{};
    view->GetRect(&r);
    const int cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
    for (const plat::RECT& logo : m_qsjp->logos) {
        EXPECT_EQ(logo.left, cx - 146);
        EXPECT_EQ(logo.top, cy - 50);
        EXPECT_EQ(logo.right, 292);  // the picture is stretched to 292 x 99
        EXPECT_EQ(logo.bottom, 99);
    }
}

TEST_F(QsjpFrameTest, AMatchTableHasNoLogoUnderItsRoundTitle) {
    Make(0, 1);
    ASSERT_NE(View(), nullptr);
    m_qsjp->DrawTablePattern();
    EXPECT_TRUE(m_qsjp->logos.empty()) << "the match's words stand where the logo would be";
}

TEST_F(QsjpFrameTest, TheAutoPlayMarkIsDrawnJustAboveTheLogo) {
    Make();
    const plat::RECT logo = m_qsjp->LogoRect();
    // The presented frame with the mark, and with it hidden again by hand.
    const auto shown = [&] {
        Frame();
        return std::vector<uint32_t>(m_paint->Front(), m_paint->Front() + size_t(W) * size_t(H));
    };
    m_qsjp->ShowAutoPlayMark(1);
    PictureEntity* mark = m_qsjp->GetAutoPlayMark();
    ASSERT_NE(mark, nullptr);
    const std::vector<uint32_t> with = shown();
    mark->Hide();
    mark->Invalidate();
    const std::vector<uint32_t> without = shown();
    int drawn = 0, onLogo = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t at = size_t(y) * size_t(W) + size_t(x);
            if (with[at] == without[at]) continue;
            ++drawn;
            onLogo += x >= logo.left && x < logo.right && y >= logo.top && y < logo.bottom;
        }
    EXPECT_GT(drawn, 0) << "the mark is drawn";
    EXPECT_EQ(onLogo, 0) << "none of it over the logo";
    EXPECT_EQ(mark->GetX(), (logo.left + logo.right) / 2);
    EXPECT_LE(mark->GetBottom(), logo.top);
    EXPECT_GE(mark->GetBottom(), logo.top - 10) << "just above it";
}

TEST_F(QsjpFrameTest, ACardNearTheBottomRightCornerStaysInsideTheTable) {
    Make();
    Seat(1, 21);
    RectPanel* view = m_qsjp->GetMainGame();
    plat::RECT r{};
    view->GetRect(&r);
    Command(CMD_PLAYER_BOARD_CLICK, 21, State(r.right - 5, r.bottom - 5));
    CanvasEntity* board = m_qsjp->GetDetailBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->IsVisible());
    EXPECT_EQ(m_qsjp->GetDetailUserId(), 21);
    EXPECT_DOUBLE_EQ(board->GetZ(), 70000);
    // PlayerBoardSmall is 60 high, MyPlayerBoard 64: the card's right edge sits 52 inside the
    // table's and its bottom 54 above.
    EXPECT_EQ(board->GetRight(), r.right - 60 + 8);
    EXPECT_EQ(board->GetBottom(), r.bottom - 64 + 10);
    EXPECT_DOUBLE_EQ(board->GetAlpha(), 0.0);  // fading in from nothing
    // The top-left corner keeps to the table's top-left too.
    Command(CMD_PLAYER_BOARD_CLICK, 21, State(r.left, r.top));
    EXPECT_EQ(board->GetLeft(), r.left + 60 - 6);
    EXPECT_EQ(board->GetTop(), r.top + 60);
}

TEST_F(QsjpFrameTest, AnUnknownUsersClickAndTheCloseCommandsCloseTheCard) {
    Make();
    Seat(1, 21);
    Command(CMD_PLAYER_BOARD_CLICK, 21, State(300, 300));
    CanvasEntity* board = m_qsjp->GetDetailBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->IsVisible());
    Command(CMD_PLAYER_BOARD_CLICK, 99, State(300, 300));
    EXPECT_FALSE(board->IsVisible());
    EXPECT_EQ(m_qsjp->GetDetailUserId(), -1);
    EXPECT_EQ(m_qsjp->GetDetailCharacterId(), -1);
    for (const int32_t close : {80000051, 80000174}) {
        Command(CMD_PLAYER_BOARD_CLICK, 21, State(300, 300));
        ASSERT_TRUE(board->IsVisible());
        EXPECT_EQ(Command(close), 1);
        EXPECT_FALSE(board->IsVisible()) << close;
        EXPECT_EQ(m_qsjp->IsDetailPinned(), 0);
    }
}

TEST_F(QsjpFrameTest, TheHelpButtonShowsThenHidesTheChargePanel) {
    Make();
    CChargePanel* panel = View()->GetChargePanel();
    ASSERT_NE(panel, nullptr);
    const bool before = panel->IsVisible();
    Command(CMD_FRAME_HELP);
    EXPECT_NE(panel->IsVisible(), before);
    Command(CMD_FRAME_HELP);
    EXPECT_EQ(panel->IsVisible(), before);
}

// The table view's look-card request box comes in through the scene, below the table's bottom
// right, as the scene's own notice boxes do.
TEST_F(QsjpFrameTest, ALookCardRequestSlidesInAtTheTablesBottomRight) {
    Make();
    Seat(1, 21);
    auto* probe = new EngineObject;
    m_objects->AddObject(probe, nullptr);
    const int32_t asker = 21;
    uint8_t body[sizeof asker];
    std::memcpy(body, &asker, sizeof asker);
    View()->OnLookCardAsked(body, sizeof body);
    CLookCardRequestBox* box = nullptr;
    for (int id = probe->GetId() + 1; id < probe->GetId() + 1000 && !box; ++id)
        box = dynamic_cast<CLookCardRequestBox*>(m_objects->GetObjectById(id));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_GT(box->GetZ(), 90000);
    const int w = int(box->GetWidth()), h = int(box->GetHeight());
    EXPECT_EQ(box->GetX(), m_qsjp->GetViewWidth() - w / 2 - 4);
    EXPECT_EQ(box->GetY(), m_qsjp->GetViewHeight() + h / 2);  // and moves up from there
}

}  // namespace
