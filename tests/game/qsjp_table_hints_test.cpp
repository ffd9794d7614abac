// The game's table view and the own hand: hover, release, the arrangement buttons and "理牌",
// the sort keys, the throw button's check and the hint searches, with hands given as card texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "game/qsjp_app.h"
#include "game/qsjp_card_sprite.h"
#include "game/qsjp_player_board.h"
#include "game/qsjp_table_view.h"
#include "rules/qsjp_table.h"
#include "tests/game/card_table_fixture.h"
#include "tests/rules/card_text.h"

namespace {

// The game's application with a recording request client, seated as the test says.
class HintsApp : public CQsjpApp {
public:
    // The view's requests go through this client, so they are recorded in `client` and a test can
    // run without a connection.
    CGameServerClient* GetGameClient() override { return &client; }
    // Sets the chair and the user id together. The fixture passes 0 and 1000, and every helper
    // below takes chair 0 as the own hand.
    void SetSeat(int chair, int32_t userId) {
        m_chairNo = chair;
        m_commandLine.userId = userId;
    }
    void SetPlayingFlag(int on) { m_playing = on; }
    RecordingCardClient client;
};

// A view that notes the sounds and passes it is asked for, so a test can tell a hint that raised
// cards from one that passed.
class HintsView : public CQsjpTableView {
public:
    // Keeps only the name and reports 1 without calling the base class, so `sounds.back()` is the
    // latest effect asked for.
    int PlaySoundEffect(const char* name, int, const EventRecord*) override {
        sounds.push_back(name);
        return 1;
    }
    // Counts the call and then still runs the real pass, so the view goes on as it would in a
    // game.
    int SendPass() override {
        ++passes;
        return CQsjpTableView::SendPass();
    }
    std::vector<std::string> sounds;
    int passes = 0;
};

// Seats the player in chair 0 at level 2 with the game running, the state in which the arrange
// buttons can be used. Tests then deal card texts straight into the sprites, set the play to beat,
// and send commands or call the view's searches directly.
class QsjpHintsTest : public CardTableTest {
protected:
    QsjpHintsTest() {
        const struct {
            const char* name;
            int w, h, frames;
        } art[] = {
            {"btnReMaind", 76, 36, 4}, {"理牌", 50, 24, 4},         {"理牌无效", 50, 24, 4},
            {"恢复", 50, 24, 4},       {"语音", 50, 24, 4},         {"自动设银", 80, 28, 4},
            {"分享按钮", 70, 28, 4},   {"兑换活动按钮", 90, 40, 4}, {"slogan", 200, 30, 1},
            {"提示字", 280, 28, 1},
        };
        // The pictures are registered before the view is created, under the names the tests later
        // use to find the buttons.
        for (const auto& a : art) AddPicture(a.name, Animated(Strip(a.w, a.h, a.frames)));
        m_game.SetSeat(0, 1000);
        // The base fixture has an `m_game` of its own, which the member below hides, so its player
        // table needs the qualified name. The copy comes before SetLevel, because it would
        // otherwise overwrite the level set there.
        m_game.GetPlayerTable() = CardTableTest::m_game.GetPlayerTable();
        SetLevel(2);
        m_game.SetPlayingFlag(1);
        m_view = new HintsView;
        m_view->SetName(kTableViewName);
        m_objects->AddObject(m_view, nullptr);
        const plat::RECT r{0, 0, 1000, 700};
        m_view->SetRect(&r);
    }

    // Changes only the player table. Buttons already on screen follow after UpdateArrangeButtons,
    // which the tests call themselves.
    void SetLevel(int level) { m_game.GetPlayerTable().seats[0].levelId = level; }
    // Gives null for an unknown name or an object that is not a button, and Shown counts null as
    // not visible.
    PictureButton* Button(const char* name) {
        return dynamic_cast<PictureButton*>(m_view->FindObject(name));
    }
    // The own hand in the given order, then 16 face-down cards for each other chair (or
    // `nextHolds` for the next chair, 2).
    void Deal(const char* text, int nextHolds = 16) {
        const std::vector<int32_t> ids = cardtext::Game(text);
        DealIds(std::vector<int>(ids.begin(), ids.end()), nextHolds);
    }
    void DealIds(const std::vector<int>& ids, int nextHolds = 16) {
        // Every sprite is cleared first, because several tests deal more than once and a longer
        // earlier hand would leave cards behind.
        for (int i = 0; i < 52; ++i) m_view->GetCardSprite(i)->Reset();
        int slot = 0;
        // Takes the next free sprite on each call, so slots follow the dealing order: the own
        // hand, chair 1, chair 2. With 16 cards for each of the others, the 52 sprites leave room
        // for an own hand of up to 20.
        auto place = [&](int chair, int id, int index, int count) {
            CCardSprite* card = m_view->GetCardSprite(slot++);
            card->Reset();
            card->m_cardId = id;
            card->m_ownerChair = chair;
            card->m_seatPosition = m_view->ChairToSeat(chair);
            card->m_cardState = CARD_IN_HAND;
            card->m_index = index;
            card->m_count = count;
            card->m_faceUp = chair == 0;
            // Size and picture come last, once owner, seat, index, count and face are all set.
            card->ChooseCardSize();
            card->Refresh();
        };
        // The index follows the order of the text and nothing is sorted here, so Hand() reads back
        // exactly what was dealt until a command sorts the hand.
        for (size_t i = 0; i < ids.size(); ++i) place(0, ids[i], int(i), int(ids.size()));
        for (int i = 0; i < 16; ++i) place(1, -1, i, 16);
        for (int i = 0; i < nextHolds; ++i) place(2, -1, i, nextHolds);
    }
    // The play to beat: a chair and its cards as the game's rules read them.
    void SetRound(int chair, const char* text) {
        // Lets the rules classify the cards instead of filling in a type by hand. The text has to
        // form a play, since the first candidate is taken as it stands once the best has been
        // selected.
        std::vector<int32_t> ids = cardtext::Game(text);
        PlayCandidates candidates;
        TableViewRules().FindPlaysEx(chair, ids.data(), int32_t(ids.size()), candidates,
                                     CT_MASK_SELECTION, 16);
        TableViewRules().SelectBestCandidate(candidates);
        Round().lastPlayChair = chair;
        Round().lastPlay = candidates.plays[0];
    }
    // A reference into the view's own game state, so what a test writes here is what the view has
    // to beat. A lastPlayChair of -1 means a free lead.
    PlayStateRecord& Round() { return m_view->GetGameStateHolder()->GetStateRecord().play; }
    CCardSprite* Own(int32_t id) { return m_view->FindSpriteOfChair(0, id); }
    // Sets only the flag: the card does not move and no button is refreshed, so tests call
    // UpdateThrowButton or UpdateArrangeButtons afterwards. The text is turned into ids anew, so
    // "9" names the same card here as in the deal. Each card must be in the own hand, because the
    // sprite is used unchecked.
    void Raise(const char* text) {
        for (int32_t id : cardtext::Game(text)) Own(id)->m_raised = true;
    }
    // The own hand in index order as card texts ("5" for the fives...), raised cards only when
    // asked for.
    std::string Hand(bool raisedOnly = false) {
        std::string out;
        CCardSprite* hand[64];
        int n = 0;
        for (int i = 0; i < 52; ++i) {
            CCardSprite* c = m_view->GetCardSprite(i);
            if (c->m_ownerChair == 0 && c->m_cardState == CARD_IN_HAND) hand[n++] = c;
        }
        // Sorting a hand changes the indexes and not the sprite slots, so slot order says nothing
        // about what the player sees.
        std::sort(hand, hand + n, [](auto* a, auto* b) { return a->m_index < b->m_index; });
        for (int i = 0; i < n; ++i)
            if (!raisedOnly || hand[i]->m_raised) out += Face(hand[i]->m_cardId);
        return out;
    }
    // The remainder by 13 gives the face and drops the suit: ids 3 and 16 both leave 3 and read as
    // '5', while 12 leaves 12 and reads as 'A'.
    static char Face(int id) { return id < 0 ? '?' : "23456789TJQKA"[id % 13]; }
    // Hands the event straight to the view under the view's own id, so its effects can be checked
    // as soon as this returns.
    int Command(int32_t code, intptr_t p1 = 0) {
        EventRecord e;
        MakeEventRecord(&e, m_view->GetId(), code, p1, 0);
        return m_view->OnEvent(&e);
    }
    bool Shown(PictureButton* b) { return b && b->IsVisible(); }
    bool ThrowEnabled() { return m_view->GetThrowButton()->IsEnabled(); }

    // Hides the base fixture's member of the same name; code in this class and its tests reaches
    // this one.
    HintsApp m_game;
    HintsView* m_view = nullptr;
};

}  // namespace

namespace {

// Orders by character code, not card rank. That is enough for comparing two texts as sets of
// cards, whatever order a search returns them in.
std::string Sorted(std::string text) {
    std::sort(text.begin(), text.end());
    return text;
}

std::string Faces(const int32_t* ids, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "23456789TJQKA"[ids[i] % 13];
    return out;
}

// Gives ids where Hand() gives faces, so a swap of two equal faces of different suits shows up.
std::vector<int> IdsByIndex(CQsjpTableView* view) {
    std::vector<std::pair<int, int>> cards;
    for (int i = 0; i < 52; ++i) {
        CCardSprite* c = view->GetCardSprite(i);
        if (c->m_ownerChair == 0 && c->m_cardState == CARD_IN_HAND)
            cards.emplace_back(c->m_index, c->m_cardId);
    }
    std::sort(cards.begin(), cards.end());
    std::vector<int> ids;
    for (const auto& c : cards) ids.push_back(c.second);
    return ids;
}

}  // namespace

TEST_F(QsjpHintsTest, SortKeysOfEveryModeOverTwoArrangeGroupsKeepEqualKeysInOrder) {
    // 3, 5, 5, 9, K, 2 (ids 1, 3, 16, 7, 11, 39) and two cards without id, whose keys tie;
    // the 3 and the K are arranged in group 1.
    DealIds({1, 3, 16, 7, 11, 39, -1, -1});
    // Both cards have the id -1, so the id list looks the same if they change places. The sprites
    // are kept to tell them apart; they are slots 6 and 7 because they were dealt last.
    CCardSprite* unknown[2] = {m_view->GetCardSprite(6), m_view->GetCardSprite(7)};
    for (int id : {1, 11}) dynamic_cast<CQsjpCardSprite*>(Own(id))->m_arrangeGroup = 1;
    const struct {
        int mode;
        std::vector<int> ids;
    } cases[] = {
        {1, {11, 1, 39, 7, 16, 3, -1, -1}},  // groups first, then big to small
        {3, {11, 1, 39, 16, 7, 3, -1, -1}},  // by suit within the group
        {4, {-1, -1, 1, 11, 3, 16, 7, 39}},  // small to big, the group still first
        {5, {-1, -1, 7, 39, 3, 16, 1, 11}},  // by count, the group last
        {6, {11, 1, 16, 3, 39, 7, -1, -1}},
    };
    // Each mode sorts the order left by the one before, so the two unknown cards must keep their
    // order through the whole chain. Mode 6 puts the pair of fives ahead of the single 2 and 9,
    // and mode 5 is that same order read backwards.
    for (const auto& c : cases) {
        m_view->SortHand(c.mode);
        EXPECT_EQ(IdsByIndex(m_view), c.ids) << "mode " << c.mode;
        EXPECT_LT(unknown[0]->m_index, unknown[1]->m_index) << "mode " << c.mode;
    }
}

TEST_F(QsjpHintsTest, ArrangingPutsTheNewestGroupLeftmostAndRestoreUndoesIt) {
    Deal("K J 9 7 5 3");
    Command(CMD_ARRANGE);  // nothing raised: nothing changes
    EXPECT_EQ(Hand(), "KJ9753");
    EXPECT_EQ(m_view->Hints().IsArranged(), 0);

    Raise("9");
    Command(CMD_ARRANGE);
    // The 9 gets group 1 and moves ahead of the ungrouped K. The 3 arranged next gets group 2 and
    // goes ahead of the 9, giving 3 9 K J 7 5.
    EXPECT_EQ(Hand(), "9KJ753");
    Raise("3");
    Command(CMD_ARRANGE);
    EXPECT_EQ(Hand(), "39KJ75");
    const std::vector<int32_t> ids = cardtext::Game("3 9 K");
    EXPECT_EQ(dynamic_cast<CQsjpCardSprite*>(Own(ids[0]))->m_arrangeGroup, 2);
    EXPECT_EQ(dynamic_cast<CQsjpCardSprite*>(Own(ids[1]))->m_arrangeGroup, 1);
    EXPECT_EQ(dynamic_cast<CQsjpCardSprite*>(Own(ids[2]))->m_arrangeGroup, 0);
    // Arranging also lowers the cards it moved, which leaves nothing selected to throw.
    EXPECT_EQ(Hand(true), "");
    EXPECT_FALSE(ThrowEnabled());
    EXPECT_EQ(m_view->Hints().IsArranged(), 1);
    EXPECT_TRUE(Shown(Button("恢复")));
    EXPECT_FALSE(Shown(Button("理牌")));

    // With cards raised again the arrange button comes back.
    Raise("K");
    m_view->UpdateArrangeButtons();
    EXPECT_TRUE(Shown(Button("理牌")));
    EXPECT_FALSE(Shown(Button("恢复")));

    // Restoring clears the groups and sorts again from big to small, which is the order this hand
    // was dealt in.
    Command(CMD_ARRANGE_RESTORE);
    EXPECT_EQ(Hand(), "KJ9753");
    EXPECT_EQ(dynamic_cast<CQsjpCardSprite*>(Own(ids[0]))->m_arrangeGroup, 0);
    EXPECT_EQ(m_view->Hints().IsArranged(), 0);
}

TEST_F(QsjpHintsTest, ArrangeButtonsFollowTheOwnLevelAndTheRunningGame) {
    Deal("K 5");
    // The low level shows the disabled picture in place of the arrange button, and a stopped game
    // hides all three buttons whatever the level.
    SetLevel(1);
    m_view->UpdateArrangeButtons();
    EXPECT_TRUE(Shown(Button("理牌无效")));
    EXPECT_FALSE(Shown(Button("理牌")));
    EXPECT_FALSE(Shown(Button("恢复")));

    SetLevel(2);
    m_view->UpdateArrangeButtons();
    EXPECT_FALSE(Shown(Button("理牌无效")));
    EXPECT_TRUE(Shown(Button("理牌")));

    m_game.SetPlayingFlag(0);
    m_view->UpdateArrangeButtons();
    for (PictureButton* b : {Button("理牌"), Button("恢复"), Button("理牌无效")})
        EXPECT_FALSE(Shown(b));
}

TEST_F(QsjpHintsTest, SortToggleClearsTheArrangementWhileTheModeSwitchKeepsIt) {
    Deal("K 5 5 9");
    Raise("9");
    Command(CMD_ARRANGE);
    ASSERT_EQ(Hand(), "9K55");
    Command(CMD_SORT_MODE_SWITCH);  // groups kept, sorted by count or by rank
    // The switch has two positions, so the expectation asks which one is active. The arranged 9
    // stays in front in both; behind it the pair comes before the K by count, and the K before the
    // pair by rank.
    EXPECT_EQ(Hand(), m_view->GetSortModeSwitch() ? "955K" : "9K55");
    EXPECT_EQ(m_view->Hints().IsArranged(), 1);

    Command(CMD_SORT_TOGGLE);  // 1 -> 6, the arrangement undone
    EXPECT_EQ(m_view->GetSortMode(), 6);
    // With the group gone, mode 6 puts the pair first and then the K and the 9. Had the group
    // survived, the 9 would still lead.
    EXPECT_EQ(Hand(), "55K9");
    EXPECT_EQ(m_view->Hints().IsArranged(), 0);
    EXPECT_EQ(m_view->sounds.back(), "snd_sort");
    Command(CMD_SORT_TOGGLE);
    EXPECT_EQ(m_view->GetSortMode(), 1);
    EXPECT_EQ(Hand(), "K955");
}

TEST_F(QsjpHintsTest, HintPressesOfferWholeGroupsThenEveryPlayThenStartAgain) {
    Deal("3 66 777 99");
    SetRound(1, "55");
    std::vector<std::string> raised;
    for (int press = 0; press < 6; ++press) {
        Command(CMD_HINT);
        raised.push_back(Hand(true));
        EXPECT_TRUE(ThrowEnabled()) << press;
    }
    // The first two presses offer pairs that are whole groups, 66 and 99, leaving the three sevens
    // unbroken. The next three go through every pair that beats the fives, 77 included, and the
    // sixth starts again at 66.
    EXPECT_EQ(raised, (std::vector<std::string>{"66", "99", "66", "77", "99", "66"}));
    EXPECT_EQ(m_view->sounds.back(), "Snd_HitCard");
    EXPECT_EQ(m_view->passes, 0);
}

TEST_F(QsjpHintsTest, HintPassesWhenNothingBeatsAndDoesNothingOnAFreeLead) {
    Deal("3 4 K");
    SetRound(1, "AA");
    Command(CMD_HINT);
    EXPECT_EQ(m_view->passes, 1);
    EXPECT_EQ(Hand(true), "");

    // Only the chair changes and the aces stay in the record, so it is the chair that makes this a
    // free lead. The pass count must stay at the 1 from the first press.
    Round().lastPlayChair = -1;
    m_view->sounds.clear();
    Raise("K");
    Command(CMD_HINT);
    EXPECT_EQ(m_view->passes, 1);
    EXPECT_EQ(Hand(true), "K");  // not even lowered
    EXPECT_TRUE(m_view->sounds.empty());
}

TEST_F(QsjpHintsTest, FindPlayAboveRunsOneStagePerKindOfThePlayToBeat) {
    const struct {
        const char* hand;
        const char* round;
        int nextHolds;
        const char* found;  // "" for none
    } cases[] = {
        {"4 9 K", "8", 16, "9"},
        {"4 9 K", "8", 1, "K"},  // the next player on his last card: the highest single
        {"44 99 K", "55", 16, "99"},
        {"777 3 4 QQ", "666 8 9", 16, "34777"},
        {"4 5 6 7 8 9", "3 4 5 6 7", 16, "45678"},
        {"4455 6 K", "3344", 16, "4455"},
        {"555666 7 8 9 T", "333444 6 7 8 9", 16, "5556667 8 9T"},
        {"8888 3", "AA", 16, "8888"},
        {"8888", "KK", 16, "8888"},  // four cards in hand: a bomb of all four
        {"3 4 K", "AA", 16, ""},
    };
    for (const auto& c : cases) {
        Deal(c.hand, c.nextHolds);
        SetRound(1, c.round);
        std::vector<int32_t> hand = cardtext::Game(c.hand);
        int32_t out[64];
        PlayRecord found;
        // The hand goes in as ids, so no raised card plays a part. For 777 3 4 QQ over 666 8 9 the
        // search takes the low 3 and 4 as extras and leaves the queens together.
        const int ok = m_view->FindPlayAbove(hand.data(), int(hand.size()), out, 64,
                                             Round().lastPlay, &found, CT_MASK_SELECTION, 1);
        // The table writes some plays with spaces for reading, while Faces returns none, so they
        // are removed before comparing.
        std::string expected = c.found;
        expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
        EXPECT_EQ(ok, expected.empty() ? 0 : 1) << c.hand << " over " << c.round;
        if (ok)
            EXPECT_EQ(Sorted(Faces(out, found.count)), Sorted(expected))
                << c.hand << " over " << c.round;
    }
}

TEST_F(QsjpHintsTest, NoBombIsProposedAgainstThreeAces) {
    Deal("8888 3");
    Round().lastPlayChair = 1;
    PlayRecord aces;
    aces.type = CT_THREE_ACES;
    aces.beatMask = CT_MASK_THREE_ACES;
    aces.value = 1;
    aces.count = 3;
    // 12, 25 and 38 all leave 12 when divided by 13, which makes them aces of three suits. The
    // record is filled by hand so that its type is certain to be the three aces.
    aces.cards[0] = 12, aces.cards[1] = 25, aces.cards[2] = 38;
    Round().lastPlay = aces;
    std::vector<int32_t> hand = cardtext::Game("8888 3");
    PlayRecord found;
    // Only the return value matters here, so no output buffer is given. The same four eights do
    // beat a pair of aces in the stage test above.
    EXPECT_EQ(m_view->FindPlayAbove(hand.data(), 5, nullptr, 0, aces, &found, CT_MASK_SELECTION, 1),
              0);
    Command(CMD_HINT);
    EXPECT_EQ(Hand(true), "");
    EXPECT_EQ(m_view->passes, 1);
}

TEST_F(QsjpHintsTest, ASelectionIsCompletedOnlyByTheOnePlayThatCoversIt) {
    Deal("4 5 6 7 8 9");
    SetRound(1, "3 4 5 6 7");
    Raise("4 8");
    // The straights over 3-7 in this hand are 4-8 and 5-9. Only the first holds both the 4 and the
    // 8, so the choice is clear and 5, 6 and 7 are raised too.
    EXPECT_EQ(m_view->PickPlayFromRaised(), 1);
    EXPECT_EQ(Hand(true), "45678");
    EXPECT_TRUE(ThrowEnabled());

    m_view->LowerAll();
    Raise("5");  // 4-8 and 5-9 both hold it
    // With two possible plays the view must not choose for the player, so it returns 0 and leaves
    // the selection untouched.
    EXPECT_EQ(m_view->PickPlayFromRaised(), 0);
    EXPECT_EQ(Hand(true), "5");

    // Three aces and one more raised: nothing completes them.
    Deal("AAA 3 4");
    SetRound(1, "K");
    Raise("AAA3");
    EXPECT_EQ(m_view->PickPlayFromRaised(), 0);
    EXPECT_EQ(Hand(true), "AAA3");

    // Own plays and free leads are not completed.
    Deal("4 5 6 7 8 9");
    SetRound(0, "3 4 5 6 7");
    Raise("4 8");
    EXPECT_EQ(m_view->PickPlayFromRaised(), 0);
}

TEST_F(QsjpHintsTest, ThrowButtonFollowsTheRaisedCardsAndWarnsOfTheNextPlayersLastCard) {
    // The next player holds a single card, which is what brings up the warning in the cases below.
    Deal("5 5 9 K", 1);
    Round().lastPlayChair = -1;  // a free lead: any play
    Raise("5 5");
    m_view->UpdateThrowButton();
    EXPECT_TRUE(ThrowEnabled());
    EXPECT_EQ(m_view->Hints().HandCount(), 4);
    m_view->LowerAll();
    Raise("5 9");
    m_view->UpdateThrowButton();
    EXPECT_FALSE(ThrowEnabled());

    auto* own = dynamic_cast<CQsjpPlayerBoard*>(m_view->GetBoard(0));
    ASSERT_NE(own, nullptr);
    const struct {
        const char* raised;
        bool enabled;
        bool word;
    } cases[] = {
        {"9", true, true},   // beats the 8, but the K is higher
        {"K", true, false},  // the highest
        {"5", false, true},  // does not beat
    };
    SetRound(1, "8");
    for (const auto& c : cases) {
        m_view->LowerAll();
        // The word is hidden before each case so that one left from the case before cannot pass
        // for a new one. It may not exist yet, hence the null check.
        if (own->GetWord()) own->GetWord()->Hide();
        Raise(c.raised);
        m_view->UpdateThrowButton();
        EXPECT_EQ(ThrowEnabled(), c.enabled) << c.raised;
        EXPECT_EQ(own->GetWord() && own->GetWord()->IsVisible(), c.word) << c.raised;
    }
    ASSERT_NE(own->GetWord(), nullptr);
    EXPECT_EQ(own->GetWord()->GetX(), 500);
    // 280 is the width of the word's picture registered by the fixture.
    EXPECT_EQ(own->GetWord()->GetWidth(), 280);
}

TEST_F(QsjpHintsTest, HoverWaitsForTheRaiseAndAReleaseRaisesAMixedMarking) {
    Deal("3 4 5 6");
    CCardSprite* five = Own(cardtext::Game("5")[0]);
    five->RaiseTimed();
    // After 200 ms the enter event is handled but sets no hover. After another 150 ms, 350 in all,
    // it does, so the wait ends between the two.
    Frame(200);
    EXPECT_EQ(Command(CMD_CARD_MOUSEENTER, reinterpret_cast<intptr_t>(five)), 1);
    EXPECT_FALSE(five->m_hover);
    Command(CMD_CARD_MOUSELEAVE, reinterpret_cast<intptr_t>(five));
    Frame(150);
    Command(CMD_CARD_MOUSEENTER, reinterpret_cast<intptr_t>(five));
    EXPECT_TRUE(five->m_hover);
    // The own hand fills slots 0 to 3 and chair 1 the 16 after it, so slot 10 is one of chair 1's
    // cards.
    CCardSprite* side = m_view->GetCardSprite(10);  // a card of another chair
    EXPECT_EQ(Command(CMD_CARD_MOUSEENTER, reinterpret_cast<intptr_t>(side)), 0);

    // 4, 5 and 6 marked with the 4 lowered: all raised; marked again, all lowered.
    for (const char* face : {"4", "5", "6"}) Own(cardtext::Game(face)[0])->m_marked = true;
    Command(CMD_CARD_LBUTTONUP, reinterpret_cast<intptr_t>(five));
    EXPECT_EQ(Hand(true), "456");
    EXPECT_EQ(m_view->sounds.back(), "Snd_HitCard");
    // The marks are set again because each release acts on one marking. This time all three cards
    // are already raised, so the same release lowers them.
    for (const char* face : {"4", "5", "6"}) Own(cardtext::Game(face)[0])->m_marked = true;
    Command(CMD_CARD_LBUTTONUP, reinterpret_cast<intptr_t>(five));
    EXPECT_EQ(Hand(true), "");
}

TEST_F(QsjpHintsTest, QuietRaisesLeaveTheCardsWhereTheyAre) {
    Deal("3 4");
    const std::vector<int32_t> ids = cardtext::Game("3 4");
    // Both cards start at the same height, so this one value serves for the quiet raise of the
    // first and the normal raise of the second. Moving up makes y smaller.
    const double y = Own(ids[0])->GetY();
    m_view->RaiseCardsQuiet(ids.data(), 1);
    EXPECT_TRUE(Own(ids[0])->m_raised);
    EXPECT_EQ(Own(ids[0])->GetY(), y);
    m_view->RaiseCards(ids.data() + 1, 1);
    EXPECT_LT(Own(ids[1])->GetY(), y);
}

TEST_F(QsjpHintsTest, AutoPlayTakesAWholeGroupOrElseTheFirstPlay) {
    Deal("3 66 777 99");
    SetRound(1, "55");
    m_view->ChooseAutoPlay();
    // The sixes are a whole pair, so the sevens are not broken up. In the second hand no whole
    // pair exists, and two of the three sevens are taken.
    EXPECT_EQ(Hand(true), "66");

    Deal("777 3");
    SetRound(1, "55");
    m_view->ChooseAutoPlay();
    EXPECT_EQ(Hand(true), "77");
    EXPECT_TRUE(ThrowEnabled());
}

TEST_F(QsjpHintsTest, HintPressesWalkTheThreeWithTwoExtrasOfTheOwnTriple) {
    Deal("777 3 4 5");
    SetRound(1, "666 8 9");
    std::vector<std::string> raised;
    for (int press = 0; press < 4; ++press) {
        Command(CMD_HINT);
        raised.push_back(Hand(true));
    }
    // Three spare cards give three pairs of extras: 3 4, 3 5 and 4 5. The fourth press has none
    // left and returns to the first.
    EXPECT_EQ(raised, (std::vector<std::string>{"77734", "77735", "77745", "77734"}));
}
