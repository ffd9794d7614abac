// A model run of the game's table view through whole rounds: the rules' table deals and judges,
// and a choice source (a seeded generator in the tests, the input's bytes in the fuzz target)
// picks each step: the deal run out or cut by a reset, the others' plays and passes, the own
// player's plays through the view (a raised card thrown, the hint, auto-play, the clock), a lost
// connection with the table rebuilt from the rules' game state, the next round with or without
// a reset, all seated or as a spectator. The view's requests are the own player's moves: the
// rules take them and answer with the notification every chair hears. After each step the view
// must agree with the rules: each chair holds as many cards as the rules say (the own hand the
// very cards), no card is in two places, the side boards count the hands, the card counter holds
// what the player has not seen, no arrangement outlives its round and the play buttons show
// exactly on the own turn.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/picture_entity.h"
#include "engine_ui/picture_number.h"
#include "game/card_counter_panel.h"
#include "game/player_board.h"
#include "game/qsjp_card_sprite.h"
#include "rules/crt_random.h"
#include "rules/play_record.h"
#include "rules/qsjp_table.h"
#include "tests/game/qsjp_view_fixture.h"

namespace {

class QsjpTableModel : public QsjpViewTest {
public:
    using Choice = std::function<uint32_t()>;
    using Failure = std::function<void(const std::string&)>;

    // The whole run: `steps` steps, seated in chair 0 or watching it.
    void Run(Choice choose, Failure fail, int steps, bool spectator) {
        m_choose = std::move(choose);
        m_fail = std::move(fail);
        m_spectator = spectator;
        m_rand.model = this;
        SetRandSource(&m_rand);
        m_game.SetSeat(0, 1000, spectator ? 1 : 0);
        m_game.SetExtraOptions(1 << 18);               // the card counter
        m_game.GetPlayerTable().seats[0].levelId = 2;  // the arrangement unlocked
        MakeQsjpView();
        m_qsjp->CreateCardCounter();
        m_qsjp->InitTable();
        for (int step = 0; step < steps && !m_failed; ++step) {
            Step();
            Check();
        }
        SetRandSource(nullptr);
    }

private:
    enum class Phase { Idle, Dealing, Playing, Ended };

    // The rules' random numbers (the deal) come from the same choices.
    struct ChoiceRand : RandSource {
        void Seed(uint32_t) override {}
        int32_t Next() override { return int32_t(model->m_choose() & 0x7fff); }
        QsjpTableModel* model = nullptr;
    };

    uint32_t Pick(uint32_t n) { return n ? m_choose() % n : 0; }
    void Fail(const std::string& what) {
        if (m_failed) return;
        m_failed = true;
        std::string last;
        for (size_t i = m_trace.size() > 8 ? m_trace.size() - 8 : 0; i < m_trace.size(); ++i)
            last += " " + m_trace[i];
        m_fail(what + " (step " + std::to_string(m_step) + "; the last steps:" + last + ")");
    }
    void Trace(std::string what) {
        m_trace.push_back(std::to_string(m_step) + ":" + what);
        if (m_trace.size() > 64) m_trace.erase(m_trace.begin(), m_trace.begin() + 32);
    }
    CQsjpGameStateHolder& Holder() {
        return *dynamic_cast<CQsjpGameStateHolder*>(m_game.GetGameStateHolder());
    }
    void RunFor(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 15) Frame(15);
        Answer();
    }

    void Step() {
        ++m_step;
        switch (m_phase) {
            case Phase::Idle:
            case Phase::Ended:
                StartRound(Pick(2) == 0);
                return;
            case Phase::Dealing:
                if (Pick(4) == 0) {
                    // The table laid out again or the connection lost within the deal.
                    Trace("reset-in-deal");
                    RunFor(45 * (1 + Pick(14)));
                    m_qsjp->ResetTable();
                    CheckBoardsCleared("a reset in the deal");
                    m_table.reset();
                    m_phase = Phase::Idle;
                    RunFor(1000);
                    return;
                }
                Trace("deal");
                RunFor(900);
                Holder().SetCurrentChair(m_table->GetCurrentChair());
                m_qsjp->OnReplayStart();
                m_phase = Phase::Playing;
                Answer();
                return;
            case Phase::Playing:
                break;
        }
        const uint32_t kind = Pick(16);
        if (kind == 0) {
            Reconnect();
        } else if (kind == 1) {
            Trace("wait");
            RunFor(500 + Pick(3000));  // the clock, auto-pass and the last hand run
        } else if (kind == 2 && Pick(4) == 0) {
            Trace("forced-end");
            EndGame();  // the game ended by force: every chair keeps its cards
        } else if (m_table->GetCurrentChair() == 0 && !m_spectator) {
            OwnMove(kind);
        } else {
            OtherMove();
        }
    }

    // A cleared table shows no count left from the game before on any board.
    void CheckBoardsCleared(const char* by) {
        for (int seat = 1; seat < 3; ++seat)
            if (CPlayerBoard* board = m_qsjp->GetBoard(seat))
                if (PictureNumber* number = board->GetRestCards(); number && number->IsVisible())
                    return Fail(std::string("a side board still counts after ") + by);
    }

    void StartRound(bool reset) {
        Trace(reset ? "reset+round" : "round");
        if (reset) {
            m_qsjp->ResetTable();
            CheckBoardsCleared("a reset");
        }
        m_qsjp->InitTable();
        CheckBoardsCleared("a new round");
        if (m_qsjp->Hints().IsArranged()) Fail("the arrangement outlived its round");
        for (int i = 0; i < m_qsjp->GetCardSpriteCount(); ++i)
            if (auto* card = dynamic_cast<CQsjpCardSprite*>(m_qsjp->GetCardSprite(i));
                card && card->m_arrangeGroup)
                Fail("a card kept its arrangement group");
        m_table = std::make_unique<CQsjpTable>();
        for (int32_t c = 0; c < 3; ++c) {
            auto p = std::make_unique<CTablePlayer>();
            p->m_userId = 1000 + uint32_t(c);
            p->m_chair = c;
            m_table->AddPlayer(std::move(p));
        }
        m_table->m_gameCount = 1;
        m_table->DealCards();
        m_table->SetPlayingState();
        m_table->BeginPlay();
        m_seen.clear();
        m_rebuilt = false;
        Holder().ResetGameState();
        GameStartRecord& start = Holder().GetStartRecord();
        start.handSize = 16;
        int32_t hand[16];
        const int n = m_table->GetChairCards(0, hand);
        for (int i = 0; i < 16; ++i) start.ownCards[i] = i < n ? hand[i] : -1;
        if (!m_spectator) m_seen.insert(hand, hand + n);
        Holder().SetStateFlags(0);
        Sent().clear();
        m_qsjp->OnRoundInfoHook();
        m_phase = Phase::Dealing;
    }

    // The connection lost and the table rebuilt from the rules' record of the game.
    void Reconnect() {
        Trace("reconnect");
        m_table->FillGameState(Holder().GetStateRecord(), 0, m_spectator ? 1 : 0);
        Holder().GetStateRecord().start.stateFlags = -1;  // the deal is over
        Holder().SetStateFlags(0x101);
        Holder().SetCurrentChair(m_table->GetCurrentChair());
        m_qsjp->ResetTable();
        m_qsjp->OnGameStart();
        // The rebuilt table has no counter of its own deal to check against.
        m_rebuilt = true;
        Answer();
    }

    // The own player moves through the view; its requests are answered below.
    void OwnMove(uint32_t kind) {
        Trace("own" + std::to_string(kind));
        if (kind < 6) {
            m_qsjp->PlayForTimeout();  // the clock's play, which turns auto-play on
            m_qsjp->SetAutoPlay(0);
        } else if (kind < 9) {
            Command(CMD_HINT);
            m_qsjp->UpdateThrowButton();
            m_qsjp->PlayRaised();
        } else if (kind < 11 && Holder().GetStateRecord().play.lastPlayChair >= 0) {
            m_qsjp->SendPass();
        } else {
            // A card of the hand raised and thrown; the arrangement now and then before it.
            m_qsjp->LowerAll();
            std::vector<CCardSprite*> own;
            for (int i = 0; i < m_qsjp->GetCardSpriteCount(); ++i)
                if (CCardSprite* c = m_qsjp->GetCardSprite(i);
                    c && c->m_ownerChair == 0 && c->m_cardState == CARD_IN_HAND)
                    own.push_back(c);
            if (own.empty()) return;
            own[Pick(uint32_t(own.size()))]->Raise();
            if (Pick(3) == 0) {
                Command(CMD_ARRANGE);
                own[Pick(uint32_t(own.size()))]->Raise();
            }
            m_qsjp->UpdateThrowButton();
            m_qsjp->PlayRaised();
        }
        Answer();
    }

    // Another chair plays a single the rules take, or passes.
    void OtherMove() {
        const int32_t chair = m_table->GetCurrentChair();
        const uint32_t sender = 1000 + uint32_t(chair);
        int32_t hand[16];
        const int32_t n = m_table->GetChairCards(chair, hand);
        if (n <= 0) return Fail("the rules' current chair holds no cards");
        PassRequest pass;
        pass.words[2] = chair;
        if (Pick(3) == 0 && m_table->CanPassFrom(sender, pass)) return PassFor(chair);
        const uint32_t first = Pick(uint32_t(n));
        for (int32_t k = 0; k < n; ++k) {
            PlayCardsRecord record;
            record.userId = int32_t(sender);
            record.chair = chair;
            record.play.type = CT_SINGLE;
            record.play.count = 1;
            record.play.cards[0] = hand[(first + uint32_t(k)) % uint32_t(n)];
            record.play.value = CardOrder(record.play.cards[0], m_table->GetLevelRank());
            if (m_table->OnPlayCardsFrom(sender, record)) return PlayFor(record);
        }
        if (m_table->CanPassFrom(sender, pass)) return PassFor(chair);
        Fail("the chair can neither play nor pass");
    }

    void PlayFor(PlayCardsRecord record) {
        Trace("play" + std::to_string(record.chair) + "/" + std::to_string(record.play.type) + "x" +
              std::to_string(record.play.count));
        if (m_table->ApplyPlay(record) != 0) return Fail("the rules refused the play they took");
        int32_t out[8] = {};
        const bool over = m_table->NextTurnAfterPlay(out) == 1;
        if (record.chair != 0 || m_spectator)
            for (int i = 0; i < record.play.count; ++i) m_seen.insert(record.play.cards[i]);
        record.nextChair = over ? -1 : out[5];
        record.spare24[1] = 15;
        m_qsjp->OnCardsThrown(record);
        if (over) EndGame();
    }

    void PassFor(int32_t chair) {
        Trace("pass" + std::to_string(chair));
        int32_t out[8] = {};
        if (m_table->NextTurnAfterPass(out) == 1) return Fail("a pass ended the game");
        int32_t body[9] = {};
        body[2] = chair;
        body[4] = out[4];
        body[5] = out[5];
        body[8] = 15;
        m_qsjp->OnPlayerPass(reinterpret_cast<const uint8_t*>(body), sizeof body);
    }

    // The own requests the view sent, taken by the rules as the server takes them.
    void Answer() {
        std::vector<SentRequest> sent;
        sent.swap(Sent());
        for (const SentRequest& r : sent) {
            if (m_phase == Phase::Idle && r.code == REQ_GAME_DATA && r.Word(8) == GD_DEAL_FINISHED)
                return Fail("a deal cut by a reset told the server it finished");
            if (m_phase != Phase::Playing) {
                if (r.code == REQ_THROW_CARDS || r.code == REQ_PASS)
                    Fail("a move was sent outside the play");
                continue;
            }
            if (m_spectator && (r.code == REQ_THROW_CARDS || r.code == REQ_PASS))
                return Fail("a spectator sent a move");
            if (r.code == REQ_THROW_CARDS) {
                PlayCardsRecord record;
                if (!ReadPlayCardsRecord(
                        std::string_view(reinterpret_cast<const char*>(r.body.data()),
                                         r.body.size()),
                        record))
                    return Fail("an unreadable throw was sent");
                if (!m_table->OnPlayCardsFrom(1000, record))
                    return Fail("the view sent a play the rules refuse");
                PlayFor(record);
            } else if (r.code == REQ_PASS) {
                PassRequest pass;
                pass.words[2] = 0;
                if (!m_table->CanPassFrom(1000, pass))
                    return Fail("the view sent a pass the rules refuse");
                PassFor(0);
            }
            if (m_phase != Phase::Playing) return;
        }
    }

    void EndGame() {
        QsjpGameResultRecord& result = Holder().GetResultRecord();
        result = QsjpGameResultRecord{};
        for (int32_t c = 0; c < 3; ++c) {
            int32_t hand[16];
            const int32_t n = m_table->GetChairCards(c, hand);
            result.game.cardsLeftCount[c] = n;
            for (int i = 0; i < 16; ++i) result.game.cardsLeftIds[c][i] = i < n ? hand[i] : -1;
        }
        m_qsjp->OnGameEnd();
        m_phase = Phase::Ended;
        // Every hand left is laid open: its cards in view, once each, and counted on its board.
        for (int32_t c = 0; c < 3; ++c) {
            if (c == 0 && !m_spectator) continue;
            if (c != 0)
                if (CPlayerBoard* board = m_qsjp->GetBoard(m_qsjp->ChairToSeat(c)))
                    if (PictureNumber* number = board->GetRestCards();
                        number && result.game.cardsLeftCount[c] > 0 &&
                        (!number->IsVisible() ||
                         number->GetValue() != result.game.cardsLeftCount[c]))
                        Fail("the board of chair " + std::to_string(c) +
                             " does not count its leftover cards");
            for (int i = 0; i < result.game.cardsLeftCount[c]; ++i) {
                int shown = 0;
                for (int s = 0; s < m_qsjp->GetCardSpriteCount(); ++s)
                    if (CCardSprite* card = m_qsjp->GetCardSprite(s);
                        card && card->m_ownerChair == c && card->m_faceUp &&
                        card->m_cardId == result.game.cardsLeftIds[c][i])
                        ++shown;
                if (shown != 1)
                    Fail("a leftover card of chair " + std::to_string(c) + " is shown " +
                         std::to_string(shown) + " times");
            }
        }
    }

    void Check() {
        if (m_failed) return;
        const bool playing = m_phase == Phase::Playing;
        if (m_phase == Phase::Idle) {
            if (m_qsjp->CountCards(-1, CARD_IN_HAND) != 0) Fail("cards left in hand after a reset");
        }
        if (playing) {
            // Each chair's hand, the own one card by card; no card held twice.
            std::multiset<int32_t> ids;
            for (int32_t c = 0; c < 3; ++c) {
                const int held = m_qsjp->CountCards(c, CARD_IN_HAND);
                if (held != m_table->GetHandCount(c))
                    return Fail("chair " + std::to_string(c) + " holds " + std::to_string(held) +
                                " cards, the rules say " +
                                std::to_string(m_table->GetHandCount(c)));
                if (c != 0 && c < 3)
                    if (CPlayerBoard* board = m_qsjp->GetBoard(m_qsjp->ChairToSeat(c)))
                        if (PictureNumber* number = board->GetRestCards();
                            number && number->GetValue() != held)
                            return Fail("the board of chair " + std::to_string(c) + " counts " +
                                        std::to_string(number->GetValue()) + " of " +
                                        std::to_string(held));
            }
            for (int s = 0; s < m_qsjp->GetCardSpriteCount(); ++s) {
                CCardSprite* card = m_qsjp->GetCardSprite(s);
                if (card && card->m_cardState == CARD_IN_HAND && card->m_cardId >= 0)
                    ids.insert(card->m_cardId);
            }
            for (int32_t id : ids)
                if (ids.count(id) != 1) return Fail("card " + std::to_string(id) + " held twice");
            if (!m_spectator) {
                int32_t hand[16];
                const int32_t n = m_table->GetChairCards(0, hand);
                std::multiset<int32_t> expected(hand, hand + n), own;
                for (int s = 0; s < m_qsjp->GetCardSpriteCount(); ++s)
                    if (CCardSprite* card = m_qsjp->GetCardSprite(s);
                        card && card->m_ownerChair == 0 && card->m_cardState == CARD_IN_HAND)
                        own.insert(card->m_cardId);
                if (own != expected) return Fail("the own hand is not the rules' hand");
            }
        }
        // The counter holds what has not been seen, each card once.
        if (playing && !m_rebuilt) {
            if (CCardCounterPanel* counter = m_qsjp->GetCardCounter()) {
                std::vector<int32_t> held(counter->GetCards(),
                                          counter->GetCards() + counter->GetCount());
                std::sort(held.begin(), held.end());
                std::vector<int32_t> expected;
                for (int32_t id = 0; id < 52; ++id)
                    if (!m_seen.count(id)) expected.push_back(id);
                if (held != expected)
                    return Fail("the card counter holds " + std::to_string(held.size()) +
                                " cards, unseen are " + std::to_string(expected.size()));
            }
        }
        // The play buttons show exactly on the own turn of a seated player.
        const bool ownTurn = playing && !m_spectator && m_table->GetCurrentChair() == 0;
        const bool throwShown = m_qsjp->GetThrowButton() && m_qsjp->GetThrowButton()->IsVisible();
        if (throwShown != ownTurn)
            return Fail(std::string("the throw button is ") + (throwShown ? "shown" : "hidden") +
                        (ownTurn ? " on the own turn" : " off the own turn"));
        const bool hintShown = m_qsjp->GetHintButton() && m_qsjp->GetHintButton()->IsVisible();
        const bool freeLead = Holder().GetStateRecord().play.lastPlayChair < 0;
        if (hintShown != (ownTurn && !freeLead))
            return Fail("the hint button does not fit the turn");
        if (m_qsjp->GetPassHint() && m_qsjp->GetPassHint()->IsVisible() && !ownTurn)
            return Fail("the pass hint shows off the own turn");
    }

    Choice m_choose;
    Failure m_fail;
    ChoiceRand m_rand;
    bool m_spectator = false;
    bool m_failed = false;
    bool m_rebuilt = false;
    int m_step = 0;
    Phase m_phase = Phase::Idle;
    std::unique_ptr<CQsjpTable> m_table;
    std::vector<std::string> m_trace;
    std::set<int32_t> m_seen;  // the cards the player has seen this round
};

}  // namespace
