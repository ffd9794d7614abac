// A table of the stand-in server: seating, the game flow and the server's own moves.
#include "tools/server/server_table.h"

#include "rules/settlement_math.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <string>

#include "platform/clock.h"
#include "rules/qsjp_hint.h"
#include "rules/settlement_math.h"
#include "tools/server/server_catalogue.h"

namespace {

// Bots take ids from here up; people's ids come from the hall and stay below.
constexpr int32_t kFirstBotId = 900000000;
// A bot whose silver has fallen below the room's minimum is set back to this amount in TryStart.
constexpr int32_t kBotSilver = 100000;  // what a bot sits down with
// A refused play or pass: the request names something the table does not allow now.
constexpr int32_t kRefused = SRV_ERR_BAD_PARAM;
// Bounds the moves one Tick makes, so that a table of bots cannot keep the caller forever.
constexpr int kMaxMovesPerTick = 400;

// Every level's title (the rules count levels 0 to 9): the stand-in's players are all 新手, as
// the stand-in hall titles its own and names level 0 for the client.
constexpr const char* kLevelTitle = "新手";
constexpr int32_t kLevels = 10;

// Built on the first call and shared by all tables afterwards; the language makes that first build
// happen once even when several threads finish games together. Callers get a reference to the one
// map.
const LevelTitleMap& LevelTitles() {
    static const LevelTitleMap titles = [] {
        LevelTitleMap map;
        for (int32_t level = 0; level < kLevels; ++level) {
            LevelTitleEntry& entry = map[level];
            entry.level = level;
            plat::SetFieldText(entry.title, kLevelTitle);
        }
        return map;
    }();
    return titles;
}

// The rules deal from the process's one seeded generator: tables that run in several threads
// deal one at a time.
std::mutex g_dealLock;

// Builds a message body of little-endian 32-bit words in the order given: {1, -1} becomes 01 00 00
// 00 ff ff ff ff.
std::vector<uint8_t> WordsBody(std::initializer_list<int32_t> words) {
    std::vector<uint8_t> out;
    for (int32_t w : words) plat::AppendLe32(out, uint32_t(w));
    return out;
}

// The subsidy's act id in a start record, or in the start part of a game state (the same
// bytes): the server's own, whatever the rules' settings file says.
void StampWelfareActId(std::vector<uint8_t>& record, int32_t actId) {
    // A shorter record is left alone, so the write stays inside its bytes. The start record's size
    // is the right bound for a game state too, as only its start part is touched.
    if (record.size() >= GameStartRecord::kSize)
        plat::SetLeI32(record.data() + offsetof(GameStartRecord, welfareActId), actId);
}

// Card ids for the log, as "3,7,12". The second bound keeps a count larger than the array from
// reading past its end.
std::string CardList(const PlayRecord& play) {
    std::string out;
    for (int32_t i = 0; i < play.count && i < PLAY_MAX_CARDS; ++i)
        out += (i ? "," : "") + std::to_string(play.cards[i]);
    return out;
}

}  // namespace

// The random state mixes the seed with the table number, so tables with one seed still draw
// different sequences: seed 0 and table 7 start from 7 * 40503 + 1 = 283522. The products wrap in
// unsigned arithmetic.
CServerTable::CServerTable(int32_t tableNo, const ServerTableOptions& options, Sink sink)
    : m_tableNo(tableNo),
      m_options(options),
      m_sink(std::move(sink)),
      // The game's parameters with the server's room: 3 chairs, one pack of 52 ids, hands of
      // 16, bids 3/0/1.
      m_rules(std::make_unique<CQsjpTable>(options.roomId, -1, 1, 3, 0, 0, 3, QSJP_DECK_SIZE, 1,
                                           QSJP_HAND_SIZE, 0, 16, 13, 0, nullptr, 30, 4, 2, 3, 0,
                                           1)),
      m_seats(3),
      m_random(options.seed * 2654435761u + uint32_t(tableNo) * 40503u + 1u) {
    // The seed also picks the kind of hint the first automatic lead uses; AutoMove steps it on
    // with each further lead.
    m_leadKind = int32_t(options.seed % uint32_t(QSJP_HINT_KINDS));
}

CServerTable::~CServerTable() = default;

// These chairs move after thinkMs instead of the full turn clock. A person on auto-play is among
// them but still receives messages, whereas Send skips bots and those away.
bool CServerTable::PlayedByServer(int32_t chair) const {
    const Seat& s = m_seats[size_t(chair)];
    return s.bot || s.away || s.autoPlay;
}

// A person who is away still counts, since his chair stays his until the game ends. Watchers do
// not, so they cannot keep a table going.
bool CServerTable::HasPeople() const {
    for (const Seat& s : m_seats)
        if (s.userId != 0 && !s.bot) return true;
    return false;
}

// User id 0 marks an empty chair, so without the first test a request from user 0 would be matched
// to one. Bots are found as well, which is why handlers of people's requests also ask IsBot; a
// watcher gets -1.
int32_t CServerTable::ChairOf(int32_t userId) const {
    if (userId == 0) return -1;
    for (size_t c = 0; c < m_seats.size(); ++c)
        if (m_seats[c].userId == userId) return int32_t(c);
    return -1;
}

// Dealing counts as playing. From the deal until Finish sets Waiting again, nobody new can sit and
// a person who leaves is only marked away.
bool CServerTable::IsPlaying() {
    return m_phase != Phase::Waiting;
}

// The one way out to the sink. Bots have no client and people who are away have lost theirs, so
// messages to them are dropped here and callers need not check. A watcher has no chair and passes
// the test.
void CServerTable::Send(int32_t userId, int32_t code, const std::vector<uint8_t>& body) {
    const int32_t chair = ChairOf(userId);
    if (chair >= 0 && (m_seats[size_t(chair)].bot || m_seats[size_t(chair)].away)) return;
    if (m_sink) m_sink(userId, code, body);
}

// Reaches the seated users and then the watchers, leaving out except; an except of 0 leaves out
// none of the seated. The sink must not add or remove watchers during the call, as the map is
// being walked.
void CServerTable::SendAll(int32_t code, const std::vector<uint8_t>& body, int32_t except) {
    for (const Seat& s : m_seats)
        if (s.userId != 0 && s.userId != except) Send(s.userId, code, body);
    for (const auto& [user, chair] : m_watchers)
        if (user != except) Send(user, code, body);
}

// The head holds the table number at 4, the chair count at 8 and the user ids from 12, so chair
// 2's id is at 20. One SeatEntry per chair follows, zeroed for an empty chair, so a reader finds
// each entry by its chair number.
std::vector<uint8_t> CServerTable::TableInfo() const {
    std::vector<uint8_t> out(kTableInfoHeadSize, 0);
    plat::SetLeI32(out.data() + 4, m_tableNo);
    plat::SetLeI32(out.data() + 8, int32_t(m_seats.size()));
    for (size_t c = 0; c < m_seats.size(); ++c) {
        plat::SetLeI32(out.data() + 12 + 4 * c, m_seats[c].userId);
        SeatEntry entry{};
        if (m_seats[c].userId != 0) entry.brief = m_seats[c].brief;
        plat::AppendRecord(out, entry);
    }
    return out;
}

// Seats a person, taking the chair from a bot if need be. The tests go from the harmless repeat to
// the refusals: a person already in this chair gets the table again even during a game, while one
// seated elsewhere, a running game or another person in the chair gives false.
bool CServerTable::Sit(const PlayerBrief& given, int32_t chair) {
    if (chair < 0 || size_t(chair) >= m_seats.size()) return false;
    Seat& seat = m_seats[size_t(chair)];
    if (seat.userId == given.userId && !seat.bot) {
        Send(given.userId, SRV_NTF_TABLE_INFO, TableInfo());
        return true;
    }
    if (ChairOf(given.userId) >= 0 || IsPlaying()) return false;
    if (seat.userId != 0 && !seat.bot) return false;
    if (seat.bot) {
        // A bot gives its chair to the person.
        SendAll(SRV_NTF_PLAYER_LEAVE, WordsBody({seat.userId, chair, 0, 0, 0, 0, 0, m_tableNo, 0}),
                seat.userId);
        // The rules hold their own player for the chair, so the bot must leave there as well
        // before AddPlayer puts the person in.
        m_rules->RemovePlayer(uint32_t(seat.userId), 1);
        seat = Seat{};
    }
    auto player = std::make_unique<CTablePlayer>();
    player->m_userId = uint32_t(given.userId);
    player->m_chair = chair;
    // The rules take ownership of the player. The seat is filled only once they accept him, so the
    // two agree on who sits where.
    if (m_rules->AddPlayer(std::move(player)) <= 0) return false;
    seat.userId = given.userId;
    seat.brief = given;
    seat.brief.tableNo = m_tableNo;
    seat.brief.chair = chair;
    Log("sit chair " + std::to_string(chair) + " user " + std::to_string(given.userId));
    // The others hear of the newcomer here; he himself learns the whole table from the table info
    // that SeatBots sends next, even when no chair is left to fill.
    SendAll(SRV_NTF_PLAYER_ENTER, plat::RecordBytes(seat.brief), given.userId);
    SeatBots();
    return true;
}

// Puts a bot into a chair of the rules and of the table. The chair must be in range and empty,
// which the callers see to, and they also send the table info and the ready mark afterwards.
bool CServerTable::AddBot(const PlayerBrief& brief, int32_t chair) {
    Seat& seat = m_seats[size_t(chair)];
    auto bot = std::make_unique<CBotPlayer>();
    bot->brief = brief;
    bot->brief.tableNo = m_tableNo;
    bot->brief.chair = chair;
    bot->m_userId = uint32_t(brief.userId);
    bot->m_chair = chair;
    // The seat is filled before AddPlayer because the bot, with its brief, is moved away by that
    // call; a refusal undoes it.
    seat.userId = brief.userId;
    seat.bot = true;
    seat.brief = bot->brief;
    if (m_rules->AddPlayer(std::move(bot)) <= 0) {
        seat = Seat{};
        return false;
    }
    Log("bot chair " + std::to_string(chair) + " user " + std::to_string(brief.userId) +
        " gender " + std::to_string(brief.gender) + " character " +
        std::to_string(brief.characterId));
    SendAll(SRV_NTF_PLAYER_ENTER, plat::RecordBytes(seat.brief), brief.userId);
    return true;
}

bool CServerTable::SitBot(const PlayerBrief& brief, int32_t chair) {
    // The range test must come first, as the next one indexes the seats, and AddBot last, so that
    // a bot is added only when nothing else refuses.
    if (chair < 0 || size_t(chair) >= m_seats.size() || m_seats[size_t(chair)].userId != 0 ||
        ChairOf(brief.userId) >= 0 || IsPlaying() || !AddBot(brief, chair))
        return false;
    SendAll(SRV_NTF_TABLE_INFO, TableInfo());
    SendReadyMark(chair);
    return true;
}

// Fills every empty chair with a bot. The table info goes out before the ready marks, so that each
// mark names a player the receivers already know. It is sent even when no chair was empty, and Sit
// relies on that.
void CServerTable::SeatBots() {
    std::vector<int32_t> seated;
    for (size_t c = 0; c < m_seats.size(); ++c) {
        if (m_seats[c].userId != 0) continue;
        PlayerBrief b{};
        // Each table has 16 ids of its own: on table 7 with m_nextBot at 17 the id is 900000000 +
        // 112 + 1 = 900000113. The numbers come round after 16 bots, far more than the three
        // chairs hold at once.
        b.userId = kFirstBotId + m_tableNo * 16 + (m_nextBot % 16);
        b.gender = m_nextBot % 2;
        // Gives 2 to 9. The upper bits are used because the low bits of this generator repeat
        // after short cycles.
        b.characterId = 2 + int32_t((NextRandom() >> 16) % 8u);
        plat::SetFieldText(b.name, "Bot" + std::to_string(m_nextBot % 16 + 1));
        b.silver = kBotSilver;
        b.levelId = 0;  // the rules' level of a player without points, titled as every level
        ++m_nextBot;
        if (AddBot(b, int32_t(c))) seated.push_back(int32_t(c));
    }
    SendAll(SRV_NTF_TABLE_INFO, TableInfo());
    for (int32_t c : seated) SendReadyMark(c);
    // Chairs already marked ready (bots of an earlier sitting) are told to newcomers too.
    for (size_t c = 0; c < m_seats.size(); ++c)
        if (m_seats[c].bot && m_seats[c].ready &&
            std::find(seated.begin(), seated.end(), int32_t(c)) == seated.end())
            SendAll(SRV_NTF_PLAYER_STARTED, WordsBody({m_seats[c].userId, m_options.roomId,
                                                       m_tableNo, int32_t(c), 0, 0, 0, 0}));
}

// Readiness is kept twice, in the seat for TryStart and Tick and in the rules for their own start,
// and both must change together; TellSilverShort takes both back. Callers check that the chair is
// not yet ready, or the notice would go out again.
void CServerTable::SendReadyMark(int32_t chair) {
    Seat& seat = m_seats[size_t(chair)];
    seat.ready = true;
    m_rules->SetChairReady(chair);
    SendAll(SRV_NTF_PLAYER_STARTED,
            WordsBody({seat.userId, m_options.roomId, m_tableNo, chair, 0, 0, 0, 0}));
}

// Takes a user off the table. Someone without a chair is removed as a watcher, a bot id is
// ignored, and during a game the chair is only handed to the server through Drop. Drop calls back
// here when no game runs; the two cannot loop, as each passes the call on in the opposite case.
void CServerTable::Leave(int32_t userId) {
    const int32_t chair = ChairOf(userId);
    if (chair < 0) {
        RemoveWatcher(userId);
        return;
    }
    Seat& seat = m_seats[size_t(chair)];
    if (seat.bot) return;
    if (IsPlaying()) {
        // The game goes on with the chair played for; he is taken off at its end.
        Drop(userId);
        return;
    }
    Log("leave chair " + std::to_string(chair) + " user " + std::to_string(userId));
    m_rules->RemovePlayer(uint32_t(userId), 1);
    // The seat is emptied before the notice, so SendAll no longer finds the leaver among the
    // seated.
    seat = Seat{};
    SendAll(SRV_NTF_PLAYER_LEAVE, WordsBody({userId, chair, 0, 0, 0, 0, 0, m_tableNo, 0}));
    // With the last person gone the bots leave the rules and the whole table is reset without
    // notices, watchers included. Otherwise SeatBots fills the free chair.
    if (!HasPeople()) {
        for (Seat& s : m_seats) {
            if (s.bot) m_rules->RemovePlayer(uint32_t(s.userId), 1);
            s = Seat{};
        }
        m_watchers.clear();
        m_admitted.clear();
        return;
    }
    SeatBots();
}

// For a lost connection. During a game the chair stays taken and the server plays it; with no game
// running the user simply leaves. A second call for someone already away does nothing, so the
// others get one offline notice.
void CServerTable::Drop(int32_t userId) {
    const int32_t chair = ChairOf(userId);
    if (chair < 0 || IsBot(chair)) return;
    Seat& seat = m_seats[size_t(chair)];
    if (seat.away) return;
    if (!IsPlaying()) {
        Leave(userId);
        return;
    }
    Log("drop chair " + std::to_string(chair) + " user " + std::to_string(userId));
    SendAll(SRV_NTF_PLAYER_OFFLINE, WordsBody({userId, m_options.roomId, m_tableNo, chair}),
            userId);
    seat.away = true;
    // His client can no longer report the end of the deal, so the table must not wait for it until
    // the deadline.
    seat.dealt = true;
}

// Hands a person's chair to the server without an offline notice. Unlike Drop it keeps him seated
// when no game runs and marks him ready, so that the next Tick can start a game with him. Finish
// takes him off when that game ends.
void CServerTable::PlayFor(int32_t userId) {
    const int32_t chair = ChairOf(userId);
    if (chair < 0 || IsBot(chair)) return;
    Seat& seat = m_seats[size_t(chair)];
    if (!seat.away) Log("drop chair " + std::to_string(chair) + " user " + std::to_string(userId));
    seat.away = true;
    seat.dealt = true;
    if (!IsPlaying() && !seat.ready) SendReadyMark(chair);
}

// Gives a person his chair back during a game and fills the state his client needs to go on.
// *wasAway tells whether the server had been playing for him; both pointers must be valid. The
// others are not told here but by SendReturned.
bool CServerTable::Rejoin(int32_t userId, std::vector<uint8_t>* state, bool* wasAway) {
    const int32_t chair = ChairOf(userId);
    if (chair < 0 || IsBot(chair) || !IsPlaying()) return false;
    *wasAway = m_seats[size_t(chair)].away;
    // From here on messages reach him again and, unless auto-play is on, his turns get the full
    // clock.
    m_seats[size_t(chair)].away = false;
    GameStateFor(userId, state);
    Log("return chair " + std::to_string(chair) + " user " + std::to_string(userId));
    return true;
}

void CServerTable::SendReturned(int32_t userId) {
    const int32_t chair = ChairOf(userId);
    if (chair < 0) return;
    SendAll(SRV_NTF_GAME_DATA,
            GameMessage(m_options.roomId, userId, GD_PLAYER_RETURNED, WordsBody({chair})));
}

// A seated user gets the state as seen from his own chair, a watcher from the chair he watches,
// with the last argument telling the rules which of the two it is. Without a game, or for a
// stranger, it returns false and leaves *state as it was.
bool CServerTable::GameStateFor(int32_t userId, std::vector<uint8_t>* state) {
    const int32_t chair = ChairOf(userId);
    auto watched = m_watchers.find(userId);
    if (!IsPlaying() || (chair < 0 && watched == m_watchers.end())) return false;
    state->assign(GameStateRecord::kSize, 0);
    m_rules->FillGameState(state->data(), int32_t(state->size()),
                           chair >= 0 ? chair : watched->second, chair >= 0 ? 0 : 1);
    StampWelfareActId(*state, m_options.welfareActId);
    return true;
}

// A user watches one chair at a time, so a second call moves him to the new one. Seated users are
// ignored. state may be null, and is left as it was when no game runs.
void CServerTable::AddWatcher(int32_t userId, int32_t chair, std::vector<uint8_t>* state) {
    if (chair < 0 || size_t(chair) >= m_seats.size() || ChairOf(userId) >= 0) return;
    m_watchers[userId] = chair;
    // Leave to see a hand was given by the player of the chair watched before, so it must not
    // carry over to the new chair.
    m_admitted.erase(userId);
    Send(userId, SRV_NTF_TABLE_INFO, TableInfo());
    if (state) GameStateFor(userId, state);
}

void CServerTable::RemoveWatcher(int32_t userId) {
    m_watchers.erase(userId);
    m_admitted.erase(userId);
}

// Passes a message on to the table if the sender sits at it or watches it; anyone else is ignored.
// With echo the sender gets it back too.
void CServerTable::Relay(int32_t fromUser, int32_t code, const std::vector<uint8_t>& body,
                         bool echo) {
    if (ChairOf(fromUser) < 0 && !m_watchers.count(fromUser)) return;
    SendAll(code, body, echo ? 0 : fromUser);
}

// A person presses start. The minimum matters only in a silver room, where baseSilver is above 0.
// Tick runs at once, so the game begins with the last chair to become ready instead of at the next
// timer call.
void CServerTable::OnReady(int32_t userId) {
    const int32_t chair = ChairOf(userId);
    if (chair < 0 || IsBot(chair) || IsPlaying()) return;
    // Short of the room's minimum he is not marked ready at all (nobody sees him ready).
    if (m_options.baseSilver > 0 && m_seats[size_t(chair)].brief.silver < m_options.minSilver) {
        TellSilverShort(chair);
        return;
    }
    if (!m_seats[size_t(chair)].ready) SendReadyMark(chair);
    Tick();
}

// Takes back the ready mark in the seat and in the rules, then tells only this player. If the mark
// stayed in the seat, each Tick would try the start again and be refused again.
void CServerTable::TellSilverShort(int32_t chair) {
    Seat& seat = m_seats[size_t(chair)];
    seat.ready = false;
    m_rules->m_chairState[chair] &= ~CHAIR_STATE_READY;
    Log("silver short chair " + std::to_string(chair) + " user " + std::to_string(seat.userId) +
        " silver " + std::to_string(seat.brief.silver));
    Send(seat.userId, SRV_NTF_SILVER_SHORT,
         WordsBody({seat.userId, m_options.roomId, m_tableNo, m_options.minSilver}));
}

// Deals a game if every chair is taken and ready, and moves the phase to Dealing. On any refusal
// the phase stays Waiting, which is how Tick sees that nothing started.
void CServerTable::TryStart() {
    if (IsPlaying()) return;
    for (const Seat& s : m_seats)
        if (s.userId == 0 || !s.ready) return;
    // The table's seed goes into the deal's, so that a seeded table on a fixed clock deals the
    // same games again.
    for (int32_t c = 0; c < 3; ++c)
        if (CTablePlayer* p = m_rules->m_players[c]) p->m_seedWord1 = int32_t(NextRandom() >> 1);
    // In a silver room every chair plays for silver: its seat's silver is what it stakes.
    // The bots are the house's: one left below the room's minimum gets its opening silver back.
    const bool silver = m_options.baseSilver > 0;
    for (int32_t c = 0; c < 3; ++c) {
        Seat& seat = m_seats[size_t(c)];
        if (seat.bot && seat.brief.silver < m_options.minSilver) seat.brief.silver = kBotSilver;
        if (CTablePlayer* p = m_rules->m_players[c]) {
            // The stake is copied from the seat for each game, as settlements and transfers change
            // the seat's silver in between.
            p->m_deposit = m_seats[size_t(c)].brief.silver;
            if (silver) m_rules->m_userFlags[c] |= 0x4;
        }
    }
    int32_t failChair = -1;
    int32_t started;
    {
        // Held for this call alone: logging and sending come after it, so a slow sink does not
        // keep other tables from dealing.
        std::lock_guard<std::mutex> hold(g_dealLock);
        started = m_rules->StartGame(failChair, m_options.baseSilver, m_options.minSilver, 0, 0, 0,
                                     0, 0, 0, 0, 0, 10, -1000000, 1000000, 100000, 100000, 0, 0, 0);
    }
    if (started != 1) {
        Log("start refused " + std::to_string(started) + " chair " + std::to_string(failChair));
        // A person short of the room's minimum (his silver moved after he was ready) is told,
        // so the table does not try again until he starts once more.
        if (started == ERR_START_SILVER_LOW && failChair >= 0 && failChair < 3 && !IsBot(failChair))
            TellSilverShort(failChair);
        return;
    }
    // Stored in the rules' seat states, where Tick, Play and Pass read the turn time; with 0 the
    // rules' own time stands.
    if (m_options.turnSeconds > 0)
        for (int32_t c = 0; c < 3; ++c)
            if (SeatStateRecord* seat = m_rules->GetSeatState(c))
                seat->operateTime = m_options.turnSeconds;
    m_phase = Phase::Dealing;
    // Starts the deadline for the deal; the same field later serves as the turn clock.
    m_phaseTick = plat::GetTickCount();
    std::string line = "deal banker " + std::to_string(m_rules->m_bankerChair);
    for (int32_t c = 0; c < 3; ++c) {
        Seat& seat = m_seats[size_t(c)];
        // Nobody has to wait for a bot or an absent player to show the deal. The others are set
        // back to false and count once their client reports it.
        seat.dealt = seat.bot || seat.away;
        int32_t hand[QSJP_HAND_SIZE];
        const int32_t n = m_rules->GetChairCards(c, hand);
        line += " | " + std::to_string(c) + ":";
        for (int32_t i = 0; i < n; ++i) line += (i ? "," : "") + std::to_string(hand[i]);
        if (seat.bot) continue;
        // A record of its own for each chair, because the rules fill it from that chair's view. It
        // goes to the seated player alone, not to the watchers.
        std::vector<uint8_t> start(GameStartRecord::kSize, 0);
        m_rules->FillGameStart(start.data(), int32_t(start.size()), c, 0);
        StampWelfareActId(start, m_options.welfareActId);
        Send(seat.userId, SRV_NTF_ROUND_INFO, start);
    }
    Log(line);
}

// Ends the deal and opens the first turn. The rules go first, since the log and the turn clock ask
// them whose turn it is.
void CServerTable::BeginPlay() {
    m_rules->BeginPlay();
    m_phase = Phase::Playing;
    Log("begin chair " + std::to_string(m_rules->GetCurrentChair()));
    SendAll(SRV_NTF_PLAY_BEGIN, {});
    StartTurnClock();
}

// To be called after the rules have moved the turn on, or the clock would be noted for the chair
// that has just moved.
void CServerTable::StartTurnClock() {
    m_turnChair = m_rules->GetCurrentChair();
    m_phaseTick = plat::GetTickCount();
}

// A linear congruential step modulo 2^32. Bots' looks and the players' seed words draw from the
// same sequence, so an extra call anywhere changes all later deals of a seeded table. The lowest
// bit merely alternates, which is why callers shift low bits away.
uint32_t CServerTable::NextRandom() {
    m_random = m_random * 1103515245u + 12345u;
    return m_random;
}

// Drives the table: each pass starts a game, ends the deal or makes one due move, until something
// has to be waited for. It is called from the ready and game data handlers as well as from
// outside, so it may run at any moment and decides by the clock alone.
void CServerTable::Tick() {
    const int32_t games = m_gamesFinished;
    // At most one game ends per tick.
    for (int moves = 0; moves < kMaxMovesPerTick && games == m_gamesFinished; ++moves) {
        // Worked out anew in each pass, since a move restarts the clock. The unsigned difference
        // stays right when the tick counter wraps: from 0xfffffff0 to 0x10 is 32 ms.
        const uint32_t elapsed = plat::GetTickCount() - m_phaseTick;
        if (m_phase == Phase::Waiting) {
            bool all = true;
            for (const Seat& s : m_seats) all = all && s.userId != 0 && s.ready;
            if (!all) return;
            TryStart();
            // The start was refused; trying again in the same call would bring the same answer.
            if (m_phase == Phase::Waiting) return;
            continue;
        }
        if (m_phase == Phase::Dealing) {
            bool all = true;
            for (const Seat& s : m_seats) all = all && s.dealt;
            // A client that does not report the end of its deal holds the table up no longer than
            // the deadline.
            if (!all && elapsed < m_options.dealDeadlineMs) return;
            BeginPlay();
            continue;
        }
        const int32_t chair = m_rules->GetCurrentChair();
        if (chair < 0 || chair >= 3) return;
        const SeatStateRecord* seat = m_rules->GetSeatState(chair);
        const uint32_t clockMs = uint32_t(seat ? seat->operateTime : DEFAULT_OPERATE_TIME) * 1000u;
        // A chair the server plays moves after thinkMs. A person has his turn time and the grace
        // on top, which leaves room for a move still on its way: 30 seconds and a grace of 2000 ms
        // make 32000 ms.
        const bool due = PlayedByServer(chair) ? elapsed >= m_options.thinkMs
                                               : elapsed >= clockMs + m_options.graceMs;
        if (!due) return;
        AutoMove(chair);
    }
}

// Makes one move for a chair: the hint if there is one, otherwise a pass. If the rules refuse
// both, the game ends without a winner, because the same chair would be due again with the same
// outcome.
void CServerTable::AutoMove(int32_t chair) {
    const bool free = m_rules->GetPlayState().lastPlayChair == -1;
    const PlayRecord hint = QsjpHintForChair(*m_rules, chair, m_leadKind);
    // Only leads step the kind on, so that the server's successive leads go through all kinds of
    // hint in turn; following a play leaves it alone.
    if (free) m_leadKind = (m_leadKind + 1) % QSJP_HINT_KINDS;
    if (hint.type == 0) {
        if (Pass(chair, {}) != SRV_ERR_SUCCESS) {
            // Nothing to play and no pass allowed: the rules refused both, so the game cannot go
            // on; it is ended as it stands rather than left hanging.
            Log("stuck chair " + std::to_string(chair));
            Finish(-1);
        }
        return;
    }
    PlayCardsRecord record;
    // The play is all that needs filling in; Play sets the user, chair, room and table itself.
    record.play = hint;
    if (Play(chair, record) != SRV_ERR_SUCCESS) {
        Log("hint refused chair " + std::to_string(chair));
        if (Pass(chair, {}) != SRV_ERR_SUCCESS) Finish(-1);
    }
}

// Entry for a person's request. A bot's id is refused, so no client can move for a bot, and so is
// a body the record reader rejects.
int32_t CServerTable::OnPlay(int32_t userId, const std::vector<uint8_t>& body) {
    const int32_t chair = ChairOf(userId);
    if (chair < 0 || IsBot(chair)) return kRefused;
    PlayCardsRecord record;
    if (!ReadPlayCardsRecord(
            std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), record))
        return kRefused;
    return Play(chair, record);
}

// Shared by people's requests and AutoMove. It checks the play, lets the rules apply it, moves the
// turn on, and then tells everyone. Each refusal comes before the turn moves and before anything
// is sent, so a refused play leaves the turn and its clock as they were.
int32_t CServerTable::Play(int32_t chair, PlayCardsRecord record) {
    if (m_phase != Phase::Playing) return kRefused;
    Seat& seat = m_seats[size_t(chair)];
    // The seat is the sender's, whatever the body says.
    record.userId = seat.userId;
    record.chair = chair;
    record.roomId = m_options.roomId;
    record.tableNo = m_tableNo;
    if (!IsWellFormedPlay(record.play)) return kRefused;
    if (!m_rules->OnPlayCardsFrom(uint32_t(seat.userId), record)) return kRefused;
    // The sent head must be the analysis' own, beat mask included.
    const PlayRecord* accepted = m_rules->GetAcceptedPlay();
    if (!accepted || accepted->beatMask != record.play.beatMask) return kRefused;
    if (m_rules->ApplyPlay(record) != 0) return kRefused;
    // What the table took: the analysed play, never the sent head.
    PlayCardsRecord sent = record;
    sent.play = m_rules->GetPlayState().lastPlay;
    int32_t out[8] = {};
    const bool over = m_rules->NextTurnAfterPlay(out) == 1;
    const int32_t next = m_rules->GetCurrentChair();
    const SeatStateRecord* nextSeat = m_rules->GetSeatState(next);
    // The spare words are the sender's bytes and would otherwise be passed on to everybody.
    sent.spare16 = 0;
    sent.nextChair = over ? -1 : next;
    std::fill(std::begin(sent.spare24), std::end(sent.spare24), 0);
    // Seconds the next chair has for its turn; 0 when the game is over, as next chair -1 is then
    // sent.
    sent.spare24[1] = over ? 0 : (nextSeat ? nextSeat->operateTime : DEFAULT_OPERATE_TIME);
    std::string bytes;
    WritePlayCardsRequest(sent, bytes);
    Log("play chair " + std::to_string(chair) + " type " + std::to_string(sent.play.type) +
        " cards " + CardList(sent.play));
    // The sender gets this too. It goes out before Finish, so clients see the last cards before
    // the result.
    SendAll(SRV_NTF_CARDS_THROWN, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    if (sent.play.type == CT_BOMB || sent.play.type == CT_THREE_ACES) {
        WordBody<10> bomb;
        bomb.words[0] = seat.userId;
        bomb.words[1] = m_options.roomId;
        bomb.words[2] = m_tableNo;
        bomb.words[3] = chair;
        SendAll(SRV_NTF_BOMB, plat::RecordBytes(bomb));
    }
    if (over) {
        Finish(chair);
    } else {
        StartTurnClock();
    }
    return SRV_ERR_SUCCESS;
}

// The body goes along because Pass sends some of its words on; the chair and the user come from
// the table.
int32_t CServerTable::OnPass(int32_t userId, const std::vector<uint8_t>& body) {
    const int32_t chair = ChairOf(userId);
    if (chair < 0 || IsBot(chair)) return kRefused;
    return Pass(chair, body);
}

// The server passes for a chair with an empty body. The rules decide whether a pass is allowed,
// which is how a chair that has to lead gets refused.
int32_t CServerTable::Pass(int32_t chair, const std::vector<uint8_t>& body) {
    if (m_phase != Phase::Playing) return kRefused;
    const Seat& seat = m_seats[size_t(chair)];
    PassRequest request;
    request.words[0] = seat.userId;
    request.words[2] = chair;
    if (!m_rules->CanPassFrom(uint32_t(seat.userId), request)) return kRefused;
    int32_t out[8] = {};
    const bool over = m_rules->NextTurnAfterPass(out) == 1;
    WordBody<14> pass;
    plat::ByteCursor in(body.data(), body.size());
    // Words 0 to 6 and word 8 are overwritten below, so only word 7 and words 9 to 13 of the
    // sender's body reach the others.
    for (size_t i = 0; i < 14; ++i) in.ReadI32At(4 * i, pass.words[i]);
    pass.words[0] = seat.userId;
    pass.words[1] = m_options.roomId;
    pass.words[2] = chair;
    pass.words[3] = m_tableNo;
    // out[4] is the chair to move next, and a nonzero out[5] means the round is over.
    pass.words[4] = out[4];
    pass.words[5] = out[5];
    pass.words[6] = out[6];
    const SeatStateRecord* nextSeat = m_rules->GetSeatState(out[4]);
    pass.words[8] = nextSeat ? nextSeat->operateTime : DEFAULT_OPERATE_TIME;
    Log("pass chair " + std::to_string(chair) + " next " + std::to_string(out[4]) +
        (out[5] ? " round over" : ""));
    SendAll(SRV_NTF_PLAYER_PASS, plat::RecordBytes(pass));
    // A game that ends on a pass has no winner, hence the -1.
    if (over) {
        Finish(-1);
    } else {
        StartTurnClock();
    }
    return SRV_ERR_SUCCESS;
}

// Settles the game, sends the result and makes the table ready for the next one. winner is the
// chair that went out, or -1 for a game broken off, for which the end reason has to be set before
// FinishGame.
void CServerTable::Finish(int32_t winner) {
    QsjpGameResultRecord result{};
    if (winner < 0) m_rules->SetEndReasonAbort(0);
    m_rules->FinishGame(result, 0, winner, 0, LevelTitles());
    // Tick compares this count with the one it started from and stops, so its caller gets control
    // back after each game.
    ++m_gamesFinished;
    std::string line = "result winner " + std::to_string(winner);
    for (int32_t c = 0; c < 3; ++c)
        line += " " + std::to_string(c) + ":" + std::to_string(result.scoreDelta[c]);
    line += " silver";
    for (int32_t c = 0; c < 3; ++c)
        line += " " + std::to_string(c) + ":" +
                std::to_string(int64_t(result.depositDelta[c]) + result.fee[c]);
    line += " left";
    for (int32_t c = 0; c < 3; ++c) {
        line += " " + std::to_string(c) + ":";
        // Keeps the count inside the array of card ids.
        const int32_t n = std::clamp(result.game.cardsLeftCount[c], 0, GAME_HAND_SIZE);
        for (int32_t i = 0; i < n; ++i)
            line += (i ? "," : "") + std::to_string(result.game.cardsLeftIds[c][i]);
    }
    Log(line);
    SendAll(SRV_NTF_GAME_RESULT, plat::RecordBytes(result));
    if (m_options.keepLog) m_results.push_back(result);
    m_lastResult = result;
    m_lastResultUsers.clear();
    // The ids are kept in chair order before anyone is taken off below, so the stored result can
    // still be matched to the people who played.
    for (const Seat& s : m_seats) m_lastResultUsers.push_back(s.userId);
    // The seats keep the silver the settlement left them for the next game (a transfer made
    // during the game stays counted).
    for (int32_t c = 0; c < 3; ++c) {
        int32_t& silver = m_seats[size_t(c)].brief.silver;
        // Silver stops at 0: 300 with a change of -500 leaves 0, not -200.
        silver = std::max(0, settlement::AddClamped(silver, result.depositDelta[c]));
    }
    m_rules->PrepareNextGame(0, 0);
    // Must come before the Leave calls below: while a game counts as running, Leave would pass
    // them to Drop and the chairs would stay taken.
    m_phase = Phase::Waiting;
    m_turnChair = -1;
    // The ids are collected first, because Leave empties and refills seats and would disturb a
    // loop over them.
    std::vector<int32_t> gone;
    for (Seat& s : m_seats) {
        s.ready = false;
        s.dealt = false;
        s.autoPlay = false;
        if (s.away) gone.push_back(s.userId);
    }
    for (int32_t user : gone) {
        // ChairOf finds the user each time: Leave resets the whole table only when no person is
        // left, and those still in gone are seated persons.
        m_seats[size_t(ChairOf(user))].away = false;
        Leave(user);
    }
    // Once the wanted number of games is reached, the bots that played stay unready, so the table
    // does not start again by itself.
    if (m_options.gamesToPlay > 0 && m_gamesFinished >= m_options.gamesToPlay) return;
    for (size_t c = 0; c < m_seats.size(); ++c)
        if (m_seats[c].bot && !m_seats[c].ready) SendReadyMark(int32_t(c));
}

// Changes a person's silver from outside, for instance by a transfer, and stops at 0. A game under
// way keeps the stake it started with; the change counts in the seat, to which Finish adds the
// result. after may be null, and a bot or a stranger gives false.
bool CServerTable::MoveSilver(int32_t userId, int32_t delta, int32_t* after) {
    const int32_t chair = ChairOf(userId);
    if (chair < 0 || IsBot(chair)) return false;
    int32_t& silver = m_seats[size_t(chair)].brief.silver;
    silver = std::max(0, settlement::AddClamped(silver, delta));
    if (after) *after = silver;
    return true;
}

// False for bots and for users without a chair, with *silver left as it was.
bool CServerTable::SilverOf(int32_t userId, int32_t* silver) const {
    const int32_t chair = ChairOf(userId);
    if (chair < 0 || IsBot(chair)) return false;
    *silver = m_seats[size_t(chair)].brief.silver;
    return true;
}

// Messages a seated person's client sends about the game. Codes not listed are ignored.
void CServerTable::OnGameData(int32_t userId, int32_t code, const std::vector<uint8_t>& payload) {
    (void)payload;
    const int32_t chair = ChairOf(userId);
    if (chair < 0 || IsBot(chair)) return;
    Seat& seat = m_seats[size_t(chair)];
    switch (code) {
        case GD_DEAL_FINISHED:
            seat.dealt = true;
            Tick();
            break;
        case GD_TURN_TIMEOUT:
            // The client's word that time is up only prompts a look at the server's own clock, so
            // a report that comes early moves nothing.
            Tick();
            break;
        case GD_AUTO_PLAY_ON:
        case GD_AUTO_PLAY_OFF:
            // The chair is the sender's own, whatever the payload names.
            seat.autoPlay = code == GD_AUTO_PLAY_ON;
            Log(std::string("auto-play ") + (seat.autoPlay ? "on" : "off") + " chair " +
                std::to_string(chair));
            SendAll(SRV_NTF_GAME_DATA,
                    GameMessage(m_options.roomId, userId, code, WordsBody({chair})));
            // The shorter waiting time counts from the start of the turn: with thinkMs at 1000 and
            // 5 seconds gone, the move is made at once.
            Tick();
            break;
        default:
            break;
    }
}

// A watcher asks the player of the chair he watches to show his hand. Requests from anyone else
// are dropped, as are those for an empty chair or a bot, which could not answer.
void CServerTable::OnAskLookCard(int32_t userId, const std::vector<uint8_t>& body) {
    auto it = m_watchers.find(userId);
    if (it == m_watchers.end()) return;
    const Seat& seat = m_seats[size_t(it->second)];
    if (seat.userId == 0 || seat.bot) return;
    std::vector<uint8_t> ask = body;
    // A short body is filled up with zeros to 32 bytes, so the two writes below stay inside it.
    // They replace whatever user and chair the sender named.
    ask.resize(std::max<size_t>(ask.size(), 32), 0);
    plat::SetLeI32(ask.data(), userId);
    plat::SetLeI32(ask.data() + 12, it->second);
    Send(seat.userId, SRV_NTF_LOOK_CARD_ASKED, ask);
}

// The player's answer to a watcher: it is passed on, remembered, and during a game a yes is
// followed by the hand.
int32_t CServerTable::OnSetLookCard(int32_t userId, const std::vector<uint8_t>& body) {
    const int32_t chair = ChairOf(userId);
    if (chair < 0 || IsBot(chair)) return SRV_ERR_BAD_PARAM;
    int32_t watcher = 0, allow = 0;
    plat::ByteCursor in(body.data(), body.size());
    // The watcher is at 16 and the answer at 20. Reading both means the body has at least 24
    // bytes, which covers the writes at 0 and 12.
    if (!in.ReadI32At(16, watcher) || !in.ReadI32At(20, allow)) return SRV_ERR_BAD_PARAM;
    // Only the chair's own player admits, and only a user who watches that chair.
    auto it = m_watchers.find(watcher);
    if (it == m_watchers.end() || it->second != chair) return SRV_ERR_BAD_PARAM;
    std::vector<uint8_t> answer = body;
    plat::SetLeI32(answer.data(), userId);
    plat::SetLeI32(answer.data() + 12, chair);
    Send(watcher, SRV_NTF_LOOK_CARD_ANSWER, answer);
    m_admitted[watcher] = allow != 0;
    if (allow == 0 || !IsPlaying()) return SRV_ERR_SUCCESS;
    int32_t hand[QSJP_HAND_SIZE];
    const int32_t n = m_rules->GetChairCards(chair, hand);
    // Three words, then one per card, so a full hand of 16 makes 12 + 64 = 76 bytes. It goes to
    // the admitted watcher alone.
    std::vector<uint8_t> show = WordsBody({0, chair, n});
    for (int32_t i = 0; i < n; ++i) plat::AppendLe32(show, uint32_t(hand[i]));
    Send(watcher, SRV_NTF_SHOW_HAND, show);
    return SRV_ERR_SUCCESS;
}

// A seated user or a watcher calls someone at the table. The body is passed to all others with the
// caller at 0 and the called user's chair at 20; the called user's id stays at 16, so each client
// can tell whether it is meant.
int32_t CServerTable::OnCallPlayer(int32_t userId, const std::vector<uint8_t>& body) {
    if (ChairOf(userId) < 0 && !m_watchers.count(userId)) return SRV_ERR_BAD_PARAM;
    int32_t called = 0;
    plat::ByteCursor in(body.data(), body.size());
    // The read needs 20 bytes, but the chair is written at 20 further down, so 24 are required.
    if (!in.ReadI32At(16, called) || body.size() < 24) return SRV_ERR_BAD_PARAM;
    int32_t chair = ChairOf(called);
    if (chair < 0) {
        auto it = m_watchers.find(called);
        if (it == m_watchers.end()) return SRV_ERR_BAD_PARAM;
        // A watcher has no chair of his own; the one he watches stands for it.
        chair = it->second;
    }
    std::vector<uint8_t> call = body;
    plat::SetLeI32(call.data(), userId);
    plat::SetLeI32(call.data() + 20, chair);
    SendAll(SRV_NTF_CALL_PLAYER, call, userId);
    return SRV_ERR_SUCCESS;
}
