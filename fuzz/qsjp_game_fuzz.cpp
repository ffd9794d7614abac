// Requests from the players of a dealt game as they arrive from their connections: plays and
// passes read from the bytes under any sender id, applied when the table takes them, and every
// chair's copy of the state filled after each one. The 48 cards stay where the table says, the
// counters follow them, and no copy shows a chair a card held by another chair.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/clock.h"
#include "rules/qsjp_table.h"

namespace {

int32_t Word(const uint8_t* data, size_t size, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= uint32_t(at + i < size ? data[at + i] : 0) << (8 * i);
    return int32_t(v);
}

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckTable(CQsjpTable& table) {
    int32_t held[3] = {}, cards = 0;
    for (const CardSlotRecord& s : table.GetPlayState().cardSlots) {
        if (s.id < 0) continue;
        ++cards;
        if (s.state == CARD_STATE_IN_HAND) {
            Check(s.owner >= 0 && s.owner < 3);
            ++held[s.owner];
        }
    }
    Check(cards == 48);
    auto copy = std::make_unique<GameStateRecord>();
    for (int32_t chair = 0; chair < 3; ++chair) {
        Check(held[chair] == table.GetHandCount(chair));
        table.FillGameState(*copy, chair, 0);
        for (const CardSlotRecord& s : copy->play.cardSlots)
            if (s.state == CARD_STATE_IN_HAND && s.owner != chair) Check(s.id == -1 && s.rank == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static plat::FakeClock clock(5000);
    static bool installed = (clock.Install(), true);
    (void)installed;

    CQsjpTable table;
    for (int32_t c = 0; c < 3; ++c) {
        auto p = std::make_unique<CTablePlayer>();
        p->m_userId = 101 + uint32_t(c);
        p->m_chair = c;
        table.AddPlayer(std::move(p));
    }
    table.m_gameCount = 1;
    table.DealCards();
    table.SetPlayingState();
    table.BeginPlay();

    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    int32_t out[8] = {};
    while (at + 2 <= size) {
        const uint32_t sender = 100 + data[at] % 4;
        const uint8_t kind = data[at + 1];
        at += 2;
        if (kind % 3 == 0) {
            PassRequest pass;
            pass.words[2] = Word(data, size, at);
            at += 4;
            if (table.CanPassFrom(sender, pass)) table.NextTurnAfterPass(out);
        } else {
            PlayCardsRecord record;
            if (kind % 3 == 1) {
                // The sender's lowest card as a single, so that games move on.
                const int32_t chair = int32_t(sender) - 101;
                int32_t hand[16];
                const int32_t n = table.GetChairCards(chair, hand);
                if (n <= 0) continue;
                record.userId = int32_t(sender);
                record.chair = chair;
                record.play.type = CT_SINGLE;
                record.play.count = 1;
                record.play.cards[0] = hand[data[at - 1] % n];
                record.play.value = CardOrder(record.play.cards[0], table.GetLevelRank());
            } else {
                if (!ReadPlayCardsRecord(bytes.substr(at), record)) break;
                at += PLAY_CARDS_HEAD_BYTES + 4 * size_t(record.play.count);
            }
            if (table.OnPlayCardsFrom(sender, record)) {
                Check(table.ApplyPlay(record) == 0);
                if (table.NextTurnAfterPlay(out) == 1) break;
            } else {
                Check(table.ApplyPlay(record) == -1);
            }
        }
        CheckTable(table);
    }
    CheckTable(table);
    return 0;
}
