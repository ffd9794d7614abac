// Player boards: the base's seat logic, badges, names, figures and numerals, and the game's
// plates, experience, score roll, chat bubble, level icons and places at 1280 x 760.
#include "game/player_board.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_number.h"
#include "game/qsjp_player_board.h"
#include "tests/game/table_fixture.h"

namespace {

// The figures of the tests: "Character%dType%d" for the characters 2 to 9.
std::string FigureName(int characterId, int kind) {
    // An empty name means that there is no figure for the character. FigureName(3, 1) gives
    // "Character3Type1", while ids 0, 1 and 10 give nothing.
    if (characterId < 2 || characterId > 9) return "";
    return "Character" + std::to_string(characterId) + "Type" + std::to_string(kind);
}

// Counts the board's update notices, so tests can check when they are sent and also that none is
// sent.
class CountingBoard : public CQsjpPlayerBoard {
public:
    void OnBoardUpdated() override { ++updates; }
    int updates = 0;
};

class PlayerBoardTest : public TableTest {
protected:
    PlayerBoardTest() {
        // The lookup is set through a free function and not on a board, so it outlives the fixture
        // unless the destructor clears it.
        SetCharacterPictureLookup(FigureName);
        AddPicture("Character3Type1", Strip(30, 30, 1));
        // A figure whose left half is opaque frame 0 and right half see-through.
        PictureView figure = Strip(135, 270, 1);
        // Pixels are addressed as rows of 135 words with no padding. Columns 68 to 134 become
        // see-through and 0 to 67 stay opaque, and this lopsided figure lets a test tell a
        // mirrored drawing from a plain one.
        auto* px = reinterpret_cast<uint32_t*>(figure.record->pixels);
        for (int y = 0; y < 270; ++y)
            for (int x = 68; x < 135; ++x) px[y * 135 + x] = 0x00000000;
        AddPicture("Character3Type3", figure);
        // The last two arguments are the character and the level. Chairs 0 and 1 get character 3,
        // which has pictures; chair 2 gets character 0, which has none.
        Seat(0, 101, "自己", 3, 2);
        Seat(1, 102, "左家", 3, 1);
        Seat(2, 103, "右家", 0, 0);
    }
    ~PlayerBoardTest() override { SetCharacterPictureLookup(nullptr); }

    template <class T = CountingBoard>
    T* Board(int seat, int chair = -1) {
        // The layout runs while the seat is still empty and the player comes after it, so a new
        // CountingBoard starts with no updates counted. Without a chair the board stays unoccupied
        // and the test seats it itself.
        auto* board = AddControl<T>();
        board->Create(seat);
        board->Layout();
        if (chair >= 0) board->SetPlayer(chair);
        return board;
    }
};

TEST(ChineseNumeral, ZeroToTwentyThenN) {
    // The numerals end at twenty; anything outside 0 to 20, negative numbers included, gives "N".
    EXPECT_STREQ(ChineseNumeral(0), "零");
    EXPECT_STREQ(ChineseNumeral(11), "十一");
    EXPECT_STREQ(ChineseNumeral(20), "二十");
    EXPECT_STREQ(ChineseNumeral(21), "N");
    EXPECT_STREQ(ChineseNumeral(-1), "N");
}

TEST_F(PlayerBoardTest, ShortenNameNeverSplitsATwoByteCharacter) {
    // Names of up to nine bytes stay whole; longer ones keep at most eight bytes plus two dots,
    // with a Chinese character counting as two. In "abcdefg张三" the eighth byte would be half of 张,
    // so the cut falls back to seven. In "abcdef张三" the same character ends exactly at eight and
    // stays.
    struct Case {
        const char* name;
        const char* shortened;
    } cases[] = {
        {"abcdefghi", "abcdefghi"},   {"abcdefghij", "abcdefgh.."},   {"abcdefg张三", "abcdefg.."},
        {"abcdef张三", "abcdef张.."}, {"张三李四王五", "张三李四.."}, {"", ""},
    };
    auto* board = Board<CPlayerBoard>(0);
    for (const Case& c : cases) {
        std::string out;
        board->ShortenName(c.name, &out);
        EXPECT_EQ(out, c.shortened) << c.name;
    }
}

TEST_F(PlayerBoardTest, SetPlayerFillsTheSeatAndBindsThePlateToTheScene) {
    auto* board = Board(1);
    // A chair of -1 means nobody: the board accepts it and stays hidden.
    board->SetPlayer(-1);
    EXPECT_EQ(board->GetChair(), -1);
    EXPECT_FALSE(board->IsVisible());

    board->SetPlayer(1);
    EXPECT_TRUE(board->IsVisible());
    EXPECT_STREQ(board->GetName(), "玩家姓名板1");
    EXPECT_EQ(board->GetTextAnchor(), 110 + 56);
    EXPECT_FALSE(board->GetScore()->IsVisible());
    Frame();
    const int x = int(board->GetPlate()->GetX()), y = int(board->GetPlate()->GetY());
    // The left press reports the player's user id, 102, and not the chair number. The right press
    // is fed to the input directly, so Deliver is called before the events are read.
    Press(x, y);
    m_input->OnRButtonDown(x, y, 0);
    Deliver();
    ASSERT_EQ(m_scene->events.size(), 2u);
    EXPECT_EQ(m_scene->events[0].code, CMD_PLAYER_BOARD_CLICK);
    EXPECT_EQ(m_scene->events[0].param1, 102);
    EXPECT_EQ(m_scene->events[1].code, CMD_PLAYER_DETAIL_HIDE);
    EXPECT_TRUE(board->IsHovered());  // the pointer entered the plate

    // Clearing must take the figure away as well as the plate, since the two are separate objects.
    board->ClearPlayer();
    EXPECT_EQ(board->GetChair(), -1);
    EXPECT_FALSE(board->IsVisible());
    EXPECT_FALSE(board->IsCharacterShown());
}

TEST_F(PlayerBoardTest, BoardsAndFiguresStandAroundTheTableAt1280By760) {
    // The size has to be set before the boards are made, because Board lays each one out as it
    // creates it.
    SetTable(1280, 760);
    auto* own = Board(0, 0);
    auto* left = Board(1, 1);
    auto* right = Board(2, 2);
    // The side seats sit (380 - 110) / 3 = 90 above the middle.
    EXPECT_EQ(own->GetX(), 640);
    // Positions are centres: the own plate stands 32 above the bottom edge, and its figure, 270
    // high, has its centre 135 above the plate's 64 pixels.
    EXPECT_EQ(own->GetY(), 760 - 32);
    EXPECT_EQ(left->GetX(), 29);
    EXPECT_EQ(left->GetY(), 290);
    // The side plates are turned a quarter, in opposite directions, to run along the left and
    // right edges.
    EXPECT_EQ(left->GetAngle(), 270);
    EXPECT_EQ(right->GetX(), 1250);
    EXPECT_EQ(right->GetY(), 290);
    EXPECT_EQ(right->GetAngle(), 90);
    EXPECT_EQ(own->GetCharacterCanvas()->GetX(), 640);
    EXPECT_EQ(own->GetCharacterCanvas()->GetY(), 760 - 64 - 135);
    // Half of the figure's width of 135 is 67.5, so the centre falls between two pixels at 126.5
    // and is compared as a double.
    EXPECT_DOUBLE_EQ(left->GetCharacterCanvas()->GetX(), 60 - 1 + 67.5);
    EXPECT_EQ(left->GetLevelIcon()->GetX(), 59 + 17 + 30);
    EXPECT_EQ(left->GetLevelIcon()->GetY(), 290 - 110 + 78);
    const plat::POINT word = right->GetWordPosition();
    EXPECT_EQ(word.x, 1080);
    EXPECT_EQ(word.y, 290);
    plat::POINT detail;
    own->GetDetailPosition(&detail, 1);
    EXPECT_EQ(detail.x, 560);
    // These two settings hold the card height and the own plate's height. They are set by hand
    // here and enter the spectator's position: 760 - 132 - 64 - 48 = 516.
    own->SetIntSetting(CFG_APP_LAYOUT_19, 132);
    own->SetIntSetting(CFG_APP_LAYOUT_16, 64);
    m_app.SetRelaunchFields(1, 0);  // a spectator's detail opens in the middle
    own->GetDetailPosition(&detail, 0);
    EXPECT_EQ(detail.x, 640);
    EXPECT_EQ(detail.y, 760 - 132 - 64 - 48);
    // Back to an ordinary player, so the checks that follow do not run as a spectator.
    m_app.SetRelaunchFields(0, 0);
    // The own seat's figure stands and the left one too; character 0 on the right has none.
    EXPECT_TRUE(own->IsCharacterShown());
    EXPECT_TRUE(left->IsCharacterShown());
    EXPECT_FALSE(right->IsCharacterShown());
    // A layout of an occupied seat tells the board; one of an empty seat does not.
    EXPECT_EQ(own->updates, 0);
    own->Layout();
    EXPECT_EQ(own->updates, 1);
}

TEST_F(PlayerBoardTest, ExperienceBarAndText) {
    auto* own = Board(0, 0);
    // Experience is shown as progress within a level: 9 is 9 of 10, and 10 starts the next level
    // at 0 of 40. At 4999 the text is 2499/2500, so that level begins at 2500. From 5000 on the
    // bar is full and both numbers show the total; -1 clears the text.
    struct Case {
        int experience;
        double fraction;
        const char* text;
    } cases[] = {{-1, 0, ""},
                 {9, 0.9, "9/10"},
                 {10, 0, "0/40"},
                 {4999, 0.9996, "2499/2500"},
                 {5000, 1, "5000/5000"},
                 {6000, 1, "6000/6000"}};
    for (const Case& c : cases) {
        own->SetExperience(c.experience);
        EXPECT_NEAR(own->GetExperienceFraction(), c.fraction, 1e-9) << c.experience;
        EXPECT_EQ(own->GetExperienceText(), c.text) << c.experience;
        plat::RECT clip;
        own->GetExpFill()->GetClipRect(&clip);
        // The fill is clipped to whole pixels, rounded down: 72 * 0.9 = 64.8 gives 64. At 4999 it
        // gives 71, so the bar does not look full one point too early.
        EXPECT_EQ(clip.right - clip.left, int(72 * c.fraction)) << c.experience;
    }
    // 5 - 20 would be -15; the total stops at 0.
    own->SetExperience(5);
    own->AddExperience(-20);
    EXPECT_EQ(own->GetExperience(), 0);
    // A round's change from outside is added wide: the sum stops at the top of the range.
    own->SetExperience(INT32_MAX - 1);
    own->AddExperience(5);
    EXPECT_EQ(own->GetExperience(), INT32_MAX);
    own->SetExperience(10);
    // The other end of the range: the largest possible loss must also stop at 0 and not wrap round
    // to a positive total.
    own->AddExperience(INT32_MIN);
    EXPECT_EQ(own->GetExperience(), 0);

    // Hovering the plate shows the total in the tip; leaving hides it.
    own->SetExperience(1234);
    // The hover events are built by hand and given straight to the board, so no pointer has to be
    // moved. The same record serves for leaving, with just its code changed.
    EventRecord hover;
    MakeEventRecord(&hover, own->GetId(), CMD_BOARD_HOVER, 0, 0);
    own->OnEvent(&hover);
    EXPECT_TRUE(own->GetExpTip()->IsVisible());
    hover.code = CMD_BOARD_HOVER_END;
    own->OnEvent(&hover);
    EXPECT_FALSE(own->GetExpTip()->IsVisible());
}

TEST_F(PlayerBoardTest, ScoreRollsInFifthsEvery100MsAndTellsTheBoardWhenDone) {
    auto* board = Board(1, 1);
    // The later checks count from here, so they do not depend on how many updates seating the
    // player caused.
    const int before = board->updates;
    // Adding nothing must neither show the score nor send an update.
    board->AddScore(0);
    EXPECT_FALSE(board->GetScore()->IsVisible());
    EXPECT_EQ(board->updates, before);

    board->AddScore(50);
    EXPECT_TRUE(board->GetScore()->IsVisible());
    // One update is sent as the roll starts and one as it ends, which is why the count is two
    // higher after the loop.
    EXPECT_EQ(board->updates, before + 1);
    std::vector<int> values;
    // Repeated values are dropped, so the list holds the changes alone. The roll climbs by 11 and
    // its fifth step stops at 50 instead of 55. Eight frames are more than it needs, which also
    // shows that it comes to rest.
    for (int i = 0; i < 8; ++i) {
        Frame(100);
        if (values.empty() || values.back() != board->GetScore()->GetValue())
            values.push_back(board->GetScore()->GetValue());
    }
    EXPECT_EQ(values, (std::vector<int>{11, 22, 33, 44, 50}));
    EXPECT_EQ(board->updates, before + 2);

    board->ResetForGame();
    EXPECT_EQ(board->GetScore()->GetValue(), 0);
    EXPECT_FALSE(board->GetScore()->IsVisible());
}

TEST_F(PlayerBoardTest, ChatBubbleOnTallViewsForFiveSecondsWithTheLeftSeatsTail) {
    // One pixel short of the height that allows a bubble; the same call at 600 shows it.
    SetTable(1000, 599);
    auto* left = Board(1, 1);
    left->ShowChat("快点吧");
    EXPECT_FALSE(left->GetChatBubble()->IsVisible());

    SetTable(1000, 600);
    // The board was laid out for the smaller table, so it needs a new layout before its bubble's
    // position can be checked.
    left->Layout();
    auto* own = Board(0, 0);
    left->ShowChat("快点吧");
    own->ShowChat("你好");
    ASSERT_TRUE(left->GetChatBubble()->IsVisible());
    // The picture is centred in the 187 x 140 canvas; its pixel tells the frame.
    EXPECT_EQ(left->GetChatBubble()->GetPixelAlpha(93, 70), 0xff);
    // Index 70 * 187 + 93 is row 70, column 93. The test strips colour each frame 0xff000001 plus
    // its number, so the left seat's bubble is frame 3 and the own one frame 0.
    EXPECT_EQ(left->GetChatBubble()->GetBits()[70 * 187 + 93], 0xff000001u + 3);
    EXPECT_EQ(own->GetChatBubble()->GetBits()[70 * 187 + 93], 0xff000001u);
    EXPECT_EQ(left->GetChatBubble()->GetX(), 60 + 93 + 130);
    EXPECT_EQ(left->GetChatBubble()->GetY(), 300 - 160);

    // After 30 + 4900 ms the bubble is still inside its five seconds; the next 200 ms bring the
    // total to 5130 and past them. One further frame runs before it is expected to be gone.
    Frame(30);
    Frame(4900);
    EXPECT_TRUE(left->GetChatBubble()->IsVisible());
    Frame(200);
    Frame();
    EXPECT_FALSE(left->GetChatBubble()->IsVisible());
}

TEST_F(PlayerBoardTest, BadgesFollowTheMatchGradeAndEndTheirAnimations) {
    // The match mode and the grades are set before the boards exist, since the badge is expected
    // right after seating. Chair 0 is left without a grade on purpose.
    m_app.SetMatchMode(1);
    m_app.GetPlayerTable().tablePlayers[1].hasMatchGrade = 1;
    m_app.GetPlayerTable().tablePlayers[1].matchGrade = 4;
    m_app.GetPlayerTable().tablePlayers[2].hasMatchGrade = 1;
    m_app.GetPlayerTable().tablePlayers[2].matchGrade = 40;  // past the art's ten frames
    auto* graded = Board(1, 1);
    auto* ungraded = Board(0, 0);
    auto* past = Board(2, 2);
    EXPECT_TRUE(graded->GetBadge()->IsVisible());
    EXPECT_TRUE(Shows(graded->GetBadge(), "bit_Duan", 4));
    EXPECT_FALSE(ungraded->GetBadge()->IsVisible());
    EXPECT_FALSE(past->GetBadge()->IsVisible());

    // Auto-play borrows the badge whether or not the seat has a grade. Afterwards the graded seat
    // must get its grade picture back and the other must hide the badge again.
    for (CPlayerBoard* board :
         {static_cast<CPlayerBoard*>(graded), static_cast<CPlayerBoard*>(ungraded)}) {
        board->ShowAutoPlay(true);
        EXPECT_TRUE(board->GetBadge()->IsVisible());
        EXPECT_TRUE(Shows(board->GetBadge(), "animation_AutoPlay12"));
        // Four seconds let the animation run before it is stopped; the alpha check below then
        // shows that the restored grade is fully opaque.
        for (int i = 0; i < 20; ++i) Frame(200);
        board->ShowAutoPlay(false);
    }
    EXPECT_TRUE(Shows(graded->GetBadge(), "bit_Duan", 4));
    EXPECT_DOUBLE_EQ(graded->GetBadge()->GetAlpha(), 1.0);
    EXPECT_FALSE(ungraded->GetBadge()->IsVisible());

    ungraded->ShowOffline(true);
    EXPECT_TRUE(ungraded->IsOffline());
    EXPECT_TRUE(Shows(ungraded->GetBadge(), "animation_Offline"));
}

TEST_F(PlayerBoardTest, FiguresOnlyForRealCharactersAndMirroredOnTheBaseRightSeat) {
    // The fixture gives this chair character 0, which has no figure, so it is seated again with
    // character 3 before the board is made.
    Seat(2, 103, "右家", 3, 0);
    auto* right = Board<CPlayerBoard>(2, 2);
    auto* left = Board<CPlayerBoard>(1, 1);
    CanvasEntity* mirrored = right->GetCharacterCanvas();
    ASSERT_TRUE(mirrored->IsVisible());
    // Unmirrored, column 0 is opaque and column 134 see-through, as on the left seat. The right
    // seat must show exactly the reverse.
    EXPECT_EQ(mirrored->GetPixelAlpha(0, 10), 0);
    EXPECT_EQ(mirrored->GetPixelAlpha(134, 10), 0xff);
    EXPECT_EQ(left->GetCharacterCanvas()->GetPixelAlpha(0, 10), 0xff);
    EXPECT_EQ(left->GetCharacterCanvas()->GetPixelAlpha(134, 10), 0);

    // Characters 0 and 1 have no picture name. Both routes are tried: redrawing a board that
    // showed a figure before, and seating a new game board.
    for (int id : {0, 1}) {
        Seat(1, 102, "左家", id, 0);
        EXPECT_EQ(left->DrawCharacter(), 0);
        EXPECT_FALSE(left->IsCharacterShown()) << id;
        auto* game = Board(1, 1);
        EXPECT_FALSE(game->IsCharacterShown()) << id;
    }
}

TEST_F(PlayerBoardTest, LevelIconsAndTheirCommands) {
    auto* own = Board(0, 0);
    auto* left = Board(1, 1);
    left->ShowLevelIcon();
    // Level 2 must select frame 2, which the test strip colours 0xff000001 + 2; the left seat's
    // level 1 selects frame 1.
    EXPECT_EQ(own->GetLevelIcon()->GetBits()[0], 0xff000001u + 2);
    EXPECT_TRUE(Shows(own->GetLevelNumber(), "等级数字", 2));
    EXPECT_EQ(left->GetLevelIcon()->GetBits()[0], 0xff000001u + 1);

    // A recording object under this name receives the hand-cursor request, so the press can be
    // checked for both of its effects: the help command to the scene and the cursor change.
    auto* cursor = AddControl<RecordingService>();
    cursor->SetName("object_cursor");
    Frame();
    const int x = int(left->GetLevelIcon()->GetX()), y = int(left->GetLevelIcon()->GetY());
    Press(x, y);
    // Asserted, not merely expected, because back() on an empty list is undefined.
    ASSERT_FALSE(m_scene->events.empty());
    EXPECT_EQ(m_scene->events.back().code, CMD_LEVEL_HELP);
    ASSERT_FALSE(cursor->events.empty());
    EXPECT_EQ(cursor->events.back().code, EVT_CURSOR_HAND);

    // A level past the art's frames leaves the icon empty and the number out.
    Seat(0, 101, "自己", 3, 12);
    own->Draw();
    // Redrawing must also wipe the earlier level 2 icon, or its opaque pixels would still be
    // there.
    EXPECT_EQ(own->GetLevelIcon()->GetPixelAlpha(5, 5), 0);
    EXPECT_FALSE(own->GetLevelNumber()->IsDrawable());
    left->ClearPlayer();
    EXPECT_FALSE(left->GetLevelIcon()->IsVisible());
}

TEST_F(PlayerBoardTest, AChairWithoutARecordLeavesAnEmptyPlate) {
    // Chairs 5 and 6 were never seated. The plate still appears, without a figure, and both the
    // game's board and the base board must cope with that.
    auto* board = Board(2, 5);
    EXPECT_TRUE(board->IsVisible());
    EXPECT_FALSE(board->IsCharacterShown());
    auto* base = Board<CPlayerBoard>(2, 6);
    EXPECT_TRUE(base->IsVisible());
    // Zero cards hide the counter; a later count brings it back at the place it was moved to.
    board->SetRestCards(0);
    EXPECT_FALSE(board->GetRestCards()->IsVisible());
    board->MoveRestCards(500, 300);
    board->SetRestCards(7);
    EXPECT_TRUE(board->GetRestCards()->IsVisible());
    EXPECT_EQ(board->GetRestCards()->GetValue(), 7);
    EXPECT_GT(board->GetRestCardsWidth(), 0);
}

TEST_F(PlayerBoardTest, WordsPlayOnceBesideTheirSeat) {
    auto* own = Board(0, 0);
    own->ShowWord("文字_不出", 0, 0);
    // The word object is reached through a pointer used on the next lines, so a missing one must
    // end the test here.
    ASSERT_NE(own->GetWord(), nullptr);
    EXPECT_TRUE(own->GetWord()->IsVisible());
    EXPECT_EQ(own->GetWord()->GetX(), 500);
    EXPECT_EQ(own->GetWord()->GetY(), 700 - 200 - 50);
    // One second of frames is enough for the word to play through once and hide itself, with no
    // call from the test.
    for (int i = 0; i < 10; ++i) Frame(100);
    EXPECT_FALSE(own->GetWord()->IsVisible());

    plat::POINT from, to;
    own->GetPlanePath(&from, &to);
    EXPECT_EQ(from.x, 1000);
    EXPECT_EQ(to.x, 75);
    // The effect uses the same object as the words. It starts at the path's right end, x = 1000,
    // and after 60 * 30 = 1800 ms is hidden but still stands at the target, x = 75, which shows
    // that the flight was completed and not cut short.
    own->FlyEffect("feiji", from.x, from.y, to.x, to.y);
    EXPECT_EQ(own->GetWord()->GetX(), 1000);
    for (int i = 0; i < 60; ++i) Frame(30);
    EXPECT_FALSE(own->GetWord()->IsVisible());
    EXPECT_EQ(own->GetWord()->GetX(), 75);
}

}  // namespace
