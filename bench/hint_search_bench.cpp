// Play analysis and hint search of the game's rules against the plain oracle of the tests:
// analyses of random selections and hint searches over random 16-card hands against random last
// plays, then the same work through the oracle, with the ratios printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "bench/median_reporter.h"
#include "game/qsjp_play_search.h"
#include "rules/qsjp_table.h"
#include "tests/rules/card_text.h"
#include "tests/rules/hint_search.h"
#include "tests/rules/play_oracle.h"

namespace {

// Times the hint search, the table view's search and the play analysis over prepared cases, and
// sets each against the oracle on the same cases. HintCases and SelectionCases build 512 cases
// each, once, and the benchmarks step through them with a wrapping index. A HintCase holds
// everything in two forms: hand and last for the game's rules, counts and lastReading for the
// oracle, and each pair must describe the same cards and the same play. main registers the
// functions in a table, builds the cases, runs, and reads the medians back by name.
struct HintCase {
    std::vector<int32_t> hand;
    int32_t counts[RANK_COUNTERS];
    PlayRecord last;
    oracle::Reading lastReading;
};

// A selection of 1 to 16 neighbouring cards from a sorted 16-card hand. cardsLeft stays at the
// size of the whole hand, whatever the length of the selection.
struct SelectionCase {
    std::vector<int32_t> cards;
    int32_t counts[RANK_COUNTERS];
    int32_t cardsLeft;
};

constexpr int kCases = 512;

const std::vector<HintCase>& HintCases() {
    static const std::vector<HintCase> cases = [] {
        // The fixed seed gives the same cases in every run built with the same standard library;
        // another library may shuffle differently.
        std::mt19937 rng(1226);
        std::vector<HintCase> out;
        while (out.size() < kCases) {
            std::vector<int32_t> deck = cardtext::GameDeck();
            std::shuffle(deck.begin(), deck.end(), rng);
            HintCase c;
            // This hand takes cards 0 to 15 of the shuffled deck and the other hand below takes 16
            // to 31, so the two never share a card and the deck needs at least 32.
            c.hand.assign(deck.begin(), deck.begin() + 16);
            oracle::CountIds(c.hand.data(), 16, c.counts);
            // Every fifth case, from 0 to 510, keeps this zero reading and so has no play from
            // another hand: 103 of the 512.
            c.lastReading = {0, 0, 0, 0};
            if (out.size() % 5 != 0) {  // one of the plays of another hand, by type at random
                int32_t other[RANK_COUNTERS];
                oracle::CountIds(deck.data() + 16, 16, other);
                // Picking a type first and then one of its readings gives a type with few plays
                // the same chance as one with many. The ordered map also keeps the pick
                // repeatable, and it must hold at least one type for the modulo below.
                std::map<int32_t, std::vector<oracle::Reading>> byType;
                oracle::ForEachSubset(other, false, [&](const int32_t*, const auto& readings) {
                    for (const oracle::Reading& r : readings) byType[r.type].push_back(r);
                    return true;
                });
                auto it = byType.begin();
                std::advance(it, rng() % byType.size());
                c.lastReading = it->second[rng() % it->second.size()];
            }
            // The reference points into c, so c.last has to be filled before c is moved into the
            // list.
            const oracle::Reading& r = c.lastReading;
            c.last = cardtext::Play(r.type, r.beatMask, r.value, r.count);
            out.push_back(std::move(c));
        }
        return out;
    }();
    return cases;
}

const std::vector<SelectionCase>& SelectionCases() {
    static const std::vector<SelectionCase> cases = [] {
        std::mt19937 rng(48);
        std::vector<SelectionCase> out;
        while (out.size() < kCases) {
            std::vector<int32_t> deck = cardtext::GameDeck();
            std::shuffle(deck.begin(), deck.end(), rng);
            std::vector<int32_t> hand(deck.begin(), deck.begin() + 16);
            // Sorting first makes the slice below a run of neighbours in card order, so equal and
            // adjacent ranks tend to be selected together.
            std::sort(hand.begin(), hand.end(),
                      [](int32_t a, int32_t b) { return CardOrder(a, 1) < CardOrder(b, 1); });
            // from lies in 0..15 and len in 1..16 - from, so a slice is never empty and never runs
            // past the hand: from 15 allows only one card, from 0 up to sixteen.
            int32_t from = static_cast<int32_t>(rng() % 16);
            int32_t len = 1 + static_cast<int32_t>(rng() % (16 - from));
            SelectionCase c;
            c.cards.assign(hand.begin() + from, hand.begin() + from + len);
            oracle::CountIds(c.cards.data(), len, c.counts);
            c.cardsLeft = 16;
            out.push_back(std::move(c));
        }
        return out;
    }();
    return cases;
}

// With kFreshTable a rules object is built for each search, as the card table does.
template <bool kFreshTable>
void HintSearchOverCases(benchmark::State& state) {
    const auto& cases = HintCases();
    // Built outside the loop, so its construction is not timed in either variant; the fresh
    // variant leaves it unused and pays for its own object in each iteration.
    CQsjpTable shared;
    size_t i = 0;
    for (auto _ : state) {
        // The index wraps, so iteration 512 returns to case 0 and a long run spreads almost evenly
        // over the cases.
        const HintCase& c = cases[i++ % cases.size()];
        PlayRecord out;
        int32_t s1 = 0, s2 = 0;
        if constexpr (kFreshTable) {
            CQsjpTable rules;
            benchmark::DoNotOptimize(
                hint::Search(rules, c.hand.data(), 16, c.last, false, out, s1, s2));
        } else {
            benchmark::DoNotOptimize(
                hint::Search(shared, c.hand.data(), 16, c.last, false, out, s1, s2));
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_HintSearch(benchmark::State& state) {
    HintSearchOverCases<false>(state);
}
void BM_HintSearch_FreshTable(benchmark::State& state) {
    HintSearchOverCases<true>(state);
}

// The table view's search behind the hint button, over the same cases: its stages on the game's
// types, as one press asks for the first play above the round's.
void BM_ViewHintSearch(benchmark::State& state) {
    const auto& cases = HintCases();
    // One rules object serves all iterations, so this figure compares with BM_HintSearch and not
    // with the fresh-table variant.
    CQsjpTable rules;
    size_t i = 0;
    for (auto _ : state) {
        const HintCase& c = cases[i++ % cases.size()];
        PlayRecord out;
        benchmark::DoNotOptimize(
            ViewFindPlayAbove(rules, c.hand.data(), 16, c.last, out, CT_MASK_SELECTION, 1, false));
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

// The oracle starts from the counts stored in the case, so counting the cards is not part of its
// time. No rules object is involved.
void BM_HintSearch_Oracle(benchmark::State& state) {
    const auto& cases = HintCases();
    auto threeAces = [](const oracle::Reading& r) { return r.type == CT_THREE_ACES; };
    size_t i = 0;
    for (auto _ : state) {
        const HintCase& c = cases[i++ % cases.size()];
        oracle::Reading found{};
        benchmark::DoNotOptimize(oracle::SomePlayBeats(c.counts, c.lastReading, threeAces, &found));
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Analysis(benchmark::State& state) {
    const auto& cases = SelectionCases();
    CQsjpTable rules;
    size_t i = 0;
    for (auto _ : state) {
        const SelectionCase& c = cases[i++ % cases.size()];
        // The candidate list is new for each selection, so its construction is part of the
        // measured time.
        PlayCandidates candidates;
        benchmark::DoNotOptimize(rules.FindPlaysEx(0, c.cards.data(),
                                                   static_cast<int32_t>(c.cards.size()), candidates,
                                                   CT_MASK_SELECTION, c.cardsLeft));
        benchmark::DoNotOptimize(candidates);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Analysis_Oracle(benchmark::State& state) {
    const auto& cases = SelectionCases();
    std::vector<oracle::Reading> readings;
    // The vector lives outside the loop with room for 16 readings, so the oracle is not charged
    // for an allocation per selection as long as they fit.
    readings.reserve(16);
    size_t i = 0;
    for (auto _ : state) {
        const SelectionCase& c = cases[i++ % cases.size()];
        // Counting is done inside the loop because the analysis above also starts from card ids,
        // so both sides cover the same path.
        int32_t counts[RANK_COUNTERS];
        oracle::CountIds(c.cards.data(), static_cast<int32_t>(c.cards.size()), counts);
        oracle::Classify(counts, false, readings);
        benchmark::DoNotOptimize(readings.data());
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    // The names in this table are also the keys of the lookups below; a name changed here alone
    // would leave its row without a result.
    const struct {
        const char* name;
        void (*fn)(benchmark::State&);
    } benchmarks[] = {{"BM_HintSearch", BM_HintSearch},
                      {"BM_HintSearch_FreshTable", BM_HintSearch_FreshTable},
                      {"BM_ViewHintSearch", BM_ViewHintSearch},
                      {"BM_HintSearch_Oracle", BM_HintSearch_Oracle},
                      {"BM_Analysis", BM_Analysis},
                      {"BM_Analysis_Oracle", BM_Analysis_Oracle}};
    for (const auto& [name, fn] : benchmarks)
        Repeat(benchmark::RegisterBenchmark(name, fn), 7, 0.2);
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken the library's own flags out of argv, so whatever is left is
    // unknown, and the program stops before it spends time on the cases.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    HintCases();  // the cases are made before any timing starts
    SelectionCases();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nmedians; the oracle's time over ours (above 1: ours is faster)\n");
    std::printf("%-36s %13s %13s %7s\n", "", "ours", "oracle", "ratio");
    // The three search rows share one oracle median, so they can be compared with each other
    // directly.
    reporter.PrintRatio("hint search / oracle", "BM_HintSearch", "BM_HintSearch_Oracle", 1000);
    reporter.PrintRatio("new rules + hint search / oracle", "BM_HintSearch_FreshTable",
                        "BM_HintSearch_Oracle", 0);
    reporter.PrintRatio("table view's hint search / oracle", "BM_ViewHintSearch",
                        "BM_HintSearch_Oracle", 0);
    reporter.PrintRatio("analysis / oracle", "BM_Analysis", "BM_Analysis_Oracle", 0);
    const double search = reporter.Ns("BM_HintSearch"),
                 fresh = reporter.Ns("BM_HintSearch_FreshTable"),
                 view = reporter.Ns("BM_ViewHintSearch");
    // A median that is not above 0 counts as absent, for example after a filtered run, and this
    // line needs both. The targets are inclusive and tested on the unrounded value: 150.04 prints
    // as 150.0 but counts as missed.
    if (search > 0 && fresh > 0)
        std::printf(
            "hint search %.1f ns (target 150: %s), new rules + search %.1f ns (target 500: %s)\n",
            search, search <= 150 ? "met" : "missed", fresh, fresh <= 500 ? "met" : "missed");
    if (view > 0)
        std::printf("table view's hint search %.1f ns (target 150: %s)\n", view,
                    view <= 150 ? "met" : "missed");
    benchmark::Shutdown();
    return 0;
}
