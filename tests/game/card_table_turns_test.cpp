// The card table view's reactions to the table: plays and their order and sounds, passes that
// clear the round, drop-outs and returns, auto-play of other chairs, shown hands, the chat lines
// with other players' names, bad chairs and counts, the game messages both ways and the replay
// recorder.
#include "tests/game/card_table_fixture.h"

#include "engine/picture_entity.h"
#include "engine_ui/picture_number.h"
#include "side_panel/chat_text_view.h"

namespace {

// Feeds the card table view hand-built plays, passes and messages and checks what each leaves
// behind: sprite states, boards, the round record, chat lines, sounds and sent requests. A test
// first puts cards straight onto sprites with Hand, because a play can only move cards the chair
// already holds. It then calls the view's handlers with records from Thrown or raw bytes from
// Words and GameData. The view, the game double and the round record are shared by the steps of
// one test, so several tests clear the chat, sounds or sent list between cases.
class CardTurnTest : public CardTableTest {
protected:
    void SetUp() override {
        MakeView(800, 600);
        m_card->InitTable();
        // Boards are indexed by seat and records by chair, so the chair is converted before the
        // board is told whom it shows.
        for (int chair = 0; chair < 3; ++chair)
            m_card->GetBoard(m_card->ChairToSeat(chair))->SetPlayer(chair);
        m_game.holder.SetStateFlags(0x101);
    }
    // Sprites from `first` on hold the chair's hand.
    void Hand(int chair, int first, const std::vector<int>& ids, bool faceUp = false) {
        // An id of -1 stands for a card whose face is not known; it still counts towards the hand.
        for (size_t i = 0; i < ids.size(); ++i) {
            CCardSprite* card = m_card->GetCardSprite(first + int(i));
            card->Reset();
            card->m_cardId = ids[i];
            card->m_ownerChair = chair;
            card->m_seatPosition = m_card->ChairToSeat(chair);
            card->m_cardState = CARD_IN_HAND;
            card->m_index = int(i);
            card->m_faceUp = faceUp;
            card->m_raised = false;
            card->ChooseCardSize();
        }
        // The sprites were written directly, so the board's remaining-cards number has to be
        // brought up to date by hand.
        m_card->UpdateHandCount(chair);
    }
    // Builds the record of one play. The ids go through Analysed so that the play carries its type
    // and card list, and next and seconds say who moves afterwards and what the clock shows.
    PlayCardsRecord Thrown(int chair, const std::vector<int>& ids, int next, int seconds) {
        PlayCardsRecord r;
        r.chair = chair;
        r.nextChair = next;
        r.spare24[1] = seconds;  // byte 28
        r.play = Analysed(ids);
        return r;
    }
    // Packs 32-bit words in host byte order, so the word at index i starts at byte 4 * i; index 5
    // of a pass, for example, is byte 20.
    std::vector<uint8_t> Words(const std::vector<int32_t>& words) {
        std::vector<uint8_t> bytes(words.size() * 4);
        std::memcpy(bytes.data(), words.data(), bytes.size());
        return bytes;
    }
    // Puts a head of five words, 20 bytes, before the payload. The fifth word, at byte 16, is the
    // payload length in bytes: one chair as payload gives a length of 4 and a message of 24 bytes.
    std::vector<uint8_t> GameData(int32_t code, const std::vector<int32_t>& payload) {
        std::vector<int32_t> words = {300, 1001, code, 0, int32_t(payload.size() * 4)};
        words.insert(words.end(), payload.begin(), payload.end());
        return Words(words);
    }
    // A chair of -1 counts the cards of every chair in that state.
    int CountState(int chair, int state) { return m_card->CountCards(chair, state); }
};

TEST_F(CardTurnTest, AStraightIsShownHighToLowUnlessTheHandIsSortedLowToHigh) {
    struct Case {
        int sortMode;
        std::vector<int> shown;
    };
    // The view rewrites the card order in the round record. The play is always thrown as 1 2 3 4
    // 5; under mode 1 it is stored as 5 4 3 2 1, under modes 4 and 6 it stays ascending.
    const Case cases[] = {{1, {5, 4, 3, 2, 1}}, {4, {1, 2, 3, 4, 5}}, {6, {1, 2, 3, 4, 5}}};
    for (const Case& c : cases) {
        m_card->InitTable();
        // Id 20 is not part of the straight and stays behind, which is why the board must show 1
        // card after the play.
        Hand(1, 0, {1, 2, 3, 4, 5, 20});
        // Presses the button that leads to the wanted mode until it is reached: one press from 1
        // to 4, or two through 5 to 6. Mode 1 must already be in force for the first case, since
        // the count button only alternates between 5 and 6 and the loop would not end.
        while (m_card->GetSortMode() != c.sortMode)
            Send(c.sortMode == 4 ? CMD_SORT_BIG_SMALL : CMD_SORT_BY_COUNT);
        m_game.holder.SetCurrentChair(1);
        m_card->OnCardsThrown(Thrown(1, {1, 2, 3, 4, 5}, 0, 15));
        const PlayRecord& round = Round().lastPlay;
        EXPECT_EQ(Round().lastPlayChair, 1);
        EXPECT_EQ(std::vector<int>(round.cards, round.cards + 5), c.shown) << c.sortMode;
        EXPECT_EQ(CountState(1, CARD_JUST_PLAYED), 5);
        EXPECT_EQ(m_card->GetBoard(1)->GetRestCards()->GetValue(), 1);
        // The turn moved on with the record's seconds.
        EXPECT_EQ(m_game.holder.GetCurrentChair(), 0);
        EXPECT_EQ(m_card->GetClock()->GetValue(), 15);
        EXPECT_EQ(m_card->sounds.back(), "Snd_Throw");
    }
}

TEST_F(CardTurnTest, BombSoundsGoByTheCardCount) {
    // A null sound means silence: a bomb of three cards has no sound of its own and does not fall
    // back to the ordinary throw sound.
    const struct {
        int32_t type;
        int count;
        const char* sound;
    } cases[] = {
        {CT_BOMB, 3, nullptr},      {CT_BOMB, 4, "Snd_Bomb4"},        {CT_BOMB, 6, "Snd_Bomb6"},
        {CT_BOMB, 8, "Snd_Bomb78"}, {CT_FOUR_JOKERS, 4, "Snd_4King"}, {CT_PAIR, 2, "Snd_Throw"}};
    for (const auto& c : cases) {
        // The whole list is compared below, so a sound left from the previous case, or a second
        // one for this play, would fail the test.
        m_card->sounds.clear();
        m_card->PlayThrowSound(c.type, c.count);
        if (c.sound)
            EXPECT_EQ(m_card->sounds, std::vector<std::string>{c.sound}) << c.count;
        else
            EXPECT_TRUE(m_card->sounds.empty()) << c.count;
    }
}

TEST_F(CardTurnTest, APassThatClearsTheRoundRetiresEveryChairsPlayedCards) {
    Hand(1, 0, {1, 2});
    Hand(2, 10, {7, 8});
    // Word 2 of a pass is the passing chair, word 4 the next chair, word 5 whether the round is
    // cleared and word 8 the seconds for the next turn.
    auto pass = [&](int chair, int next, int cleared) {
        const auto body = Words({0, 0, chair, 0, next, cleared, 0, 0, 15});
        m_card->OnPlayerPass(body.data(), body.size());
    };
    m_game.holder.SetCurrentChair(1);
    m_card->OnCardsThrown(Thrown(1, {1}, 0, 15));
    pass(0, 2, 0);
    EXPECT_TRUE(m_card->GetBoard(0)->GetStatusPicture()->IsVisible());  // "不出"
    EXPECT_EQ(m_card->sounds.back(), "Snd_Pass");
    m_card->OnCardsThrown(Thrown(2, {8}, 1, 15));
    pass(1, 0, 0);
    EXPECT_EQ(CountState(-1, CARD_JUST_PLAYED), 2);  // both plays still lie on the table
    // Chair 2 made the last play and both others have now passed, so the turn returns to it with
    // the cleared flag set. Each chair's single played card moves to the played-before state, and
    // there is no longer a play to beat.
    pass(0, 2, 1);
    EXPECT_EQ(CountState(-1, CARD_JUST_PLAYED), 0);
    EXPECT_EQ(CountState(1, CARD_PLAYED_BEFORE) + CountState(2, CARD_PLAYED_BEFORE), 2);
    EXPECT_EQ(Round().lastPlayChair, -1);
    EXPECT_EQ(m_game.holder.GetCurrentChair(), 2);
    // Chair 0 has just passed, yet its pass picture is gone, because clearing the round also
    // clears the status pictures.
    EXPECT_FALSE(m_card->GetBoard(0)->GetStatusPicture()->IsVisible());
    // A chair's next play takes the place of its last one.
    m_card->OnCardsThrown(Thrown(2, {7}, 1, 15));
    // After the clearing, chair 2 leads with 7 and chair 1 plays 2, so the two cards counted are
    // the new ones; the retired 8 and 1 are not counted again.
    m_card->OnCardsThrown(Thrown(1, {2}, 0, 15));
    EXPECT_EQ(CountState(-1, CARD_JUST_PLAYED), 2);
}

TEST_F(CardTurnTest, PlaysPassesAndMessagesNamingAChairOutsideTheTableChangeNothing) {
    Hand(1, 0, {1, 2});
    m_card->OnCardsThrown(Thrown(5, {1}, 0, 15));
    m_card->OnCardsThrown(Thrown(-1, {1}, 0, 15));
    EXPECT_EQ(Round().lastPlayChair, -1);
    EXPECT_EQ(CountState(1, CARD_IN_HAND), 2);
    // Chair 7 does not exist, although the next chair and the other words are usable. A pass that
    // got through would leave a sound, which the check below would catch.
    const auto pass = Words({0, 0, 7, 0, 1, 1, 0, 0, 15});
    m_card->OnPlayerPass(pass.data(), pass.size());
    // Here the chair is valid but the message ends after 12 bytes, before the next chair, the
    // cleared flag and the seconds, so the length alone must make the view drop it.
    const auto shortPass = Words({0, 0, 1});
    m_card->OnPlayerPass(shortPass.data(), shortPass.size());
    EXPECT_TRUE(m_card->sounds.empty());
    for (int32_t code : {GD_AUTO_PLAY_ON, GD_PLAYER_RETURNED}) {
        const auto message = GameData(code, {9});
        m_card->OnGameData(message.data(), message.size());
    }
    EXPECT_EQ(m_card->GetAutoPlay(), 0);
    EXPECT_TRUE(m_game.chat.empty());
    // A count beyond the bytes the play holds is cut to its 64 places.
    PlayCardsRecord huge = Thrown(1, {1}, 0, 15);
    // The count is changed after the analysis, so only the announced number is wrong, not the card
    // list.
    huge.play.count = 1000;
    m_card->OnCardsThrown(huge);
    EXPECT_EQ(Round().lastPlay.count, 64);
}

TEST_F(CardTurnTest, OfflineReportsAreChatLinesForOthersAndPresenceForTheOwnPlayer) {
    struct Case {
        int lookOn;
        int32_t user;  // chair = user - 1000
        bool chatLine;
        bool present;
    };
    // User 1000 sits on chair 0. Reported offline while being the own player, this user gets no
    // chat line and the view answers with GD_PRESENT; reported to a spectator of the same chair,
    // the same user is somebody else and gets the chat line.
    const Case cases[] = {{0, 1001, true, false}, {0, 1000, false, true}, {1, 1000, true, false}};
    for (const Case& c : cases) {
        m_game.SetSeat(0, c.lookOn ? 5000 : 1000, c.lookOn);
        m_game.chat.clear();
        m_game.client.sent.clear();
        m_card->OnPlayerOffline(c.user);
        EXPECT_EQ(!m_game.chat.empty(), c.chatLine) << c.user << " " << c.lookOn;
        EXPECT_EQ(m_game.client.GameMessages() == std::vector<int32_t>{GD_PRESENT}, c.present);
    }
    EXPECT_TRUE(m_card->GetBoard(0)->IsOffline());
    // The GD_PRESENT message is the 20-byte head alone.
    m_game.SetSeat(0, 1000, 0);
    m_game.client.sent.clear();
    m_card->OnPlayerOffline(1000);
    ASSERT_EQ(m_game.client.sent.size(), 1u);
    EXPECT_EQ(m_game.client.sent[0].body.size(), 20u);
    // Word 16 is the payload length, zero because nothing follows the head.
    EXPECT_EQ(m_game.client.sent[0].Word(16), 0);
    // An unknown user changes nothing.
    m_game.chat.clear();
    // User 777 sits on none of the chairs, so there is no name to announce.
    m_card->OnPlayerOffline(777);
    EXPECT_TRUE(m_game.chat.empty());
}

TEST_F(CardTurnTest, AutoPlayOfAnotherChairOnlyMarksItsBoardAndAReturnClearsTheOfflineMark) {
    const auto on = GameData(GD_AUTO_PLAY_ON, {1});
    m_card->OnGameData(on.data(), on.size());
    EXPECT_EQ(m_card->GetAutoPlay(), 0);
    EXPECT_TRUE(m_game.chat.empty());
    EXPECT_TRUE(m_card->GetBoard(1)->GetBadge()->IsVisible());
    const auto off = GameData(GD_AUTO_PLAY_OFF, {1});
    m_card->OnGameData(off.data(), off.size());
    EXPECT_FALSE(m_card->GetBoard(1)->GetBadge()->IsVisible());

    m_card->GetBoard(2)->ShowOffline(true);
    // The clock is checked against the returning chair's own resetOperateTime, so chair 2 must be
    // the one whose turn it is.
    m_game.holder.SetCurrentChair(2);
    m_game.holder.GetStateRecord().seats[2].resetOperateTime = 9;
    const auto back = GameData(GD_PLAYER_RETURNED, {2});
    m_card->OnGameData(back.data(), back.size());
    EXPECT_FALSE(m_card->GetBoard(2)->IsOffline());
    ASSERT_EQ(m_game.chat.size(), 1u);
    EXPECT_NE(m_game.chat[0].find("重新回到了游戏"), std::string::npos);
    EXPECT_EQ(m_card->GetClock()->GetValue(), 9);
    // A message announcing more payload than it holds reads what is there.
    auto cut = GameData(GD_AUTO_PLAY_ON, {1});
    // Byte 16 is the low byte of the length, so the head now claims 100 bytes while 4 follow. The
    // badge was hidden by the off message above; seeing it again proves that the chair was still
    // read.
    cut[16] = 100;
    m_card->OnGameData(cut.data(), cut.size());
    EXPECT_TRUE(m_card->GetBoard(1)->GetBadge()->IsVisible());
}

TEST_F(CardTurnTest, OtherPlayersNamesEnterTheChatAsTyped) {
    m_card->OnPlayerStarted(1);  // "<c=255>x"
    ASSERT_EQ(m_game.chat.size(), 1u);
    EXPECT_EQ(m_game.chat[0], "<c=8421504> " + EscapeMarkup("<c=255>x") + " 已经开始\r\n");
    // The player's name itself looks like a colour tag. It must reach the chat escaped, or the
    // name could change how the line is drawn.
    EXPECT_EQ(m_game.chat[0].find("<c=255>"), std::string::npos);
    m_card->OnPlayerOffline(1001);
    EXPECT_NE(m_game.chat[1].find(EscapeMarkup("<c=255>x") + "掉线了"), std::string::npos);
    // The own start is not announced, only marked.
    m_card->OnPlayerStarted(0);
    EXPECT_EQ(m_game.chat.size(), 2u);
}

TEST_F(CardTurnTest, ShownHandsNeedTheirExactCountAndAreCutAt64) {
    m_game.SetSeat(0, 5000, 1);  // a spectator of chair 0
    // The watched hand starts with three faceless cards; a shown hand is accepted only if it
    // brings exactly three ids.
    Hand(0, 0, {-1, -1, -1});
    auto show = [&](std::vector<int32_t> words) {
        const auto body = Words(words);
        m_card->OnShowHandCards(body.data(), body.size());
    };
    show({0, 0, 2, 4, 9});  // two ids for three cards
    EXPECT_FALSE(m_card->HasWatchedCards());
    // Word 2 is the number of ids. Seventy are cut to 64, which still does not match the three
    // cards, so no face is set.
    std::vector<int32_t> many = {0, 0, 70};
    for (int i = 0; i < 70; ++i) many.push_back(i % 52);
    show(many);
    EXPECT_FALSE(m_card->HasWatchedCards());
    show({0, 0, 3, 4, 9, 1});
    EXPECT_TRUE(m_card->HasWatchedCards());
    // Highest card first: the J (9), the 6 (4), the 3 (1).
    EXPECT_EQ(m_card->FindSpriteAt(0, 0)->m_cardId, 9);
    // The ids arrived as 4, 9, 1 and the view sorts them, so index 2 holds the lowest.
    EXPECT_EQ(m_card->FindSpriteAt(0, 2)->m_cardId, 1);
    // The owner forbids: the faces go again.
    const auto no = Words({1000, 0, 0, 0, 5000, 0, 0, 0, 0, 0});
    // The answer names the owner, user 1000, in word 0 and the spectator, user 5000, in word 4.
    m_card->OnLookCardAnswer(no.data(), no.size());
    EXPECT_FALSE(m_card->HasWatchedCards());
    EXPECT_NE(m_game.chat.back().find("禁止"), std::string::npos);
}

TEST_F(CardTurnTest, AWaitedGameMessageGoesToTheDispatcherAsGameData) {
    m_game.client.answer = 7;
    // The reply names chair 2 while the request carries chair 0, so the notice can be told apart
    // from an echo of what was sent.
    m_game.client.replyBytes = GameData(GD_AUTO_PLAY_ON, {2});
    const int32_t chair = 0;
    // The last argument asks to wait for the reply. The client's result, 7, is handed back
    // unchanged, and the reply bytes are passed on as notice 229500.
    EXPECT_EQ(m_card->SendGameData(GD_AUTO_PLAY_ON, 4, &chair, 1), 7);
    ASSERT_EQ(m_game.dispatcher.notices.size(), 1u);
    EXPECT_EQ(m_game.dispatcher.notices[0].code, 229500);
    EXPECT_EQ(m_game.dispatcher.notices[0].body, m_game.client.replyBytes);
    // Sent: room, user, code, 0, length and the payload.
    const SentRequest& sent = m_game.client.sent[0];
    EXPECT_EQ(sent.body.size(), 24u);
    EXPECT_EQ(sent.Word(4), 1000);
    EXPECT_EQ(sent.Word(8), GD_AUTO_PLAY_ON);
    EXPECT_EQ(sent.Word(16), 4);
    // Without the wait nothing goes to the dispatcher.
    m_card->SendGameData(GD_PRESENT, 0, nullptr, 0);
    EXPECT_EQ(m_game.dispatcher.notices.size(), 1u);
}

TEST_F(CardTurnTest, RoundInfoWritesTheTableAndTheBaseOfTheRoomKind) {
    GameStartRecord& start = m_game.holder.GetStartRecord();
    start.gameCount = 3;
    // Score and deposit differ so that the text shows which one was used: 200 in a silver room, 50
    // otherwise.
    start.baseScore = 50;
    start.baseDeposit = 200;
    for (int silver : {0, 1}) {
        m_game.SetRoomFlags(silver ? ROOM_FLAG_SILVER : 0);
        m_game.chat.clear();
        // No packet is given; the round number and the base come from the start record filled in
        // above.
        m_card->OnRoundInfo(nullptr, 0);
        ASSERT_EQ(m_game.chat.size(), 2u);
        EXPECT_NE(m_game.chat[0].find("<c=16711680><size=16><第"), std::string::npos);
        EXPECT_NE(m_game.chat[0].find("桌,第3局>"), std::string::npos);
        EXPECT_EQ(m_game.chat[1], silver ? "\r\n<size=12>【第3局】基础银：<c=255>200<>两\r\n"
                                         : "\r\n<size=12>【第3局】基础分：<c=255>50<>分\r\n");
    }
    // In replay mode the lines are left out.
    m_game.SetReplay(1);
    m_game.chat.clear();
    m_card->OnRoundInfo(nullptr, 0);
    EXPECT_TRUE(m_game.chat.empty());
}

TEST_F(CardTurnTest, GameStartCountsHandsStartsTheClockAndMarksOfflineChairs) {
    Hand(0, 0, {1, 3, 5});
    // The count of 2 expected for chair 1 comes from cards with unknown faces, as another player's
    // hand has at the start.
    Hand(1, 10, {-1, -1});
    Round().chairState[2] = 0x20;
    Round().chairState[0] = 0x20;  // the own chair is never marked
    m_game.holder.SetCurrentChair(0);
    m_card->OnGameStart();
    EXPECT_EQ(m_game.client.GameMessages(), std::vector<int32_t>{GD_PRESENT});
    EXPECT_EQ(m_card->GetBoard(1)->GetRestCards()->GetValue(), 2);
    EXPECT_TRUE(m_card->GetClock()->IsVisible());
    EXPECT_EQ(m_card->GetClock()->GetValue(), 20);
    EXPECT_TRUE(m_card->GetBoard(2)->IsOffline());
    EXPECT_FALSE(m_card->GetBoard(0)->IsOffline());
    EXPECT_TRUE(m_card->GetSortButton(0)->IsVisible());
    EXPECT_TRUE(m_card->GetThrowButton()->IsVisible());  // the own turn on a free lead
    // On a free lead there is no play to beat, so passing is not offered.
    EXPECT_FALSE(m_card->GetPassButton()->IsVisible());
}

// A recorder double: the dispatcher of this game feeds none, so the view records nothing unless
// a recorder is there.
class RecordingRecorder : public ReplayRecorder {
public:
    void BeginRecord() override {
        recording = 1;
        // Leaves a 0 in the list, so the test can see where recording began among the packet codes
        // and that it began only once.
        codes.push_back(0);
    }
    int IsRecording() override { return recording; }
    // Notes each code even when not recording, so a packet the view should have held back shows up
    // in the list.
    void RecordPacket(int32_t code, const uint8_t*, size_t) override { codes.push_back(code); }
    // Ends the recording and hands back a full file path, from which the view makes its chat link.
    int SaveFile(std::string& path, int) override {
        recording = 0;
        path = "C:\\hall\\replays\\1000\\qsjp\\a.kqrep";
        return 1;
    }
    int recording = 0;
    std::vector<int32_t> codes;
};

class RecorderView : public TestCardTableView {
public:
    // Lets the test give the view a recorder after the view has been created and has already
    // handled a notice without one.
    ReplayRecorder* GetRecorder() override { return recorder; }
    ReplayRecorder* recorder = nullptr;
};

TEST_F(CardTurnTest, TheRecorderKeepsAGameFromItsRoundInfoToItsResult) {
    auto* view = new RecorderView;
    view->app = &m_game;
    m_objects->AddObject(view, nullptr);
    const uint8_t body[4] = {};
    view->OnAnyNotify(221170, body, 4);  // no recorder: nothing
    RecordingRecorder recorder;
    view->recorder = &recorder;
    // Of these seven notices, 211040, 211300 and one of the two 221170 leave no trace, and
    // recording starts once. The closing 211080 is itself recorded, and the chat line below shows
    // that the file was saved too.
    for (int32_t code : {221170, 211040, 221170, 211300, 223100, 229500, 211080})
        view->OnAnyNotify(code, body, 4);
    EXPECT_EQ(recorder.codes, (std::vector<int32_t>{0, 221170, 223100, 229500, 211080}));
    ASSERT_FALSE(m_game.chat.empty());
    // The link opens the folder, so the file name is cut off: a path ending in qsjp\a.kqrep
    // becomes one ending in qsjp.
    EXPECT_NE(m_game.chat.back().find("<url_text=C:\\hall\\replays\\1000\\qsjp,录像目录>"),
              std::string::npos);
}

}  // namespace
