// Requests from the players of a dealt game as they arrive from their connections: plays and
// passes read from the bytes under any sender id, applied when the table takes them; when the
// bytes run out the players whose turn it is play on (a single, else a pass) until the game ends,
// so every input plays a whole game. The 48 cards stay where the table says and the counters
// follow them after every request; every chair's copy of the state, filled every eighth request
// and at the end, never shows a chair a card held by another chair. The settings the table
// reads live in an empty program folder of the fuzzer's own, so no request waits on the disk.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/clock.h"
#include "platform/fs.h"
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

// Where the cards are and what the counters say; with copies, what each chair is shown.
void CheckTable(CQsjpTable& table, bool copies) {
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
    for (int32_t chair = 0; chair < 3; ++chair) Check(held[chair] == table.GetHandCount(chair));
    if (!copies) return;
    auto copy = std::make_unique<GameStateRecord>();
    for (int32_t chair = 0; chair < 3; ++chair) {
        table.FillGameState(*copy, chair, 0);
        for (const CardSlotRecord& s : copy->play.cardSlots)
            if (s.state == CARD_STATE_IN_HAND && s.owner != chair) Check(s.id == -1 && s.rank == 0);
    }
}

PlayCardsRecord Single(CQsjpTable& table, int32_t chair, int32_t card) {
    PlayCardsRecord record;
    record.userId = 101 + chair;
    record.chair = chair;
    record.play.type = CT_SINGLE;
    record.play.count = 1;
    record.play.cards[0] = card;
    record.play.value = CardOrder(card, table.GetLevelRank());
    return record;
}

// One turn of the player whose turn it is: its highest single when the table takes it, else a
// pass, else any single the table takes. False when none is taken or the game is over.
bool PlayOn(CQsjpTable& table, int32_t* out) {
    const int32_t chair = table.GetCurrentChair();
    if (chair < 0 || chair >= 3) return false;
    const uint32_t sender = 101 + uint32_t(chair);
    int32_t hand[16];
    const int32_t n = table.GetChairCards(chair, hand);
    if (n <= 0) return false;
    int32_t highest = 0;
    for (int32_t i = 1; i < n; ++i)
        if (CardOrder(hand[i], table.GetLevelRank()) >
            CardOrder(hand[highest], table.GetLevelRank()))
            highest = i;
    auto play = [&](int32_t card) {
        PlayCardsRecord record = Single(table, chair, card);
        if (!table.OnPlayCardsFrom(sender, record)) return false;
        Check(table.ApplyPlay(record) == 0);
        return true;
    };
    if (play(hand[highest])) return table.NextTurnAfterPlay(out) != 1;
    PassRequest pass;
    pass.words[2] = chair;
    if (table.CanPassFrom(sender, pass)) {
        table.NextTurnAfterPass(out);
        return true;
    }
    for (int32_t i = 0; i < n; ++i)
        if (i != highest && play(hand[i])) return table.NextTurnAfterPlay(out) != 1;
    return false;
}

char g_programDir[] = "/tmp/qsjp_game_fuzz_XXXXXX";

// The folder stays empty (the table only reads settings), so it goes again at exit.
void MakeProgramDir() {
    if (!mkdtemp(g_programDir)) return;
    setenv("QSJP_PROGRAM_DIR", g_programDir, 1);
    plat::ResetProgramDir();
    std::atexit([] { rmdir(g_programDir); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static plat::FakeClock clock(5000);
    static bool installed = (clock.Install(), MakeProgramDir(), true);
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
    bool over = false;
    for (int step = 1; at + 2 <= size; ++step) {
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
                record = Single(table, chair, hand[data[at - 1] % n]);
                record.userId = int32_t(sender);
            } else {
                if (!ReadPlayCardsRecord(bytes.substr(at), record)) break;
                at += PLAY_CARDS_HEAD_BYTES + 4 * size_t(record.play.count);
            }
            if (table.OnPlayCardsFrom(sender, record)) {
                Check(table.ApplyPlay(record) == 0);
                if (table.NextTurnAfterPlay(out) == 1) {
                    over = true;
                    break;
                }
            } else {
                Check(table.ApplyPlay(record) == -1);
            }
        }
        CheckTable(table, step % 8 == 0);
    }
    for (int turn = 0; !over && turn < 400; ++turn) {
        over = !PlayOn(table, out);
        CheckTable(table, false);
    }
    CheckTable(table, true);
    return 0;
}
