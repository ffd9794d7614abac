// One table of the stand-in server: a CQsjpTable with its chairs, the people and bots seated
// there and the users who watch, and the game from the ready marks to the result. It sends
// nothing itself: every notification goes to the sink it was given, in order, and the caller
// decides when they go out (after the reply to the request that caused them).
//
// A person who sits down gets a bot in every empty chair; bots are ready at once. When every
// chair is ready a game is dealt (211040 to each person, his own hand only); it begins when every
// person reports the end of his deal animation or the deal deadline passes. Plays and passes
// come from the connection's own seat and go through the rules' checks. Bots, chairs in
// auto-play and the chairs of people who dropped play by the hint stages after the think delay; a
// person's chair more than the grace past its clock is played the same way.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rules/qsjp_table.h"
#include "tools/server/server_records.h"

struct ServerTableOptions {
    int32_t roomId = 1;
    uint32_t seed = 1;                // the bots' characters and the rotation of their leads
    uint32_t thinkMs = 800;           // a bot's (and an auto-play chair's) delay before it moves
    uint32_t dealDeadlineMs = 15000;  // the longest wait for the deal animations
    uint32_t graceMs = 3000;          // how long past its clock a person's turn may run
    int32_t turnSeconds = 0;          // 0: the rules' own turn time
    // A silver room: each game stakes baseSilver times the players' multiplier, every chair
    // needs minSilver to start, and the settlement moves the seats' silver. 0: a score room.
    int32_t baseSilver = 0;
    int32_t minSilver = 0;
    // The subsidy's act id that every start record carries (-1: none, the client asks nothing).
    int32_t welfareActId = -1;
    // Each line of the game log as it is written.
    std::function<void(const std::string&)> log;
    // The log and the results are kept for GetLog and GetResults (a long-running server's
    // tables keep neither).
    bool keepLog = true;
    // The games the table plays before its bots stop getting ready; 0: for ever (a match's
    // table plays the games of one round).
    int32_t gamesToPlay = 0;
};

// A bot's seat: the brief the table shows for it.
class CBotPlayer : public CTablePlayer {
public:
    PlayerBrief brief{};
};

class CServerTable {
public:
    // (user, code, body) for one notification.
    using Sink = std::function<void(int32_t userId, int32_t code, const std::vector<uint8_t>&)>;

    CServerTable(int32_t tableNo, const ServerTableOptions& options, Sink sink);
    ~CServerTable();

    // A person takes the chair: the others get 211011, everyone 211028, and bots take the empty
    // chairs. False when the chair is taken or not valid.
    bool Sit(const PlayerBrief& brief, int32_t chair);
    // Bots in every empty chair (each announced with 211011 and a ready mark).
    void SeatBots();
    // A bot of the given brief takes the empty chair, ready at once; false when it is taken.
    bool SitBot(const PlayerBrief& brief, int32_t chair);
    // The person leaves: 211010 to the others. During a game his chair is played for until
    // the game ends. With no person left the bots leave too and the table is cleared.
    void Leave(int32_t userId);
    // The person's connection is gone during a game: 211240 to the others, his chair played for.
    void Drop(int32_t userId);
    // A match's person whose connection is gone: his chair is ready and played for, and
    // he stays seated to the end of the game.
    void PlayFor(int32_t userId);
    // The person comes back to a running game, after a drop or from a new connection: true
    // with the game state of his chair in state; *wasAway tells whether he had dropped, when
    // GD_PLAYER_RETURNED goes to everyone (SendReturned, after the caller's reply).
    bool Rejoin(int32_t userId, std::vector<uint8_t>* state, bool* wasAway);
    void SendReturned(int32_t userId);
    // During a game: the state as the user may see it (his own hand, or none for a spectator)
    // into state's 4084 bytes; false and nothing written otherwise.
    bool GameStateFor(int32_t userId, std::vector<uint8_t>* state);
    // A spectator of the chair: he gets the table's information, and the table's notifications
    // from then on; during a game state gets the game as a spectator may see it (no hand).
    void AddWatcher(int32_t userId, int32_t chair, std::vector<uint8_t>* state = nullptr);
    void RemoveWatcher(int32_t userId);

    // Requests from a connection's seat (the chair is the connection's, never the body's).
    void OnReady(int32_t userId);
    void OnGameData(int32_t userId, int32_t code, const std::vector<uint8_t>& payload);
    // 10 when taken, else the refusal (nothing is sent for a refused request).
    int32_t OnPlay(int32_t userId, const std::vector<uint8_t>& body);
    int32_t OnPass(int32_t userId, const std::vector<uint8_t>& body);
    void OnAskLookCard(int32_t userId, const std::vector<uint8_t>& body);
    // 10 when the chair's player let the spectator (word 4) see his hand or not (word 5),
    // else the refusal, and nothing is sent.
    int32_t OnSetLookCard(int32_t userId, const std::vector<uint8_t>& body);
    // A call of the user at word 4, who must be at this table: the call goes to everyone here
    // but the caller, with the caller's id at word 0 and the called user's chair at word 5.
    // 10, or the refusal with nothing sent.
    int32_t OnCallPlayer(int32_t userId, const std::vector<uint8_t>& body);
    // Sends a body to everyone at the table but the sender (relays); with echo to the sender
    // as well.
    void Relay(int32_t fromUser, int32_t code, const std::vector<uint8_t>& body, bool echo = false);

    // Deal deadline, bots' moves and timed-out chairs; call it often.
    void Tick();

    // The seated person's silver moves by delta (a safe-box transfer, a subsidy); it counts from
    // the next game on. False when he is not seated here; else *after (when given) is his silver
    // now.
    bool MoveSilver(int32_t userId, int32_t delta, int32_t* after = nullptr);
    // The seated person's silver; false when he is not seated here.
    bool SilverOf(int32_t userId, int32_t* silver) const;
    // The bots' (and the played-for chairs') think delay from now on.
    void SetThinkMs(uint32_t ms) { m_options.thinkMs = ms; }

    bool IsPlaying();
    int32_t ChairOf(int32_t userId) const;
    bool HasPerson(int32_t userId) const { return ChairOf(userId) >= 0 && !IsBot(ChairOf(userId)); }
    bool HasPeople() const;
    bool HasWatchers() const { return !m_watchers.empty(); }
    int32_t GamesFinished() const { return m_gamesFinished; }
    // The last finished game's result (zeros before the first) and the user of each chair then.
    const QsjpGameResultRecord& LastResult() const { return m_lastResult; }
    const std::vector<int32_t>& LastResultUsers() const { return m_lastResultUsers; }
    // The table's record of its games: one line per deal, play, pass and result. The result's
    // line: "result winner W 0:S 1:S 2:S silver 0:V 1:V 2:V left 0:IDS 1:IDS 2:IDS" (score
    // changes, silver changes with their fees, the cards left, ids parted by commas).
    const std::vector<std::string>& GetLog() const { return m_log; }
    // The results of the finished games, in order.
    const std::vector<QsjpGameResultRecord>& GetResults() const { return m_results; }
    CQsjpTable& Rules() { return *m_rules; }

private:
    struct Seat {
        int32_t userId = 0;  // 0: empty
        bool bot = false;
        bool ready = false;
        bool dealt = false;  // his deal animation has ended
        bool away = false;   // a person whose connection is gone
        bool autoPlay = false;
        PlayerBrief brief{};
    };

    bool IsBot(int32_t chair) const { return m_seats[size_t(chair)].bot; }
    bool PlayedByServer(int32_t chair) const;
    void Send(int32_t userId, int32_t code, const std::vector<uint8_t>& body);
    // To every person and watcher at the table, the one given excepted.
    void SendAll(int32_t code, const std::vector<uint8_t>& body, int32_t except = 0);
    std::vector<uint8_t> TableInfo() const;
    void SendReadyMark(int32_t chair);
    // The person in the chair is short of the room's minimum: 211110 to him (user, room, table,
    // the silver needed), and he is no longer ready.
    void TellSilverShort(int32_t chair);
    void TryStart();
    void BeginPlay();
    void StartTurnClock();
    // The server's move for the chair that has the turn: the hint, or a pass.
    void AutoMove(int32_t chair);
    int32_t Play(int32_t chair, PlayCardsRecord record);
    int32_t Pass(int32_t chair, const std::vector<uint8_t>& body);
    void Finish(int32_t winner);
    void Log(const std::string& line) {
        if (m_options.keepLog) m_log.push_back(line);
        if (m_options.log) m_options.log(line);
    }
    uint32_t NextRandom();

    int32_t m_tableNo;
    ServerTableOptions m_options;
    Sink m_sink;
    std::unique_ptr<CQsjpTable> m_rules;
    std::vector<Seat> m_seats;
    std::map<int32_t, int32_t> m_watchers;  // user -> watched chair
    std::map<int32_t, bool> m_admitted;     // watchers the chair's player let see the hand
    enum class Phase { Waiting, Dealing, Playing } m_phase = Phase::Waiting;
    uint32_t m_phaseTick = 0;  // when dealing or the current turn began
    int32_t m_turnChair = -1;
    uint32_t m_random;
    int32_t m_nextBot = 0;
    int32_t m_leadKind = 0;
    int32_t m_gamesFinished = 0;
    std::vector<std::string> m_log;
    std::vector<QsjpGameResultRecord> m_results;
    QsjpGameResultRecord m_lastResult{};
    std::vector<int32_t> m_lastResultUsers;
    bool AddBot(const PlayerBrief& brief, int32_t chair);
};
