// The stand-in server's match room: one elimination match of a few entrants, from the sign-up
// to the prizes. A person logs in (201220) and is told where he stands; he signs up, paying the
// fee from his silver (or tokens), and may withdraw with the fee back until the match begins.
// The countdown runs from the first sign-up; at its end bots fill the free places, everyone
// signed up is told the match begins, and once they are ready (or after a while) the first
// round is arranged: tables of three, each playing one game, the people's tables with bots
// beside them and the rest bots only. The round's players are ranked by the round's score
// (then the match's), the best advance and the others are out with their rank; the last
// round's table gives the first three places. Each entrant's prize is paid into his silver.
//
// The match holds no table: it says what the server's tables must do (Tick's work) and hears
// their results (TableFinished). Its notifications go to the sink in the order made. It is
// not thread-safe: the server calls it under a lock of its own.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/server/server_records.h"

struct MatchSettings {
    // The match's size: 0 means no match room. A multiple of 3.
    int32_t entrants = 0;
    // How many advance from each round but the last (each a multiple of 3, falling to 3).
    std::vector<int32_t> advance = {3};
    int32_t fee = 100;
    int32_t feeKind = 1;           // 1: silver, 2: tokens
    uint32_t startSeconds = 60;    // from the first sign-up to the begin
    uint32_t readyWaitMs = 10000;  // the longest wait for the people's ready after the begin
    uint32_t arrangeMs = 3000;     // from a round's seating to its deal
    uint32_t roundPauseMs = 3000;  // from a round's end to the next one's seating
    std::vector<int32_t> prizes = {500, 300, 100};  // silver by rank, from the first
    int32_t openingSilver = 10000;                  // what a person has before his first sign-up
    int32_t openingTokens = 0;
    int32_t pointsNeeded = 100;  // grade points to the next level
    int32_t firstTable = 0;      // the match's tables are numbered from here
    int32_t roomId = 1;
    // People's names by user id (GBK); others are called after their id.
    std::map<int32_t, std::string> names;
    // The bots' think delay at the tables without people (0: the server's own), so that a
    // person's table may finish first and show the tables still playing.
    uint32_t botTableThinkMs = 0;
    // A line for each step of the match: the begin, each round's seating, each place.
    std::function<void(const std::string&)> log;
};

// Results of the login (201220) in a match room.
constexpr int32_t SRV_ERR_MATCH_WAITING = 210500;
constexpr int32_t SRV_ERR_NO_SIGN_UP = 210521;
constexpr int32_t SRV_ERR_MATCH_WASHOUT = 210531;
constexpr int32_t SRV_ERR_MATCH_STARTED = 210533;
constexpr int32_t SRV_ERR_MATCH_END = 210534;
constexpr int32_t SRV_ERR_SELF_CANCEL = 210537;

// Notifications of the match.
constexpr int32_t SRV_NTF_TABLE_STATE = 211150;
constexpr int32_t SRV_NTF_RANK_LIST = 211170;
constexpr int32_t SRV_NTF_MATCH_OVER = 211190;
constexpr int32_t SRV_NTF_MATCH_RESULT = 211191;
constexpr int32_t SRV_NTF_MATCH_BEGIN = 211199;
constexpr int32_t SRV_NTF_SIGN_UP_OK = 211203;
constexpr int32_t SRV_NTF_WITHDRAW_OK = 211204;
constexpr int32_t SRV_NTF_SIGN_UP_FAILED = 211205;
constexpr int32_t SRV_NTF_WITHDRAW_FAILED = 211206;
constexpr int32_t SRV_NTF_OUT_COUNT_FULL = 211210;
constexpr int32_t SRV_NTF_ADVANCE_INFO = 211220;
constexpr int32_t SRV_NTF_SIGN_UP_COUNT = 211242;
constexpr int32_t SRV_NTF_MATCH_TEXT = 211243;

// Record sizes the client reads.
constexpr size_t kSrvMatchValuesSize = 68;
constexpr size_t kSrvMatchResultSize = 224;

class CServerMatch {
public:
    using Sink = std::function<void(int32_t userId, int32_t code, std::vector<uint8_t> body)>;

    // One table of a round: who sits in each chair, bots marked.
    struct Seating {
        int32_t table = 0;
        std::vector<PlayerBrief> chairs;
        std::vector<bool> bot;
    };
    // What the tables must do now.
    struct Work {
        std::vector<Seating> seat;                       // seat these, bots ready at once
        std::vector<std::pair<int32_t, int32_t>> ready;  // (table, person): ready to deal
        std::vector<int32_t> release;                    // the round is over at these tables
    };

    CServerMatch(MatchSettings settings, Sink sink);

    // The login's result, with its body.
    int32_t Login(int32_t userId, std::vector<uint8_t>* body, uint32_t now);
    void SignUp(int32_t userId, uint32_t now);
    void Withdraw(int32_t userId, uint32_t now);
    // The person's begin animation has ended.
    void Ready(int32_t userId);
    Work Tick(uint32_t now);
    // The game of a table of the current round ended: the user of each chair and his score.
    void TableFinished(int32_t table, const std::vector<int32_t>& users,
                       const std::vector<int32_t>& scores, uint32_t now);

    // The current round's tables still playing.
    std::vector<int32_t> TablesPlaying() const;
    bool IsMatchTable(int32_t table) const;
    bool IsBot(int32_t userId) const { return userId >= kFirstBotId; }
    int32_t SilverOf(int32_t userId) const;
    int32_t TokensOf(int32_t userId) const;
    bool Finished() const { return m_phase == Phase::Finished; }
    // The entrants' final places by user id (empty until the match ends).
    std::map<int32_t, int32_t> Places() const;

    static constexpr int32_t kFirstBotId = 910000000;

private:
    enum class Phase { Open, Begun, Arranged, Playing, Pause, Finished };
    struct Entrant {
        int32_t userId = 0;
        int32_t characterId = 0;
        int32_t score = 0;       // the match's
        int32_t roundScore = 0;  // the current round's
        bool out = false;
        int32_t place = 0;  // once out or finished
        int32_t order = 0;  // sign-up order, the last tie-break
    };
    struct Wallet {
        int32_t silver = 0;
        int32_t tokens = 0;
        bool signedUp = false;
        bool withdrew = false;
        bool ready = false;
    };
    struct RoundTable {
        int32_t number = 0;
        std::vector<int32_t> users;
        bool finished = false;
    };

    Wallet& WalletOf(int32_t userId);
    int32_t& FeePurse(Wallet& w) { return m_settings.feeKind == 2 ? w.tokens : w.silver; }
    std::string NameOf(int32_t userId) const;
    int32_t SignedUpCount() const;
    Entrant* Find(int32_t userId);
    std::vector<uint8_t> ValuesBody(uint32_t now) const;
    std::vector<uint8_t> PlayerBody(const Entrant* e, int32_t userId) const;
    PlayerBrief BriefOf(const Entrant& e) const;
    void Send(int32_t userId, int32_t code, std::vector<uint8_t> body);
    void SendText(int32_t userId, int32_t code, size_t at, const std::string& text);
    void TellSignUpCount();
    void Begin(uint32_t now);
    void Arrange(Work* work, uint32_t now);
    // The players of the current round, best first.
    std::vector<Entrant*> RoundStanding();
    void SendRankList();
    void EndRound(uint32_t now);
    void Award(Entrant& e);
    void Log(const std::string& line);

    MatchSettings m_settings;
    Sink m_sink;
    Phase m_phase = Phase::Open;
    uint32_t m_startAt = 0;  // when the countdown ends (Open with sign-ups)
    bool m_counting = false;
    uint32_t m_phaseAt = 0;
    int32_t m_round = 0;
    std::map<int32_t, Wallet> m_wallets;
    std::vector<int32_t> m_signUps;  // people, in sign-up order
    std::vector<Entrant> m_entrants;
    std::vector<RoundTable> m_tables;
    std::vector<int32_t> m_release;  // tables whose round ended, for the next Tick's work
};
