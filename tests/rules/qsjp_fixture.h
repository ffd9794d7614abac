// A game table of the card game on the fake clock with three seated players, hands set by the
// test, and play and pass requests sent the way a player's connection sends them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "rules/qsjp_table.h"
#include "tests/rules/card_text.h"

class QsjpFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_clock.Install();
        for (int32_t c = 0; c < 3; ++c) {
            auto p = std::make_unique<CTablePlayer>();
            p->m_userId = Id(c);
            p->m_chair = c;
            m_players[c] = p.get();
            ASSERT_GT(m_table.AddPlayer(std::move(p)), 0);
        }
    }
    static uint32_t Id(int32_t chair) { return 101 + uint32_t(chair); }

    // The chairs hold these cards (texts of card_text.h over one deck); the game runs with
    // `current` to play and nothing on the table.
    void SetHands(const std::string& a, const std::string& b, const std::string& c,
                  int32_t current = 0) {
        const std::string texts[3] = {a, b, c};
        const std::vector<int32_t> all = cardtext::Game(a + b + c);
        GameStateRecord& state = m_table.GetGameState();
        InitGameStateRecord(state);
        for (CardSlotRecord& slot : state.play.cardSlots) slot = CardSlotRecord{};
        std::memset(m_table.m_rankCounts, 0, sizeof(m_table.m_rankCounts));
        size_t next = 0;
        for (int32_t chair = 0; chair < 3; ++chair) {
            m_hands[chair].clear();
            for (size_t i = 0; i < texts[chair].size(); ++i, ++next) {
                const int32_t id = all[next];
                m_hands[chair].push_back(id);
                CardSlotRecord& slot = state.play.cardSlots[next];
                slot.id = id;
                slot.rank = CardRank(id);
                slot.suit = CardSuit(id);
                slot.face = CardFace(id);
                slot.state = CARD_STATE_IN_HAND;
                slot.owner = chair;
                ++m_table.m_rankCounts[chair][slot.rank];
            }
        }
        state.play.dealtCount = int32_t(next);
        m_table.SetState(TABLE_STATE_PLAYING | TABLE_STATE_THROWING);
        m_table.m_bankerChair = current;
        m_table.SetCurrentChair(current, 18);
    }
    // The first n cards of the chair's hand as set.
    std::vector<int32_t> Cards(int32_t chair, size_t from, size_t n) const {
        return std::vector<int32_t>(m_hands[chair].begin() + from,
                                    m_hands[chair].begin() + from + n);
    }
    // A request for the cards with the head the analysis gives them (type 0 when none).
    PlayCardsRecord Request(int32_t chair, const std::vector<int32_t>& cards) {
        PlayCardsRecord r;
        r.userId = int32_t(Id(chair));
        r.chair = chair;
        r.play.ClearCards();
        for (size_t i = 0; i < cards.size() && i < 64; ++i) r.play.cards[i] = cards[i];
        r.play.count = int32_t(cards.size());
        PlayCandidates candidates;
        std::vector<int32_t> padded = cardtext::Padded(cards);
        m_table.FindPlaysEx(chair, padded.data(), 64, candidates, CT_MASK_SELECTION,
                            m_table.GetHandCount(chair));
        if (candidates.count > 0) {
            r.play.type = candidates.plays[0].type;
            r.play.beatMask = candidates.plays[0].beatMask;
            r.play.value = candidates.plays[0].value;
        }
        return r;
    }
    // Sends, applies and moves the turn; answers whether the play was taken. turnOut gets the
    // result of the turn's move (1: the game is over).
    bool Send(const PlayCardsRecord& r, int32_t* turnOut = nullptr) {
        if (!m_table.OnPlayCardsFrom(uint32_t(r.userId), r)) return false;
        EXPECT_EQ(m_table.ApplyPlay(r), 0);
        int32_t out[8] = {};
        const int32_t over = m_table.NextTurnAfterPlay(out);
        if (turnOut) *turnOut = over;
        return true;
    }
    bool PlayCards(int32_t chair, const std::vector<int32_t>& cards, int32_t* over = nullptr) {
        return Send(Request(chair, cards), over);
    }
    // A pass by the chair; out gets the turn record's words.
    bool Pass(int32_t chair, int32_t* out) {
        PassRequest pass;
        pass.words[2] = chair;
        if (!m_table.CanPassFrom(Id(chair), pass)) return false;
        m_table.NextTurnAfterPass(out);
        return true;
    }

    plat::FakeClock m_clock{5000};
    CQsjpTable m_table;
    CTablePlayer* m_players[3] = {};
    std::vector<int32_t> m_hands[3];
};
