// The game's table view: its buttons and panels, the layout at two sizes, the game's commands,
// the sound settings and the card counter's toggle.
#include "game/qsjp_table_view.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/music_module.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/tip_box.h"
#include "game/card_counter_panel.h"
#include "game/game_set_panel.h"
#include "game/qsjp_app.h"
#include "game/qsjp_game_client.h"
#include "game/qsjp_player_board.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "services/auto_deposit_panel.h"
#include "services/ranking_panel.h"
#include "services/sign_in_panel.h"
#include "tests/game/qsjp_view_fixture.h"

namespace {

// The expectations sit in one table and are checked by name, so a button that is renamed, hidden
// or wired to another command fails with its own name in the message.
TEST_F(QsjpViewTest, CreatesTheGamesTwelveButtonsWithTheirCommandsTipsAndStates) {
    MakeQsjpView();
    const struct {
        const char* name;
        int32_t command;
        const char* tip;
        bool shown, enabled;
    } buttons[] = {
        {"btn_StartGame", 80000004, nullptr, true, true},
        {"btn_AutoPlay", 80000141, nullptr, true, true},
        {"btn_AskCardView", 80000129, nullptr, false, true},
        // The play buttons wait for the own turn.
        {"btnThrow", 80000126, nullptr, false, true},
        {"btnReMaind", 80000128, nullptr, false, true},
        {"理牌", 80000157, "将选中的牌放到最左边", true, false},
        {"语音", 80000206, nullptr, true, true},
        {"理牌无效", 80000158, "升到Lv.03解锁理牌功能", false, true},
        {"恢复", 80000159, nullptr, true, false},
        {"自动设银", 80000160, nullptr, true, true},
        {"分享按钮", 80000168, "分享到空间", true, true},
        {"兑换活动按钮", 80000169, nullptr, true, true},
    };
    for (const auto& b : buttons) {
        PictureButton* button = Button(b.name);
        // Button casts what FindObject returns, so null means either no object of that name or one
        // that is not a PictureButton. The assertion has to stop here, because the lines below use
        // the pointer.
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->GetClickMessage().code, b.command) << b.name;
        // The click is addressed to the view itself, which is how a press ends up in the view's
        // OnEvent, where Command delivers its records directly.
        EXPECT_EQ(button->GetClickMessage().targetId, m_qsjp->GetId()) << b.name;
        EXPECT_EQ(bool(button->IsVisible()), b.shown) << b.name;
        EXPECT_EQ(button->IsEnabled(), b.enabled) << b.name;
    }
    EXPECT_EQ(m_qsjp->GetHintButton(), Button("btnReMaind"));
    // No pass or sort buttons, and without extra option bit 18 no card counter.
    for (const char* none :
         {"btnPass", "btnRemaind", "btn_Sort1", "btn_SortType", "btn_Cardmaster"})
        EXPECT_EQ(m_qsjp->FindObject(none), nullptr) << none;
    EXPECT_EQ(m_qsjp->GetCardCounter(), nullptr);
    // The command still answers 1 when there is no panel to toggle, so a stray press does nothing
    // and is harmless to send.
    EXPECT_EQ(Command(CMD_CARD_COUNTER), 1);
    EXPECT_EQ(m_qsjp->GetSortMode(), 1);
    ASSERT_NE(m_qsjp->GetGameSetPanel(), nullptr);
    EXPECT_FALSE(m_qsjp->GetGameSetPanel()->IsVisible());
    ASSERT_NE(m_qsjp->GetRankingPanel(), nullptr);
    EXPECT_NE(m_qsjp->GetQrPanel(), nullptr);
    EXPECT_EQ(m_qsjp->GetCardSpriteCount(), 52);
}

// A match's games are started by the server: its table never offers the start button, neither
// at creation (with its slogan) nor when a game's result box is closed.
TEST_F(QsjpViewTest, AMatchTableOffersNoStartButton) {
    // The result box needs this picture, which is not in QsjpViewTest's own art list, so the test
    // adds it before the view is made.
    AddPicture("结算框胜利", Animated(Strip(460, 330, 1)));
    // The match mode must be set before MakeQsjpView, because the start button and the slogan are
    // checked as the view first leaves them.
    m_game.SetMatchMode(1);
    MakeQsjpView();
    PictureButton* start = Button("btn_StartGame");
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->IsVisible());
    ASSERT_NE(m_qsjp->GetSlogan(), nullptr);
    EXPECT_FALSE(m_qsjp->GetSlogan()->IsVisible());
    m_qsjp->ShowResultBox();
    ASSERT_NE(m_qsjp->Result().ResultBox(), nullptr);
    ASSERT_TRUE(m_qsjp->Result().ResultBox()->IsVisible());
    // Closing the result is the second moment at which a start could be offered. The box must go,
    // yet the button has to stay hidden.
    Command(CMD_RESULT_CLOSED);
    EXPECT_FALSE(m_qsjp->Result().ResultBox()->IsVisible());
    EXPECT_FALSE(start->IsVisible()) << "the closed result offers a start in a match";
}

TEST_F(QsjpViewTest, CardCounterComesWithExtraOptionBit18AndTogglesAtTheRightEdge) {
    // The option goes in before the view is made, because the button and the panel must already
    // exist when MakeQsjpView returns. Both start hidden, and the command shows the panel without
    // the button being visible.
    m_game.SetExtraOptions(1 << 18);
    MakeQsjpView();
    PictureButton* button = Button("btn_Cardmaster");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->IsVisible());
    EXPECT_EQ(button->GetClickMessage().code, CMD_CARD_COUNTER);
    CCardCounterPanel* counter = m_qsjp->GetCardCounter();
    ASSERT_NE(counter, nullptr);
    EXPECT_FALSE(counter->IsVisible());
    Command(CMD_CARD_COUNTER);
    EXPECT_TRUE(counter->IsVisible());
    EXPECT_EQ(counter->GetRight(), 1280);
    // The panel's bottom rests one button height above the bottom edge of the view. A button as
    // high as its 26-pixel picture would put it at 760 - 26 = 734.
    EXPECT_EQ(counter->GetBottom(), 760 - button->GetHeight());
    Command(CMD_CARD_COUNTER);
    EXPECT_FALSE(counter->IsVisible());
}

TEST_F(QsjpViewTest, LayoutPutsEveryObjectAtItsCentre) {
    m_game.SetExtraOptions(1 << 18);
    MakeQsjpView();
    // The view laid out at its first size, then resized.
    for (const auto& size : {std::pair{1280, 760}, std::pair{1000, 700}}) {
        // The first pass repeats the size MakeQsjpView already used and the second shrinks the
        // same view, so positions must be worked out again on SetRect and not just once at
        // creation.
        const plat::RECT rect{0, 0, size.first, size.second};
        m_qsjp->SetRect(&rect);
        const double W = size.first, H = size.second, R = W, B = H;
        // With the fixture's picture 90 pixels wide the half is 45, so the button's centre is
        // expected at 1280 - 45 - 3 = 1232, and at 952 in the smaller view. Its right edge thus
        // keeps 3 pixels from the border.
        const double exchangeHalf = Button("兑换活动按钮")->GetWidth() / 2;
        // Expected centres, measured from the right and bottom edges or from the middle. The start
        // button, for example, belongs at 3 * 760 / 4 - 30 = 540, and at 495 when the view is 700
        // high. Rows with equal coordinates, such as "理牌", "理牌无效" and "恢复", share one place and
        // have to move together.
        const struct {
            EntityBase* object;
            double x, y;
        } rows[] = {
            {Button("btn_AutoPlay"), R - 30, B - 15},
            {Button("理牌"), R - 30, B - 44},
            {Button("理牌无效"), R - 30, B - 44},
            {Button("恢复"), R - 30, B - 44},
            {Button("自动设银"), 50, B - 20},
            {Button("兑换活动按钮"), R - exchangeHalf - 3, 40},
            {Button("语音"), R - 30, B - 74},
            {Button("btn_Cardmaster"), R - 177, B - 17},
            {Button("btn_AskCardView"), 50, B - 20},
            {m_qsjp->GetPassHint(), W / 2, Button("btnThrow")->GetY() + 30},
            {Button("分享按钮"), 115, B - 20},
            {m_qsjp->GetGameSetPanel(), W / 2, H / 2},
            {m_qsjp->GetRankingPanel(), W / 2, H / 2},
            {Button("btn_StartGame"), W / 2, 3 * H / 4 - 30},
        };
        for (const auto& row : rows) {
            ASSERT_NE(row.object, nullptr);
            // The table holds doubles while positions are compared as whole pixels, so the cast
            // drops any fraction of the expected value.
            EXPECT_EQ(row.object->GetX(), int(row.x)) << W << " " << row.object->GetName();
            EXPECT_EQ(row.object->GetY(), int(row.y)) << W << " " << row.object->GetName();
        }
        // The two widths lie on either side of 1024: 1280 must give 1 and 1000 must give 0, so the
        // application has to report the new value after the resize.
        EXPECT_EQ(m_game.GetViewValue(), W > 1024 ? 1 : 0);
        // The slogan follows the start button, below it.
        PictureButton* start = Button("btn_StartGame");
        EntityBase* slogan = m_qsjp->GetSlogan();
        ASSERT_NE(slogan, nullptr);
        EXPECT_EQ(slogan->GetX(), start->GetX());
        // The 30 is the height of the fixture's slogan picture. Half of both heights plus 20
        // leaves a gap of 20 pixels between the two; a start button 40 high would put the slogan
        // 55 below its centre.
        EXPECT_EQ(slogan->GetY(), start->GetY() + (start->GetHeight() + 30) / 2 + 20);
        EXPECT_EQ(slogan->IsVisible(), start->IsVisible());
    }
}

TEST_F(QsjpViewTest, SettingsPanelTogglesAndTheAutoDepositPanelOnlyOpens) {
    MakeQsjpView();
    CGameSetPanel* panel = m_qsjp->GetGameSetPanel();
    Command(CMD_TOGGLE_SETTINGS);
    EXPECT_TRUE(panel->IsVisible());
    // The tolerance of 0.5 allows for rounding of the depth and still tells 80000 from the 79999
    // expected of the deposit panel below.
    EXPECT_NEAR(panel->GetZ(), 80000, 0.5);
    Command(CMD_TOGGLE_SETTINGS);
    EXPECT_FALSE(panel->IsVisible());

    EntityBase* deposit = m_qsjp->GetAutoDepositPanel();
    ASSERT_NE(deposit, nullptr);
    EXPECT_FALSE(deposit->IsVisible());
    // The second press is the point of the loop: a toggle would hide the panel again, while this
    // command must leave it open.
    for (int press = 0; press < 2; ++press) {
        Command(CMD_AUTO_DEPOSIT_PANEL);
        EXPECT_TRUE(deposit->IsVisible());
        EXPECT_NEAR(deposit->GetZ(), 79999, 0.5);
    }
}

TEST_F(QsjpViewTest, SpectatorsCannotSignInWhilePlayersToggleThePanel) {
    // The third argument makes the user a spectator. It can be changed after the view exists, as
    // further down, because the sign-in command looks at it when it is pressed.
    m_game.SetSeat(0, 1000, 1);
    MakeQsjpView();
    EXPECT_EQ(Command(CMD_SIGN_IN_BUTTON), 1);
    // The fixture records a message box as text, style and face joined by bars, so this one line
    // checks all three and that exactly one box came up.
    EXPECT_EQ(m_game.boxes, std::vector<std::string>{"旁观不能签到|52|pnf抱歉"});
    EXPECT_FALSE(m_qsjp->GetSignInPanel()->IsVisible());
    EXPECT_TRUE(Sent().empty());
    // A player opens and closes it.
    m_game.SetSeat(0, 1000, 0);
    Command(CMD_SIGN_IN_BUTTON);
    EXPECT_TRUE(m_qsjp->GetSignInPanel()->IsVisible());
    Command(CMD_SIGN_IN_BUTTON);
    EXPECT_FALSE(m_qsjp->GetSignInPanel()->IsVisible());
    // The count still stands at the spectator's single box, so neither of the player's presses
    // brought a message.
    EXPECT_EQ(m_game.boxes.size(), 1u);
}

TEST_F(QsjpViewTest, CloseMainAndHigherRoomAreRefusedWhenTheyDoNotApply) {
    MakeQsjpView();
    // Neither -1 nor 0 names a room to go to. The command answers 1 for both, and the list checked
    // below, holding 31 alone, proves that SwitchRoom was not called for them.
    for (int id : {-1, 0}) {
        m_qsjp->Result().SetHigherRoomId(id);
        EXPECT_EQ(Command(CMD_HIGHER_ROOM), 1);
    }
    m_qsjp->Result().SetHigherRoomId(31);
    Command(CMD_HIGHER_ROOM);
    EXPECT_EQ(m_qsjp->switchedTo, std::vector<int32_t>{31});

    // With no start requested the close goes through, and the fixture merely counts it. After
    // CMD_START_GAME the same command answers 1 and the count must stay at 1.
    Command(CMD_QSJP_CLOSE_MAIN);
    EXPECT_EQ(m_qsjp->closes, 1);
    Command(CMD_START_GAME);
    EXPECT_TRUE(m_qsjp->IsStartRequested());
    EXPECT_EQ(Command(CMD_QSJP_CLOSE_MAIN), 1);
    EXPECT_EQ(m_qsjp->closes, 1);
}

TEST_F(QsjpViewTest, BombScoreAndDealDoneSendTheirGameMessages) {
    // Chair 2 is chosen so that the chair number found in the message cannot be mistaken for a
    // zeroed field.
    m_game.SetSeat(2, 1002);
    MakeQsjpView();
    // Whatever was sent while the view was being made is dropped, so that index 0 below is the
    // bomb message.
    Sent().clear();
    Command(CMD_BOMB_SCORE);
    ASSERT_EQ(Sent().size(), 1u);
    // This reference points into the vector of sent requests and must not be used after the next
    // command, since adding another request may move the elements.
    const SentRequest& bomb = Sent()[0];
    EXPECT_EQ(bomb.code, REQ_GAME_DATA);
    EXPECT_EQ(bomb.body.size(), 60u);
    EXPECT_EQ(bomb.Word(8), GD_BOMB_SCORE);
    // The word at 16 gives the size of the data that follows the first 20 bytes: 20 + 40 = 60, the
    // body size checked above. The deal message has no data, so its word is 0.
    EXPECT_EQ(bomb.Word(16), 40);
    // The offset is written as 20 + 12 to show byte 12 of the data, where the own chair is stored.
    EXPECT_EQ(bomb.Word(20 + 12), 2);

    Command(CMD_DEAL_DONE);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1].Word(8), GD_DEAL_FINISHED);
    EXPECT_EQ(Sent()[1].Word(16), 0);
    // A spectator must not report the end of the deal: the same command now sends nothing, so the
    // count stays at two.
    m_game.SetSeat(2, 1002, 1);
    Command(CMD_DEAL_DONE);
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(QsjpViewTest, NoticeButtonMarksTheVersionReadForTheOwnUser) {
    // mkdtemp writes the real name over the X characters, so this must be a writable array and not
    // a pointer to a literal.
    char folder[] = "/tmp/qsjp_notice_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    ::setenv("QSJP_PROGRAM_DIR", folder, 1);
    // The reset follows the change of the variable, here and at the end, so that paths are built
    // from the new value. The next check proves that the file now lies in the temporary folder.
    plat::ResetProgramDir();
    MakeQsjpView();
    const std::string file = m_game.GetNotifyMsgPath();
    EXPECT_EQ(file, std::string(folder) + "/NotifyMsg.ini");
    plat::WritePrivateProfileString("notify", "version", "17", file.c_str());
    Command(CMD_NOTICE_BUTTON);
    // The button copies the version, 17, to a key made from the user's id, 1000. The default of -1
    // tells a key that was never written from a stored 0.
    EXPECT_EQ(plat::GetPrivateProfileInt("notify", "1000_read", -1, file.c_str()), 17);
    ::unsetenv("QSJP_PROGRAM_DIR");
    plat::ResetProgramDir();
    // The file goes first, because rmdir removes empty folders only.
    std::remove(file.c_str());
    ::rmdir(folder);
}

TEST_F(QsjpViewTest, SoundsPlayWhileTheSettingIsOnAndTheMusicStartsOnce) {
    m_game.SetSound(1, 0);
    MakeQsjpView();
    EXPECT_EQ(m_music.IsMuted(), 0);
    // Changing the settings has no effect by itself; the view picks them up when CMD_SOUND_SETTING
    // arrives. With the music off as well, that command mutes the module and starts nothing.
    m_game.SetSound(0, 0);
    Command(CMD_SOUND_SETTING);
    EXPECT_EQ(m_music.IsMuted(), 1);
    EXPECT_TRUE(m_qsjp->played.empty());

    m_game.SetSound(0, 1);
    Command(CMD_SOUND_SETTING);
    // 7 is the channel the fixture's PlaySoundEffect returns, so the fake module now reports the
    // music as running. The second command must see that and not start another copy.
    m_music.playing = 7;
    Command(CMD_SOUND_SETTING);
    EXPECT_EQ(m_qsjp->played, std::vector<std::string>{"default*10000"});
    m_game.SetSound(0, 0);
    Command(CMD_SOUND_SETTING);
    // Turning the music off stops the channel remembered from the start, not a fixed one.
    EXPECT_EQ(m_qsjp->stopped, std::vector<int>{7});
}

TEST_F(QsjpViewTest, RoundAndChairRecordsComeFromTheGameState) {
    MakeQsjpView();
    auto* holder = dynamic_cast<CQsjpGameStateHolder*>(m_game.GetGameStateHolder());
    GameStateRecord& state = holder->GetStateRecord();
    // The record is addressed by bytes in order to pin its layout: the round part begins at 912
    // and the chairs at 3912, 52 bytes apart, which puts chair 2 at 3912 + 104 = 4016. A field
    // added before them would shift both and fail here.
    auto* base = reinterpret_cast<uint8_t*>(&state);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(m_qsjp->GetRoundPlay()), base + 912);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(m_qsjp->GetChairState(2)), base + 3912 + 2 * 52);
    EXPECT_EQ(m_qsjp->GetChairStateRecord(1), m_qsjp->GetChairState(1));
    // Chairs run from 0 to 2, and a number on either side gives null instead of a pointer past the
    // records.
    EXPECT_EQ(m_qsjp->GetChairState(3), nullptr);
    EXPECT_EQ(m_qsjp->GetChairState(-1), nullptr);
}

}  // namespace

TEST(BubbleTextTest, StripsMarkupKeepsLoneClosersAndCutsOnACharacterBoundary) {
    // The result says whether any text is left. Brackets nest, so "<x<y>>z" leaves just "z", while
    // a closer without an opener is ordinary text. Line ends are kept and count as text.
    const struct {
        std::string in;
        int left;
        std::string out;
    } cases[] = {
        {"<c=255><b>", 0, ""},
        {"<c=255>好\r\n", 1, "好\r\n"},
        {"a>b", 1, "a>b"},
        {"<x<y>>z", 1, "z"},
    };
    for (const auto& c : cases) {
        // The old content proves that the output is overwritten even when nothing is left.
        std::string out = "old";
        EXPECT_EQ(StripMarkup(c.in, &out), c.left) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
    // 250 bytes: one ASCII byte then double-byte characters; byte 127 would split one.
    std::string longLine = "a";
    while (longLine.size() < 250) longLine += "牌";
    // The loop stops at 1 + 125 * 2 = 251 bytes, so this cuts the last character in half. That
    // half lies far beyond the part that is kept.
    longLine.resize(250);
    std::string out;
    ASSERT_EQ(StripMarkup(longLine, &out), 1);
    // At most 127 bytes are kept. Here one byte and 63 whole characters make 1 + 126 = 127, so the
    // limit is used up exactly.
    EXPECT_EQ(out.size(), 127u);
    EXPECT_EQ(out, longLine.substr(0, 127));
    std::string wide = "牌牌";
    while (wide.size() < 250) wide += "牌";
    ASSERT_EQ(StripMarkup(wide, &out), 1);
    // Without the leading byte 63 characters take 126 bytes and the next would end at 128, so the
    // cut moves back by one byte rather than leave half a character.
    EXPECT_EQ(out.size(), 126u);
}

TEST(BubbleTextTest, TokensSplitEmoticonCodesFromTextAndAsciiAfterHashIsText) {
    std::string text = "hi#微笑ok#ab";
    std::vector<std::string> tokens;
    // Each call takes one token off the front of the text and the loop ends when nothing is left,
    // so the text is used up afterwards.
    for (std::string t; NextBubbleToken(&text, &t);) tokens.push_back(t);
    // A hash opens a new token even when no code follows it, which is why "ok" and "#ab" come out
    // apart.
    EXPECT_EQ(tokens, (std::vector<std::string>{"hi", "#微笑", "ok", "#ab"}));
    EXPECT_EQ(HasEmoticonCode("x#微笑"), 1);
    EXPECT_EQ(HasEmoticonCode("#ab"), 0);
    // This is as long as a real code, one hash and four bytes, so it shows that the length alone
    // does not make one.
    EXPECT_EQ(HasEmoticonCode("#abcd"), 0);
    EXPECT_EQ(HasEmoticonCode("x#微"), 0);  // too short for a code
}

TEST_F(QsjpViewTest, ChatLinesShowBubblesAndQuickPhrasesPlayTheirVoice) {
    // The fixture's application hides the base fixture's member of the same name. The gender is
    // therefore set in the base's table, and the whole table is then copied to the application the
    // view uses, before the view is made.
    CardTableTest::m_game.GetPlayerTable().seats[1].gender = 1;
    m_game.GetPlayerTable() = CardTableTest::m_game.GetPlayerTable();
    MakeQsjpView();
    // Bubbles are kept by seat as seen from the own player, while chat names a user, so the
    // expected keys need the chair turned into a seat.
    const int left = m_qsjp->ChairToSeat(1);
    // Nothing is left once the markup is stripped, so no bubble may open.
    Chat(1001, "<c=255><b>");
    EXPECT_TRUE(m_qsjp->bubbles.empty());
    EXPECT_FALSE(m_qsjp->Bubbles().Bubble(left)->IsVisible());

    Chat(1001, "<c=255>牌好心情就好！\r\n");
    // The phrase is what follows the '>' without the line end. The sound's name joins it to a
    // prefix chosen by the speaker's gender, and it plays once.
    EXPECT_EQ(m_qsjp->played, (std::vector<std::string>{"woman-chat-牌好心情就好！*1"}));
    EXPECT_EQ(m_qsjp->bubbles,
              (std::vector<std::string>{std::to_string(left) + ":牌好心情就好！\r\n"}));
    EXPECT_TRUE(m_qsjp->Bubbles().Bubble(left)->IsVisible());
    ASSERT_EQ(m_qsjp->bubbleHides.size(), 1u);
    EXPECT_EQ(m_qsjp->bubbleHides[0].first, 5000u);

    // A second line restarts the five seconds; short lines or lines without '>' name no phrase.
    m_qsjp->played.clear();
    Chat(1001, "a>b");
    Chat(1001, ">");
    Chat(1001, "牌好心情就好！\r\n");
    EXPECT_TRUE(m_qsjp->played.empty());
    EXPECT_EQ(m_qsjp->bubbles.back(), std::to_string(left) + ":牌好心情就好！\r\n");
    EXPECT_EQ(m_qsjp->bubbles[1], std::to_string(left) + ":a>b");
    // All four lines with text queued a hide of their own, the bare ">" included.
    ASSERT_EQ(m_qsjp->bubbleHides.size(), 4u);
    ASSERT_FALSE(m_qsjp->stoppedActions.empty());
    // The first hide is cancelled when the second line arrives. Left running, it would close the
    // newer bubble before its five seconds were over.
    EXPECT_TRUE(m_qsjp->stoppedActions[0] == m_qsjp->bubbleHides[0].second);

    // The hide command carries the seat as its first parameter, so it closes that one bubble.
    Command(CMD_CHAT_BUBBLE_HIDE, left);
    EXPECT_FALSE(m_qsjp->Bubbles().Bubble(left)->IsVisible());
}

TEST_F(QsjpViewTest, EmoticonsJoinTheBubbleUntilTheyFallBelowIt) {
    MakeQsjpView();
    m_qsjp->ShowChatBubble(0, "#微笑x#ab#微笑");
    // The two codes become faces, while "#ab" stays text and is not counted.
    EXPECT_EQ(m_qsjp->Bubbles().EmoticonCount(0), 2u);
    // A long text pushes the next face two lines down: below the 80-pixel canvas.
    std::string text;
    for (int i = 0; i < 24; ++i) text += "我";
    m_qsjp->ShowChatBubble(0, (text + "#微笑").c_str());
    // Zero also shows that the two faces of the previous line were removed when the new text came.
    EXPECT_EQ(m_qsjp->Bubbles().EmoticonCount(0), 0u);
    // This has the shape of a code but no face comes of it, and the bubble must still open.
    m_qsjp->ShowChatBubble(0, "#不在");
    EXPECT_EQ(m_qsjp->Bubbles().EmoticonCount(0), 0u);
    EXPECT_TRUE(m_qsjp->Bubbles().Bubble(0)->IsVisible());
    Command(CMD_CHAT_BUBBLE_HIDE, 0);
    EXPECT_EQ(m_qsjp->Bubbles().EmoticonCount(0), 0u);
}

TEST_F(QsjpViewTest, LevelUpBoxComesOncePerNewHighestLevelWithThePrivilege) {
    MakeQsjpView();
    PlayerRecord* own = m_game.GetSeat(0);
    ASSERT_NE(own, nullptr);
    own->levelId = 3;
    // The first call merely records level 3 as the starting point. Without it a player would be
    // congratulated on joining for a level gained long ago.
    m_qsjp->ShowLevelUp(0);  // where the player stands
    EXPECT_EQ(m_qsjp->Notices().LevelUpBox(), nullptr);
    own->levelId = 4;
    m_qsjp->ShowLevelUp(1);
    ASSERT_NE(m_qsjp->Notices().LevelUpBox(), nullptr);
    EXPECT_TRUE(m_qsjp->Notices().LevelUpBox()->IsVisible());
    EXPECT_EQ(m_qsjp->Notices().LevelUpLines(),
              (std::vector<std::string>{"恭喜您解锁新特权：", "游戏胜利时额外获得1点经验值。"}));
    EXPECT_EQ(m_qsjp->Notices().IsLevelUpPending(), 1);
    // Resetting the table clears the pending mark but not the highest level seen, as the silent
    // rises back to 4 below show.
    m_qsjp->ResetTable();
    EXPECT_EQ(m_qsjp->Notices().IsLevelUpPending(), 0);

    Command(CMD_LEVEL_UP_OK);
    EXPECT_FALSE(m_qsjp->Notices().LevelUpBox()->IsVisible());
    // The comparison is with the highest level so far, 4, and not with the previous one. The steps
    // from 2 to 4 and from 3 to 4 therefore stay silent, and 5 is the first to bring the box
    // again.
    for (int level : {2, 4, 3, 4}) {  // a drop, then rises back to levels already seen
        own->levelId = level;
        m_qsjp->ShowLevelUp(0);
        EXPECT_FALSE(m_qsjp->Notices().LevelUpBox()->IsVisible()) << level;
    }
    own->levelId = 5;
    m_qsjp->ShowLevelUp(0);
    EXPECT_TRUE(m_qsjp->Notices().LevelUpBox()->IsVisible());
    EXPECT_EQ(m_qsjp->Notices().LevelUpLines().size(), 2u);
}

TEST_F(QsjpViewTest, LowLevelsGetOneLineAndSpectatorsNoBox) {
    PlayerRecord& own = m_game.GetPlayerTable().seats[0];
    own.levelId = 1;
    MakeQsjpView();
    m_qsjp->ShowLevelUp(0);
    m_game.GetSeat(0)->levelId = 2;
    m_qsjp->ShowLevelUp(0);
    EXPECT_EQ(m_qsjp->Notices().LevelUpLines(),
              (std::vector<std::string>{"恭喜您解锁了理牌功能。"}));

    // As a spectator the rise to 3 is ignored. The lines still hold the text of level 2, which
    // proves that the box was not filled again.
    m_game.SetSeat(0, 1000, 1);
    m_game.GetSeat(0)->levelId = 3;
    m_qsjp->ShowLevelUp(0);
    EXPECT_EQ(m_qsjp->Notices().LevelUpLines(),
              (std::vector<std::string>{"恭喜您解锁了理牌功能。"}));
    m_qsjp->PrepareExpGiftNotice();
    // Null means that the box was not even created, which is stricter than being hidden.
    EXPECT_EQ(m_qsjp->Notices().ExpGiftBox(), nullptr);
}

TEST_F(QsjpViewTest, AnnouncementBreaksLinesAtEachBar) {
    MakeQsjpView();
    m_qsjp->SetNoticeTexts("今晚维护|请提前下线", "");
    m_qsjp->ShowNotice();
    ASSERT_NE(m_qsjp->Notices().NoticeBox(), nullptr);
    EXPECT_TRUE(m_qsjp->Notices().NoticeBox()->IsVisible());
    EXPECT_EQ(m_qsjp->Notices().NoticeLines(),
              (std::vector<std::string>{"今晚维护", "请提前下线"}));
    Command(CMD_NOTICE_OK);
    EXPECT_FALSE(m_qsjp->Notices().NoticeBox()->IsVisible());
}

// ---- Ranks, experience and last week's ranking ----

namespace {

// The view in a program folder of its own, for the game's settings the boxes read and write.
class QsjpRankTest : public QsjpViewTest {
protected:
    // The order matters: pictures first, then the folder and its variable, then the view, so that
    // the view finds its art and uses this folder's settings from the start. The boards get their
    // players last, as they belong to the view.
    void SetUp() override {
        for (const char* name : {"上周排名框", "上周前三通知", "排行榜前三通知"})
            AddPicture(name, Animated(Strip(440, 200, 1)));
        AddPicture("结算框关闭", Animated(Strip(24, 24, 4)));
        AddPicture("排行榜按钮", Animated(Strip(72, 28, 4)));
        std::snprintf(m_folder, sizeof m_folder, "/tmp/qsjp_rank_XXXXXX");
        ASSERT_NE(::mkdtemp(m_folder), nullptr);
        ::setenv("QSJP_PROGRAM_DIR", m_folder, 1);
        plat::ResetProgramDir();
        MakeQsjpView();
        for (int chair = 0; chair < 3; ++chair)
            m_qsjp->GetBoard(m_qsjp->ChairToSeat(chair))->SetPlayer(chair);
    }
    void TearDown() override {
        // The path is asked for while the variable still names the temporary folder, and the file
        // must be gone before the folder can be removed.
        std::remove(m_game.GetGameIniPath().c_str());
        ::rmdir(m_folder);
        ::unsetenv("QSJP_PROGRAM_DIR");
        plat::ResetProgramDir();
    }
    CQsjpPlayerBoard* Board(int seat) {
        return dynamic_cast<CQsjpPlayerBoard*>(m_qsjp->GetBoard(seat));
    }
    // A box that was never created counts as not shown. Tests that care about the difference
    // compare with nullptr themselves.
    static bool Shown(EntityBase* box) { return box && box->IsVisible(); }
    char m_folder[64] = {};
};

TEST_F(QsjpRankTest, RankNotificationsReachTheBoardsAndTheLevelsButtons) {
    // The own board shows the server's experience and takes the sign-in's and task's on top.
    m_qsjp->ShowOwnBoardValue(123);
    EXPECT_EQ(Board(0)->GetExperience(), 123);
    m_qsjp->GiveOwnExperience(20);
    // The gain is added to what the board shows: 123 + 20 = 143. The text then counts within a
    // level's span, hence 43 of 100 and not the total.
    EXPECT_EQ(Board(0)->GetExperience(), 143);
    EXPECT_EQ(Board(0)->GetExperienceText(), "43/100");
    // "理牌" and "恢复" follow the level that unlocks them.
    m_qsjp->EnableRankButtons(1);
    EXPECT_TRUE(Button("理牌")->IsEnabled());
    EXPECT_TRUE(Button("恢复")->IsEnabled());
    m_qsjp->EnableRankButtons(0);
    EXPECT_FALSE(Button("理牌")->IsEnabled());
    EXPECT_FALSE(Button("恢复")->IsEnabled());
    // A chair's board is drawn again with its record: the level icon shows the new level.
    const int left = m_qsjp->SeatToChair(1);
    m_game.GetSeat(left)->levelId = 6;
    m_qsjp->RefreshBoard(left);
    // In the test pictures frame n is filled with 0xff000001 + n, so the first pixel tells which
    // frame is shown: level 6 must give 0xff000007.
    EXPECT_EQ(Board(1)->GetLevelIcon()->GetBits()[0], 0xff000001u + 6);
    m_qsjp->RefreshBoard(7);  // no such chair: nothing
}

TEST_F(QsjpRankTest, ExperienceGiftIsToldOncePerUser) {
    m_game.GetSeat(0)->levelId = 2;
    m_qsjp->ShowOwnBoardValue(60);
    m_qsjp->ShowRankMark(1);
    ASSERT_NE(m_qsjp->Notices().ExpGiftBox(), nullptr);
    EXPECT_TRUE(Shown(m_qsjp->Notices().ExpGiftBox()));
    Command(CMD_EXP_GIFT_CLOSE);
    EXPECT_FALSE(Shown(m_qsjp->Notices().ExpGiftBox()));
    // The next rank list with experience does not tell it again.
    m_qsjp->ShowRankMark(1);
    EXPECT_FALSE(Shown(m_qsjp->Notices().ExpGiftBox()));
    // The mark is stored in the settings file under the user's id, so it outlasts this view and is
    // separate for another user.
    EXPECT_EQ(plat::GetPrivateProfileInt("ExpGift", "1000", 0, m_game.GetGameIniPath().c_str()), 1);
}

TEST_F(QsjpRankTest, LastWeeksPlaceBringsItsBoxWithTheServersText) {
    // The reward line is read from the settings under the user's id, so it has to be there before
    // the place arrives.
    plat::WritePrivateProfileString("LastWeekRank", "1000", "上周排名奖励：银子500",
                                    m_game.GetGameIniPath().c_str());
    // Unranked: no box.
    m_qsjp->SetWeekRankValue(0);
    EXPECT_EQ(m_qsjp->Notices().RankRewardBox(), nullptr);
    EXPECT_EQ(m_qsjp->Notices().TopThreeBox(), nullptr);
    // Fourth or lower: the rank box, whose ranking button closes it and opens the ranking.
    m_qsjp->SetWeekRankValue(12);
    EXPECT_TRUE(Shown(m_qsjp->Notices().RankRewardBox()));
    EXPECT_EQ(
        m_qsjp->Notices().RankBoxLines(),
        (std::vector<std::string>{"您在上周的等级排行中名列第12名。", "上周排名奖励：银子500"}));
    Command(CMD_VIEW_RANKING);
    EXPECT_FALSE(Shown(m_qsjp->Notices().RankRewardBox()));
    EXPECT_TRUE(Shown(m_qsjp->GetRankingPanel()));
    // The top three get theirs, which its close button hides.
    m_qsjp->SetWeekRankValue(2);
    EXPECT_TRUE(Shown(m_qsjp->Notices().TopThreeBox()));
    EXPECT_FALSE(Shown(m_qsjp->Notices().RankRewardBox()));
    // Both boxes share one list of lines, so the text of place 2 has replaced that of place 12.
    EXPECT_EQ(m_qsjp->Notices().RankBoxLines()[0], "恭喜您在上周的等级排行中荣获第2名！");
    Command(CMD_TOP_THREE_CLOSE);
    EXPECT_FALSE(Shown(m_qsjp->Notices().TopThreeBox()));
    // A spectator gets neither box nor the gift.
    m_game.SetSeat(0, 1000, 1);
    // Place 5 would bring the rank box to a player, so its absence is due to the spectator's seat
    // alone.
    m_qsjp->SetWeekRankValue(5);
    EXPECT_FALSE(Shown(m_qsjp->Notices().RankRewardBox()));
    m_qsjp->ShowRankMark(1);
    EXPECT_EQ(m_qsjp->Notices().ExpGiftBox(), nullptr);
}

}  // namespace
