// The game's table view's shows: bomb scores and their counters, the counters of a game
// entered while running, the full-close doubling, the first player's announcement, the
// quick-phrase menu and its busy time, phrases from the server, the notice bar and its scroll,
// the resize check and the QR panel's lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine_ui/picture_number.h"
#include "game/player_board.h"
#include "rules/crt_random.h"
#include "services/qr_code_panel.h"
#include "side_panel/quick_phrase_box.h"
#include "tests/game/qsjp_view_fixture.h"

namespace {

// Drives a whole table view through bomb records, commands and timed frames, then checks places,
// values and visibility as well as the sounds, chats and delays the fixture's view has recorded.
// SetUp builds the view and puts the base silver into the start record, from which each bomb's
// score is worked out. Records name chairs while pictures and counters go by seat, so tests
// convert with SeatToChair. Expected places are worked out for a window of 1280 x 760.
constexpr int kBase = 100;     // the room's base silver, +36 of the start record
// Set to something other than 1 so that a score wrongly multiplied by it would show: a bomb wins
// 1000, not 7000.
constexpr int kBaseScore = 7;  // its base score (+40), which a bomb does not count

// A random source that gives the same number at each draw, which makes a randomly chosen voice
// line predictable. Seeding has no effect on it.
class OneRand : public RandSource {
public:
    explicit OneRand(int32_t value) : m_value(value) {}
    void Seed(uint32_t) override {}
    int32_t Next() override { return m_value; }

private:
    int32_t m_value;
};

class QsjpBombsTest : public QsjpViewTest {
protected:
    // Registers blank picture strips (width, height, frames) under the names the view looks them
    // up by. This runs in the constructor so that they are in place before SetUp makes the view.
    QsjpBombsTest() {
        const struct {
            const char* name;
            int w, h, frames;
        } art[] = {
            {"奖励数字", 16, 22, 12}, {"炸弹", 60, 30, 1},      {"jian银子", 44, 24, 1},
            {"加银子", 44, 24, 1},    {"全关加倍", 220, 70, 6}, {"先出牌", 110, 44, 6},
            {"通知栏", 760, 32, 1},   {"X", 20, 20, 4},
        };
        for (const auto& a : art) AddPicture(a.name, Animated(Strip(a.w, a.h, a.frames)));
    }
    void SetUp() override {
        MakeQsjpView();
        m_qsjp->InitTable();
        // Written after InitTable, so these are the values the tests start from.
        Holder().GetStartRecord().baseDeposit = kBase;
        Holder().GetStartRecord().baseScore = kBaseScore;
    }
    // A test may have installed a OneRand from its own stack; unhooking it here keeps the next
    // test from drawing through that pointer.
    void TearDown() override { SetRandSource(nullptr); }

    // Gives write access to the game's records. Requires the game's holder to be a
    // CQsjpGameStateHolder, as the cast result is used directly.
    CQsjpGameStateHolder& Holder() {
        return *dynamic_cast<CQsjpGameStateHolder*>(m_game.GetGameStateHolder());
    }
    // Builds the smallest record used here, 16 bytes with the chair in the last four. It takes a
    // chair, not a seat, and lets bad values through so that tests can send them.
    void Bomb(int chair) {
        uint8_t record[16] = {};
        std::memcpy(record + 12, &chair, 4);
        m_qsjp->OnBombScored(record, sizeof record);
    }
    // Compares whole names, including the "*1" at the end.
    int Played(const std::string& sound) {
        int n = 0;
        for (const std::string& s : m_qsjp->played) n += s == sound;
        return n;
    }
    // Shown and known to the object module as shown, so that it is drawn.
    bool Drawn(EntityBase* o) {
        // Asking for an id no object has gives the index that stands for "not in the draw list".
        // An object can be visible and still have this index, so both are checked.
        const int notDrawn = m_objects->GetDrawIndex(-1);
        // A picture number is drawn by its canvas, so it is the canvas's id that the object module
        // knows.
        if (auto* number = dynamic_cast<PictureNumber*>(o)) o = number->GetCanvas();
        return o && o->IsVisible() && m_objects->GetDrawIndex(o->GetId()) != notDrawn;
    }
    using Point = std::pair<int, int>;
    // Cuts fractions off, so places are compared in whole pixels.
    static Point At(const EntityBase* o) { return {int(o->GetX()), int(o->GetY())}; }
    // The recorded pairs hold the delay first and the command code second, the reverse of this
    // method's parameters.
    int DelaysOf(int32_t code, uint32_t ms) {
        int n = 0;
        for (const auto& d : m_qsjp->delays) n += d.first == ms && d.second == code;
        return n;
    }
};

// Five and ten times the base are held within 0 and INT32_MAX. With a base of 300000000, five
// times is 1500000000 and fits, while ten times would be 3000000000 and stops at the limit.
// Negative bases give 0.
TEST_F(QsjpBombsTest, BombScoreOfABaseFromOutsideNeverWraps) {
    const struct {
        int32_t base, five, ten;
    } cases[] = {{INT32_MAX, INT32_MAX, INT32_MAX},
                 {300000000, 1500000000, INT32_MAX},
                 {-7, 0, 0},
                 {INT32_MIN, 0, 0}};
    for (const auto& c : cases) {
        Holder().GetStartRecord().baseDeposit = c.base;
        Bomb(1);
        // Score pictures 0 and 1 are the losers' signs and 2 the winner's; 3 and 4 are the losers'
        // numbers and 5 the winner's.
        auto value = [&](int i) {
            return static_cast<PictureNumber*>(m_qsjp->Bombs().ScorePicture(i))->GetValue();
        };
        EXPECT_EQ(value(3), c.five) << c.base;
        EXPECT_EQ(value(4), c.five) << c.base;
        EXPECT_EQ(value(5), c.ten) << c.base;
    }
}

TEST_F(QsjpBombsTest, TheScorerWinsTenTimesTheBaseSilverAndEachOtherSeatLosesFive) {
    // 1280 x 760: y1 = 2 * 76 - 15; the throw button's centre is (X, Y).
    const int y1 = 137;
    PictureButton* thrower = Button("btnThrow");
    ASSERT_NE(thrower, nullptr);
    const int X = int(thrower->GetX()), Y = int(thrower->GetY());
    // The own seat's row above its pass word (50 above the throw button; no art for the word
    // here): 4 above it, half the 24-pixel coin.
    const int own = Y - 50 - 4 - 12;
    // Indexed by seat: own, left, right. A number stands 70 pixels right of its sign, except at
    // the right seat where the gap is 65 (1165 and 1230).
    const Point picture[3] = {{X - 75, own}, {80, y1}, {1280 - 115, y1}};
    const Point number[3] = {{X - 5, own}, {150, y1}, {1280 - 50, y1}};
    for (int seat = 0; seat < 3; ++seat) {
        SCOPED_TRACE(seat);
        Bomb(m_qsjp->SeatToChair(seat));
        // The two seats other than the scorer, lowest first: seat 0 gives 1 and 2, seat 1 gives 0
        // and 2, seat 2 gives 0 and 1. The view has to hand out its loser pictures in this same
        // order.
        const int losers[2] = {seat == 1 ? 0 : 1, seat == 2 ? 0 : 2};
        EXPECT_EQ(At(m_qsjp->Bombs().ScorePicture(2)), picture[seat]);
        EXPECT_EQ(At(m_qsjp->Bombs().ScorePicture(5)), number[seat]);
        EXPECT_EQ(static_cast<PictureNumber*>(m_qsjp->Bombs().ScorePicture(5))->GetValue(),
                  10 * kBase);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(At(m_qsjp->Bombs().ScorePicture(i)), picture[losers[i]]);
            EXPECT_EQ(At(m_qsjp->Bombs().ScorePicture(3 + i)), number[losers[i]]);
            EXPECT_EQ(static_cast<PictureNumber*>(m_qsjp->Bombs().ScorePicture(3 + i))->GetValue(),
                      5 * kBase);
        }
        // Shown at alpha 0 to fade in.
        for (int i = 0; i < CQsjpTableBombs::kScorePictures; ++i) {
            EXPECT_TRUE(Drawn(m_qsjp->Bombs().ScorePicture(i))) << i;
            EXPECT_EQ(m_qsjp->Bombs().ScorePicture(i)->GetAlpha(), 0) << i;
        }
        EXPECT_EQ(m_qsjp->Bombs().Counter(seat)->GetValue(), 1);
        // The recorder is not cleared between seats, so one sound per bomb adds up to seat + 1.
        EXPECT_EQ(Played("Snd_WinScore*1"), seat + 1);
    }
    // Checked after the last bomb: a score at one seat must leave the counters of the other seats
    // on show.
    for (int seat = 0; seat < 3; ++seat) {
        EXPECT_TRUE(Drawn(m_qsjp->Bombs().Counter(seat))) << seat;
        EXPECT_TRUE(Drawn(m_qsjp->Bombs().Label(seat))) << seat;
    }
    // The own seat's counter and label sit right of the middle at the bottom, unturned.
    EXPECT_EQ(At(m_qsjp->Bombs().Counter(0)), (Point{640 + 190, 750}));
    EXPECT_EQ(At(m_qsjp->Bombs().Label(0)), (Point{640 + 150, 745}));
    EXPECT_EQ(m_qsjp->Bombs().Counter(0)->GetAngle(), 0);
}

TEST_F(QsjpBombsTest, TwoBombsOfTheLeftSeatShowTwoAndANewRoundStartsAgain) {
    const int left = m_qsjp->SeatToChair(1);
    Bomb(left);
    Bomb(left);
    PictureNumber* counter = m_qsjp->Bombs().Counter(1);
    EXPECT_EQ(counter->GetValue(), 2);
    EXPECT_TRUE(Drawn(counter));
    EXPECT_TRUE(Drawn(m_qsjp->Bombs().Label(1)));
    // The left seat's counter is turned to 270 degrees, while the right seat's stands at 90.
    EXPECT_EQ(counter->GetAngle(), 270);
    // A bomb puts the counter at y = 530 and a layout at 510. Both places are pinned, so a change
    // to either one fails here.
    EXPECT_EQ(At(counter), (Point{10, 95 * 5 + 55}));
    for (int seat : {0, 2}) {
        EXPECT_FALSE(m_qsjp->Bombs().Counter(seat)->IsVisible()) << seat;
        EXPECT_EQ(m_qsjp->Bombs().Count(seat), 0) << seat;
    }
    // Laid out again, the counter keeps its value at the layout's place.
    m_qsjp->Layout();
    EXPECT_EQ(At(counter), (Point{10, 95 * 5 + 35}));
    EXPECT_EQ(counter->GetValue(), 2);

    // A new round begins the count afresh: the next bomb shows 1, not 3. The counter object is the
    // same one as before, so the pointer stays good.
    m_qsjp->InitTable();
    Bomb(left);
    EXPECT_EQ(counter->GetValue(), 1);
    // The result closed: hidden, and a layout does not bring it back.
    m_qsjp->OnResultClosed();
    m_qsjp->Layout();
    EXPECT_FALSE(counter->IsVisible());
    EXPECT_FALSE(m_qsjp->Bombs().IsCounterShown(1));
}

TEST_F(QsjpBombsTest, ANewScoreStopsTheRunningOneAndBadChairsScoreNothing) {
    Bomb(0);
    // The first bomb may have recorded stops of its own, so only the growth from here on is
    // counted: 3 actions for 6 pictures make 18.
    const size_t before = m_qsjp->stoppedActions.size();
    Bomb(0);
    // Fade in, fade out and hide of each of the six pictures.
    EXPECT_EQ(m_qsjp->stoppedActions.size() - before, 18u);

    const size_t sounds = m_qsjp->played.size();
    // Chairs just past each end of 0 to 2. The 12-byte record below ends where the chair word
    // would start, so it has to be refused by its length.
    Bomb(3);
    Bomb(-1);
    uint8_t shortRecord[12] = {};
    m_qsjp->OnBombScored(shortRecord, sizeof shortRecord);
    EXPECT_EQ(m_qsjp->played.size(), sounds);
    // Two good bombs from chair 0, which is seat 0 here; the three bad records added nothing.
    EXPECT_EQ(m_qsjp->Bombs().Count(0), 2);
}

TEST_F(QsjpBombsTest, TheScoreFadesInHoldsFadesOutAndIsThenHidden) {
    Bomb(0);
    EntityBase* gain = m_qsjp->Bombs().ScorePicture(2);
    double highest = 0;
    bool fadingOut = false;
    // Stops once the picture is hidden, or after 100 frames if it never is, so that a broken fade
    // fails instead of hanging.
    for (int i = 0; i < 100 && gain->IsVisible(); ++i) {
        Frame(30);
        highest = std::max(highest, gain->GetAlpha());
        // A value below 1.0 counts as fading out only after 1.0 has been reached; before that it
        // belongs to the fade in.
        fadingOut = fadingOut || (highest == 1.0 && gain->GetAlpha() < 1.0);
    }
    EXPECT_EQ(highest, 1.0);
    EXPECT_TRUE(fadingOut);
    for (int i = 0; i < CQsjpTableBombs::kScorePictures; ++i)
        EXPECT_FALSE(m_qsjp->Bombs().ScorePicture(i)->IsVisible()) << i;
    // The counter stays.
    EXPECT_TRUE(Drawn(m_qsjp->Bombs().Counter(0)));
}

TEST_F(QsjpBombsTest, ARunningGameEnteredShowsHalfItsBombWordsOnTheCounters) {
    const int left = m_qsjp->SeatToChair(1), right = m_qsjp->SeatToChair(2);
    // These words are indexed by chair and count half bombs: 4 gives 2, 6 gives 3, and 1 is
    // rounded down to 0, which leaves that counter hidden.
    Holder().GetStateRecord().play.chairExtra[0] = 4;
    Holder().GetStateRecord().play.chairExtra[left] = 1;  // half a bomb: none
    Holder().GetStateRecord().play.chairExtra[right] = 6;
    m_qsjp->RestoreBombCounters();
    EXPECT_EQ(m_qsjp->Bombs().Counter(0)->GetValue(), 2);
    EXPECT_TRUE(Drawn(m_qsjp->Bombs().Counter(0)));
    EXPECT_FALSE(m_qsjp->Bombs().Counter(1)->IsVisible());
    EXPECT_FALSE(m_qsjp->Bombs().IsCounterShown(1));
    PictureNumber* counter = m_qsjp->Bombs().Counter(2);
    EXPECT_EQ(counter->GetValue(), 3);
    EXPECT_EQ(counter->GetAngle(), 90);
    EXPECT_EQ(At(counter), (Point{1280 - 15, 95 * 3 - 35}));
    EXPECT_TRUE(Drawn(m_qsjp->Bombs().Label(2)));
    // The next bomb counts on from there.
    Bomb(right);
    // 3 restored plus 1. The restore has to set the count itself and not just the number drawn, or
    // this bomb would show 1.
    EXPECT_EQ(counter->GetValue(), 4);
}

TEST_F(QsjpBombsTest, TheFullCloseSoundPlaysOncePerDealThoughThePictureShowsAgain) {
    m_qsjp->ShowFullCloseDouble();
    EntityBase* picture = m_qsjp->Bombs().FullClosePicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(Drawn(picture));
    // 200 pixels below the middle of the window, which is (640, 380).
    EXPECT_EQ(At(picture), (Point{640, 380 + 200}));
    m_qsjp->Layout();  // shows it again
    m_qsjp->ShowFullCloseDouble();
    EXPECT_TRUE(Drawn(picture));
    // Three showings so far, two by call and one by the layout, but a single sound.
    EXPECT_EQ(Played("全关加倍音效*1"), 1);
    // InitTable starts a new deal, which lets the sound play once more and brings the total to 2.
    m_qsjp->InitTable();
    m_qsjp->ShowFullCloseDouble();
    EXPECT_EQ(Played("全关加倍音效*1"), 2);
}

// The current chair decides who is announced, and the draw decides the line: 4 and 0 give one, 3
// gives the other. The picture stands at a fixed offset from the board's detail position, towards
// the table's inside.
TEST_F(QsjpBombsTest, TheFirstPlayerSpeaksAndIsMarkedBesideItsSeatForTwoSeconds) {
    const struct {
        int seat;
        int32_t rand;
        const char* voice;
        Point offset;
    } cases[] = {
        {0, 4, "man-哈哈，我先出牌*1", {70, -65}},
        {1, 3, "man-不好意思，我先出*1", {50, -50}},
        {2, 0, "man-哈哈，我先出牌*1", {-70, -50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seat);
        // Installed before AnnounceFirstPlayer, which makes the draw, and renewed for each case.
        OneRand rand(c.rand);
        SetRandSource(&rand);
        // The checks below want exactly one voice and one delay, so what the case before recorded
        // has to go.
        m_qsjp->played.clear();
        m_qsjp->delays.clear();
        Holder().SetCurrentChair(m_qsjp->SeatToChair(c.seat));
        m_qsjp->AnnounceFirstPlayer();
        plat::POINT p{};
        m_qsjp->GetBoard(c.seat)->GetDetailPosition(&p, 1);
        EntityBase* picture = m_qsjp->Bombs().FirstPlayerPicture();
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(Drawn(picture));
        EXPECT_EQ(At(picture), (Point{p.x + c.offset.first, p.y + c.offset.second}));
        EXPECT_EQ(m_qsjp->played, std::vector<std::string>{c.voice});
        EXPECT_EQ(DelaysOf(CMD_FIRST_PLAYER_HIDE, 2000), 1);
    }
    // Sent by hand in place of the two-second delay, which the recorder notes.
    EXPECT_EQ(Command(CMD_FIRST_PLAYER_HIDE), 1);
    EXPECT_FALSE(m_qsjp->Bombs().FirstPlayerPicture()->IsVisible());
}

TEST_F(QsjpBombsTest, TheVoiceMenuOpensAboveItsButtonWithTheTwelvePhrases) {
    // The menu is made on first use, so there is none before the first command.
    EXPECT_EQ(m_qsjp->Phrases().VoiceMenu(), nullptr);
    EXPECT_EQ(Command(CMD_VOICE_MENU), 1);
    CQuickPhraseBox* menu = m_qsjp->Phrases().VoiceMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Drawn(menu->GetBodyCanvas()));
    ASSERT_EQ(menu->Items().size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        // Each row shows its phrase after two spaces and carries the phrase's index in its click
        // message. That index is what CMD_VOICE_PHRASE receives, so rows and phrases have to keep
        // the same order.
        EXPECT_EQ(menu->Items()[i]->GetText(), "  " + QuickPhrases()[i]) << i;
        EXPECT_EQ(menu->Items()[i]->GetClickMessage().code, CMD_VOICE_PHRASE) << i;
        EXPECT_EQ(menu->Items()[i]->GetClickMessage().param1, intptr_t(i)) << i;
    }
    EXPECT_EQ(menu->Items()[0]->GetText(), "  牌好心情就好！");
    PictureButton* voice = Button("语音");
    EXPECT_EQ(int(menu->GetRight()), int(voice->GetRight()));
    // Right edges line up and the menu ends 8 pixels above the button.
    EXPECT_EQ(int(menu->GetBottom()), int(voice->GetTop()) - 8);
    ASSERT_NE(Button("X"), nullptr);
    EXPECT_EQ(Button("X")->GetClickMessage().code, CMD_VOICE_MENU_CLOSE);
    // The button's command toggles, whereas the close command only hides. The menu is kept either
    // way, so the pointer from the first opening can still be used.
    Command(CMD_VOICE_MENU);
    EXPECT_FALSE(menu->IsVisible());
    Command(CMD_VOICE_MENU);
    EXPECT_TRUE(Drawn(menu->GetBodyCanvas()));
    Command(CMD_VOICE_MENU_CLOSE);
    EXPECT_FALSE(menu->IsVisible());
}

TEST_F(QsjpBombsTest, APhraseGoesOutAsChatAndTheNextWaitsForTheVoiceToBeReady) {
    // Sending a phrase returns 1 and starts the busy time, which ends when CMD_VOICE_READY
    // arrives, asked for 1500 ms later.
    EXPECT_EQ(Command(CMD_VOICE_PHRASE, 4), 1);
    EXPECT_EQ(m_qsjp->chats, std::vector<std::string>{"又抓了一手电话号码。"});
    EXPECT_EQ(DelaysOf(CMD_VOICE_READY, 1500), 1);
    // Refused with 0 while busy. The phrase is dropped rather than queued: it has to be sent again
    // after the ready command.
    EXPECT_EQ(Command(CMD_VOICE_PHRASE, 5), 0);
    EXPECT_EQ(m_qsjp->chats.size(), 1u);
    Command(CMD_VOICE_READY);
    EXPECT_EQ(Command(CMD_VOICE_PHRASE, 5), 1);
    EXPECT_EQ(m_qsjp->chats.back(), "完了打错牌了。");
    // An index outside the menu sends nothing.
    Command(CMD_VOICE_READY);
    for (intptr_t bad : {intptr_t(12), intptr_t(-1)}) Command(CMD_VOICE_PHRASE, bad);
    EXPECT_EQ(m_qsjp->chats.size(), 2u);
}

// The speaker's gender picks the voice: chair 1 is set to 1 and speaks as a woman, chair 2 keeps
// the default and speaks as a man. Phrases past either end of the menu and a chair off the table
// play nothing.
TEST_F(QsjpBombsTest, APhraseFromTheServerPlaysItsVoiceAndAnIndexOutsideTheMenuNothing) {
    m_game.GetPlayerTable().seats[1].gender = 1;
    const struct {
        int chair, phrase;
        const char* voice;
    } cases[] = {
        {1, 0, "woman-chat-牌好心情就好！*1"},
        {2, 11, "man-chat-还能不能愉快的打牌了！这手气怎么这么差！*1"},
        {1, 12, nullptr},
        {1, -1, nullptr},
        {3, 0, nullptr},
    };
    for (const auto& c : cases) {
        m_qsjp->played.clear();
        m_qsjp->OnVoicePhrase(c.chair, c.phrase);
        EXPECT_EQ(m_qsjp->played,
                  c.voice ? std::vector<std::string>{c.voice} : std::vector<std::string>{})
            << c.chair << " " << c.phrase;
    }
}

TEST_F(QsjpBombsTest, TheNoticeBarScrollsTheTextInFromTheRightThenFades) {
    EntityBase* bar = m_qsjp->Phrases().NoticeBar();
    CanvasEntity* text = m_qsjp->Phrases().NoticeBarText();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(bar->IsVisible());
    // 6 pixels of margin at each end of the 760-pixel bar leave 748.
    EXPECT_EQ(text->GetCanvasWidth(), 760 - 12);
    EXPECT_EQ(int(text->GetLeft()), int(bar->GetLeft()) + 6);
    // No text: the bar stays hidden.
    EXPECT_EQ(Command(CMD_NOTICE_BAR), 1);
    EXPECT_FALSE(bar->IsVisible());
    m_game.SetNoticeText("今日公告", 9);
    Command(CMD_NOTICE_BAR);
    EXPECT_TRUE(Drawn(bar));
    EXPECT_EQ(bar->GetAlpha(), 1.0);
    // Running, the scroll draws its own copy of the text from the right edge inwards.
    const auto drawnColumns = [text] {
        // Finds the leftmost pixel that is not blank and gives its distance from the right edge. A
        // blank canvas gives 0, as leftmost then stays at the full width.
        int leftmost = text->GetCanvasWidth();
        const uint32_t* bits = text->GetBits();
        for (int y = 0; y < text->GetCanvasHeight(); ++y)
            for (int x = 0; x < text->GetCanvasWidth(); ++x)
                if (bits[y * text->GetCanvasWidth() + x] != 0) leftmost = std::min(leftmost, x);
        return text->GetCanvasWidth() - leftmost;
    };
    // Emptied while the scroll runs: had it read the game's text at each step, nothing more would
    // come in.
    m_game.SetNoticeText("", 1);
    for (int i = 0; i < 20; ++i) Frame(100);
    const int early = drawnColumns();
    for (int i = 0; i < 20; ++i) Frame(100);
    EXPECT_GT(early, 0);
    EXPECT_GT(drawnColumns(), early);
    // At most 3 pixels for each of the 40 frames, so 120 columns.
    EXPECT_LE(drawnColumns(), 40 * 3);

    // The step owns its copy of the text and moves it 3 pixels each time, 9 pixels in all.
    NoticeScrollState state{};
    std::strcpy(state.text, "ab");
    state.end = 9;
    state.speed = 300;
    int steps = 0;
    while (ScrollNoticeStep(text, &state) == 0 && steps < 10) ++steps;
    // The position goes 3, 6, 9 with a return of 0 each time. The fourth call finds the end
    // reached and returns nonzero, which ends the loop; the limit of 10 is there in case it never
    // does.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(state.position, 9);
    // With no text entity left the step reports that it is finished, so the scroll ends.
    EXPECT_EQ(ScrollNoticeStep(nullptr, &state), 1);
}

TEST_F(QsjpBombsTest, TheFirstResizeCheckStoresTheSizeAndLaterOnesTellAChange) {
    // Nothing is stored yet to compare with, so the first call must not report a change.
    EXPECT_EQ(m_qsjp->CheckResized(), 0);
    EXPECT_EQ(m_qsjp->CheckResized(), 0);
    const plat::RECT larger{0, 0, 1400, 800};
    m_qsjp->SetRect(&larger);
    // Reporting the change also stores the new size, which is why the same call gives 0 right
    // after.
    EXPECT_EQ(m_qsjp->CheckResized(), 1);
    EXPECT_EQ(m_qsjp->CheckResized(), 0);
    EXPECT_EQ(m_qsjp->FindQrCodePanel(), m_qsjp->GetQrPanel());
}

}  // namespace
