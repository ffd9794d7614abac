// The match room of the stand-in server: sign-ups, the countdown, the rounds and the prizes.
#include "tools/server/server_match.h"

#include <algorithm>
#include <cstdio>

#include "platform/record_io.h"

namespace {

// Runs one match through the phases in m_phase: Tick moves them on by the clock, while
// TableFinished ends a round once its last table reports. SignUp and Withdraw change m_signUps
// only while the phase is Open. Begin then copies it into m_entrants, which keeps its size from
// there on, so the Entrant pointers RoundStanding hands out stay valid. Scores flow from
// TableFinished into the entrants, EndRound turns them into places and prizes, and Arrange seats
// those left. Wallets live apart from the entrants, keyed by user id.
void Put(std::vector<uint8_t>& body, size_t at, int32_t value) {
    if (at + 4 <= body.size()) plat::SetLeI32(body.data() + at, value);
}

// Copies at most room - 1 bytes, so in a zero-filled body the text stays terminated: 40 bytes put
// into a room of 32 leave 31 and a zero. The room must be at least 1, since room - 1 is unsigned.
// Text that would reach the body's end is dropped whole.
void PutText(std::vector<uint8_t>& body, size_t at, size_t room, const std::string& text) {
    const size_t n = std::min(text.size(), room - 1);
    if (at + n < body.size())
        std::copy(text.begin(), text.begin() + long(n), body.begin() + long(at));
}

// snprintf cuts the result at 127 bytes. The format must take one int and nothing else.
std::string Format(const char* format, int32_t value) {
    char out[128];
    std::snprintf(out, sizeof out, format, int(value));
    return out;
}

constexpr size_t kLoginPlayerPart = 260;  // the login answer sends this much of the table player
constexpr size_t kRankHeadSize = 24, kRankEntrySize = 64;
constexpr int32_t kStatusOut = -1;  // an entrant out of the match: his rank is shown alone

}  // namespace

CServerMatch::CServerMatch(MatchSettings settings, Sink sink)
    : m_settings(std::move(settings)), m_sink(std::move(sink)) {}

void CServerMatch::Log(const std::string& line) {
    if (m_settings.log) m_settings.log(line);
}

// Creates the wallet with the opening sums on first use. That also puts the user among those
// TellSignUpCount writes to, so SilverOf, TokensOf and Login look a wallet up without creating it.
// The reference stays valid while others are added, since std::map does not move its nodes.
CServerMatch::Wallet& CServerMatch::WalletOf(int32_t userId) {
    auto it = m_wallets.find(userId);
    if (it == m_wallets.end())
        it = m_wallets.emplace(userId, Wallet{m_settings.openingSilver, m_settings.openingTokens})
                 .first;
    return it->second;
}

int32_t CServerMatch::SilverOf(int32_t userId) const {
    auto it = m_wallets.find(userId);
    return it == m_wallets.end() ? m_settings.openingSilver : it->second.silver;
}

int32_t CServerMatch::TokensOf(int32_t userId) const {
    auto it = m_wallets.find(userId);
    return it == m_wallets.end() ? m_settings.openingTokens : it->second.tokens;
}

// Bot ids count up from kFirstBotId, so 910000002 is shown as Entrant3.
std::string CServerMatch::NameOf(int32_t userId) const {
    if (IsBot(userId)) return Format("Entrant%d", userId - kFirstBotId + 1);
    auto it = m_settings.names.find(userId);
    return it != m_settings.names.end() ? it->second : Format("玩家%d", userId);
}

// Counts people while sign-up is open and entrants, bots included, from Begin on. With 2 people in
// a match of 9 it goes from 2 to 9, and it does not drop as entrants go out.
int32_t CServerMatch::SignedUpCount() const {
    return m_phase == Phase::Open ? int32_t(m_signUps.size()) : int32_t(m_entrants.size());
}

CServerMatch::Entrant* CServerMatch::Find(int32_t userId) {
    for (Entrant& e : m_entrants)
        if (e.userId == userId) return &e;
    return nullptr;
}

// Bots are filtered out here, so callers can loop over all entrants or chairs without a check of
// their own.
void CServerMatch::Send(int32_t userId, int32_t code, std::vector<uint8_t> body) {
    if (!IsBot(userId) && m_sink) m_sink(userId, code, std::move(body));
}

// Word 0 holds the user id and the text has room for 127 bytes at the given offset, which depends
// on the code: 16 for the refusals, 24 for the advance text.
void CServerMatch::SendText(int32_t userId, int32_t code, size_t at, const std::string& text) {
    std::vector<uint8_t> body(at + 128, 0);
    Put(body, 0, userId);
    PutText(body, at, 128, text);
    Send(userId, code, std::move(body));
}

std::vector<uint8_t> CServerMatch::ValuesBody(uint32_t now) const {
    std::vector<uint8_t> v(kSrvMatchValuesSize, 0);
    int32_t seconds = 0;
    // The signed difference keeps the countdown right when the millisecond clock wraps, and the
    // 999 rounds up: 1 ms left shows 1, 1001 ms show 2. Once the time is past but Tick has not yet
    // begun the match, max holds the value at 0.
    if (m_phase == Phase::Open && m_counting)
        seconds = int32_t(std::max<int64_t>(0, (int64_t(int32_t(m_startAt - now)) + 999) / 1000));
    else if (m_phase != Phase::Open)
        seconds = -int32_t((now - m_startAt) / 1000);  // how long the match has run
    Put(v, 0, seconds);
    Put(v, 4, m_settings.fee);
    Put(v, 8, m_settings.feeKind);
    Put(v, 12, m_settings.pointsNeeded);
    Put(v, 16, m_phase == Phase::Open ? 0 : m_round);
    Put(v, 36, SignedUpCount());
    return v;
}

// A null entrant stands for a person signed up before the begin: he gets character 1, the same one
// Begin will give him, with no place and no score.
std::vector<uint8_t> CServerMatch::PlayerBody(const Entrant* e, int32_t userId) const {
    TablePlayerRecord p{};
    p.userId = userId;
    p.characterId = e ? e->characterId : 1;
    plat::SetFieldText(p.name, NameOf(userId));
    p.word100 = 0;  // the grade points
    p.rankPlace = e ? e->place : 0;
    p.score = e ? e->score : 0;
    p.silver = SilverOf(userId);
    p.matchValue = SignedUpCount();
    return plat::RecordBytes(p);
}

PlayerBrief CServerMatch::BriefOf(const Entrant& e) const {
    PlayerBrief b{};
    b.userId = e.userId;
    b.characterId = e.characterId;
    b.gender = e.userId % 2;
    plat::SetFieldText(b.name, NameOf(e.userId));
    b.silver = SilverOf(e.userId);
    b.score = e.score;
    b.levelId = 0;
    return b;
}

// The result also fixes the form of the body. A waiting person gets 260 bytes of his player record
// followed by the 68 of ValuesBody, 328 in all. Before the begin the others get the values alone,
// and the remaining results leave the body empty.
int32_t CServerMatch::Login(int32_t userId, std::vector<uint8_t>* body, uint32_t now) {
    body->clear();
    const Wallet* w = m_wallets.count(userId) ? &m_wallets[userId] : nullptr;
    if (m_phase == Phase::Open) {
        if (w && w->signedUp) {
            *body = PlayerBody(nullptr, userId);
            body->resize(kLoginPlayerPart);
            const std::vector<uint8_t> values = ValuesBody(now);
            body->insert(body->end(), values.begin(), values.end());
            return SRV_ERR_MATCH_WAITING;
        }
        *body = ValuesBody(now);
        return w && w->withdrew ? SRV_ERR_SELF_CANCEL : SRV_ERR_NO_SIGN_UP;
    }
    const Entrant* e = Find(userId);
    // Tested before the entrant's own state, so after the end everyone gets the same answer,
    // entrant or not.
    if (m_phase == Phase::Finished) return SRV_ERR_MATCH_END;
    if (!e) return SRV_ERR_MATCH_STARTED;
    if (e->out) return SRV_ERR_MATCH_WASHOUT;
    *body = PlayerBody(e, userId);
    body->resize(kLoginPlayerPart);
    const std::vector<uint8_t> values = ValuesBody(now);
    body->insert(body->end(), values.begin(), values.end());
    return SRV_ERR_MATCH_WAITING;
}

// Goes to each user with a wallet, so those who withdrew or were refused hear the count too, while
// someone who has only logged in does not.
void CServerMatch::TellSignUpCount() {
    std::vector<uint8_t> body(16, 0);
    Put(body, 8, SignedUpCount());
    for (const auto& [user, wallet] : m_wallets) Send(user, SRV_NTF_SIGN_UP_COUNT, body);
}

// The checks run from phase to repeat to free places to purse, so a person already signed up gets
// his OK even when the list is full, and no fee is taken before all have passed. The limit on
// m_signUps also keeps Begin from making more entrants than the match's size.
void CServerMatch::SignUp(int32_t userId, uint32_t now) {
    Wallet& w = WalletOf(userId);
    if (m_phase != Phase::Open)
        return SendText(userId, SRV_NTF_SIGN_UP_FAILED, 16, "比赛已经开始，不能报名。");
    // A second sign-up (a click that crossed the first answer) costs nothing more.
    if (w.signedUp) return Send(userId, SRV_NTF_SIGN_UP_OK, std::vector<uint8_t>(56, 0));
    if (int32_t(m_signUps.size()) >= m_settings.entrants)
        return SendText(userId, SRV_NTF_SIGN_UP_FAILED, 16, "报名人数已满。");
    int32_t& purse = FeePurse(w);
    if (purse < m_settings.fee)
        return SendText(userId, SRV_NTF_SIGN_UP_FAILED, 16,
                        Format(m_settings.feeKind == 2 ? "您的通宝不足%d，不能报名。"
                                                       : "您的银两不足%d两，不能报名。",
                               m_settings.fee));
    purse -= m_settings.fee;
    w.signedUp = true;
    w.withdrew = false;
    m_signUps.push_back(userId);
    // Only the sign-up that starts the countdown sets its end; later ones do not move it. With
    // startSeconds 60 and now at 5000, m_startAt becomes 65000.
    if (!m_counting) {
        m_counting = true;
        m_startAt = now + m_settings.startSeconds * 1000u;
    }
    std::vector<uint8_t> ok(56, 0);
    Put(ok, 0, userId);
    Send(userId, SRV_NTF_SIGN_UP_OK, std::move(ok));
    TellSignUpCount();
}

void CServerMatch::Withdraw(int32_t userId, uint32_t /*now*/) {
    Wallet& w = WalletOf(userId);
    if (m_phase != Phase::Open || !w.signedUp)
        return SendText(userId, SRV_NTF_WITHDRAW_FAILED, 16,
                        m_phase != Phase::Open ? "比赛已经开始，不能退赛。" : "您还没有报名。");
    FeePurse(w) += m_settings.fee;  // the fee goes back whole
    w.signedUp = false;
    // Remembered so that the next login answers SRV_ERR_SELF_CANCEL instead of SRV_ERR_NO_SIGN_UP;
    // a new sign-up clears it.
    w.withdrew = true;
    m_signUps.erase(std::remove(m_signUps.begin(), m_signUps.end(), userId), m_signUps.end());
    // With nobody left the countdown waits for the next sign-up.
    if (m_signUps.empty()) m_counting = false;
    std::vector<uint8_t> ok(56, 0);
    Put(ok, 0, userId);
    Send(userId, SRV_NTF_WITHDRAW_OK, std::move(ok));
    TellSignUpCount();
}

// Entrants exist only from Begin on, so a ready sent during the sign-up is ignored.
void CServerMatch::Ready(int32_t userId) {
    auto it = m_wallets.find(userId);
    if (it != m_wallets.end() && Find(userId)) it->second.ready = true;
}

// People come first in sign-up order, then bots fill up to the set size. Each order number is
// unique, which lets RoundStanding settle any tie the same way every time.
void CServerMatch::Begin(uint32_t now) {
    int32_t order = 0;
    for (int32_t user : m_signUps) {
        Entrant e;
        e.userId = user;
        e.characterId = 1;
        e.order = order++;
        m_entrants.push_back(e);
    }
    for (int32_t bot = 0; int32_t(m_entrants.size()) < m_settings.entrants; ++bot) {
        Entrant e;
        e.userId = kFirstBotId + bot;
        // Bots take characters 2 to 9 in turn, the ninth bot starting again at 2, which leaves 1
        // to the people.
        e.characterId = 2 + bot % 8;
        e.order = order++;
        m_entrants.push_back(e);
    }
    m_phase = Phase::Begun;
    m_phaseAt = now;
    Log("begin with " + std::to_string(m_signUps.size()) + " people and " +
        std::to_string(m_entrants.size() - m_signUps.size()) + " bots");
    for (const Entrant& e : m_entrants) {
        std::vector<uint8_t> body(16, 0);
        Put(body, 0, e.userId);
        Send(e.userId, SRV_NTF_MATCH_BEGIN, std::move(body));
    }
    // Must follow the phase change, or SignedUpCount would still report the people alone.
    TellSignUpCount();
}

// Sorts pointers, so m_entrants itself keeps its order. Round scores 6, 6 and 2 with match scores
// 10, 14 and 30 rank second, first and third: the match score counts only between equal round
// scores.
std::vector<CServerMatch::Entrant*> CServerMatch::RoundStanding() {
    std::vector<Entrant*> in;
    for (Entrant& e : m_entrants)
        if (!e.out) in.push_back(&e);
    std::stable_sort(in.begin(), in.end(), [](const Entrant* a, const Entrant* b) {
        if (a->roundScore != b->roundScore) return a->roundScore > b->roundScore;
        if (a->score != b->score) return a->score > b->score;
        return a->order < b->order;
    });
    return in;
}

// Seats the players three by three as they are sorted, so after the first round the best three
// share a table. Their number must divide by 3, or the last one or two get no chair. RoundStanding
// has to run before the seating loop, because the loop clears the round scores it sorts by.
void CServerMatch::Arrange(Work* work, uint32_t now) {
    ++m_round;
    // The first round seats in sign-up order, the later ones by the standing.
    std::vector<Entrant*> players = RoundStanding();
    if (m_round == 1)
        std::sort(players.begin(), players.end(),
                  [](const Entrant* a, const Entrant* b) { return a->order < b->order; });
    m_tables.clear();
    // There is one round more than the advance list has entries. With 9 entrants and advance {3},
    // round 1 has three tables and sends 3 on, and round 2 is the last with one table. The list
    // has no entry for the last round, so this is tested before indexing.
    const bool last = size_t(m_round) > m_settings.advance.size();
    const int32_t advancing = last ? 0 : m_settings.advance[size_t(m_round - 1)];
    for (size_t first = 0; first + 3 <= players.size(); first += 3) {
        Seating seating;
        seating.table = m_settings.firstTable + int32_t(first / 3);
        RoundTable table{seating.table, {}, false};
        TableStateHead head{};
        head.roomId = m_settings.roomId;
        head.tableNo = seating.table;
        head.playerCount = 3;
        head.matchWords[0] = m_round;  // the elimination round
        std::vector<uint8_t> state = plat::RecordBytes(head);
        for (size_t c = 0; c < 3; ++c) {
            Entrant& e = *players[first + c];
            e.roundScore = 0;
            seating.chairs.push_back(BriefOf(e));
            seating.bot.push_back(IsBot(e.userId));
            table.users.push_back(e.userId);
            const std::vector<uint8_t> p = PlayerBody(&e, e.userId);
            state.insert(state.end(), p.begin(), p.end());
        }
        // A second loop, because the state is complete only once all three player records are in
        // it.
        for (int32_t user : table.users) {
            Send(user, SRV_NTF_TABLE_STATE, state);
            if (!last) {
                // Word 2: how many of the round go on.
                std::vector<uint8_t> out(16, 0);
                Put(out, 0, user);
                Put(out, 8, advancing);
                Send(user, SRV_NTF_OUT_COUNT_FULL, std::move(out));
            }
        }
        m_tables.push_back(std::move(table));
        work->seat.push_back(std::move(seating));
    }
    m_phase = Phase::Arranged;
    m_phaseAt = now;
    Log("round " + std::to_string(m_round) + " on " + std::to_string(m_tables.size()) + " tables");
}

// Takes at most one phase step per call. The caller must carry out the Work it gets: the swap
// empties m_release, so each release is handed out once. The unsigned difference in since stays
// right when the clock wraps.
CServerMatch::Work CServerMatch::Tick(uint32_t now) {
    Work work;
    work.release.swap(m_release);
    const uint32_t since = now - m_phaseAt;
    switch (m_phase) {
        case Phase::Open:
            if (m_counting && int32_t(now - m_startAt) >= 0) Begin(now);
            break;
        case Phase::Begun: {
            bool all = true;
            // Only people are waited for. One who never reports ready holds the match up no longer
            // than readyWaitMs.
            for (const Entrant& e : m_entrants)
                if (!IsBot(e.userId)) all = all && WalletOf(e.userId).ready;
            if (all || since >= m_settings.readyWaitMs) Arrange(&work, now);
            break;
        }
        // TableFinished drops results until this step sets Playing, so no game may end before the
        // ready entries have been handed out.
        case Phase::Arranged:
            if (since < m_settings.arrangeMs) break;
            for (const RoundTable& t : m_tables)
                for (int32_t user : t.users)
                    if (!IsBot(user)) work.ready.push_back({t.number, user});
            m_phase = Phase::Playing;
            break;
        case Phase::Pause:
            if (since >= m_settings.roundPauseMs) Arrange(&work, now);
            break;
        // Nothing is timed here: Playing ends through TableFinished, and Finished is final.
        case Phase::Playing:
        case Phase::Finished:
            break;
    }
    return work;
}

std::vector<int32_t> CServerMatch::TablesPlaying() const {
    std::vector<int32_t> out;
    if (m_phase != Phase::Playing) return out;
    for (const RoundTable& t : m_tables)
        if (!t.finished) out.push_back(t.number);
    return out;
}

// Uses the first round's table count: 9 entrants with firstTable 10 cover tables 10, 11 and 12.
// These numbers stay the match's in later rounds that fill fewer tables, and after the end.
bool CServerMatch::IsMatchTable(int32_t table) const {
    return m_phase != Phase::Open && table >= m_settings.firstTable &&
           table < m_settings.firstTable + m_settings.entrants / 3;
}

// Builds one body for all entrants, those out included: a 24-byte head and 64 bytes a row, so 9
// entrants take 600 bytes. It must not run before the first Arrange, since m_round - 1 would then
// index outside the advance list.
void CServerMatch::SendRankList() {
    // Those still in by the standing, then those out by their place.
    std::vector<Entrant*> rows = RoundStanding();
    std::vector<Entrant*> out;
    for (Entrant& e : m_entrants)
        if (e.out) out.push_back(&e);
    std::sort(out.begin(), out.end(),
              [](const Entrant* a, const Entrant* b) { return a->place < b->place; });
    rows.insert(rows.end(), out.begin(), out.end());
    const bool last = size_t(m_round) > m_settings.advance.size();
    std::vector<uint8_t> body(kRankHeadSize + rows.size() * kRankEntrySize, 0);
    Put(body, 4, int32_t(rows.size()));
    Put(body, 8, last ? 0 : m_settings.advance[size_t(m_round - 1)]);
    Put(body, 20, last || m_phase == Phase::Finished ? 0 : 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Entrant& e = *rows[i];
        const size_t at = kRankHeadSize + i * kRankEntrySize;
        Put(body, at, e.userId);
        Put(body, at + 4, e.score);
        Put(body, at + 8, SilverOf(e.userId));
        // Until a place is fixed the row number stands in for it. Those still in come first, so
        // with 3 left their rows 1 to 3 lead on to the fixed places from 4.
        Put(body, at + 12, e.place > 0 ? e.place : int32_t(i) + 1);
        Put(body, at + 16, e.out ? kStatusOut : 0);
        Put(body, at + 20, e.out ? 1 : 0);
        PutText(body, at + 32, 32, NameOf(e.userId));
    }
    for (const Entrant& e : m_entrants) Send(e.userId, SRV_NTF_RANK_LIST, body);
}

// Takes one result per table and round; an unknown or already finished table is ignored, as is any
// call outside Playing. Users and scores are paired by index, the surplus of a longer list is
// dropped, and a user not seated at this table scores nothing.
void CServerMatch::TableFinished(int32_t table, const std::vector<int32_t>& users,
                                 const std::vector<int32_t>& scores, uint32_t now) {
    if (m_phase != Phase::Playing) return;
    RoundTable* done = nullptr;
    for (RoundTable& t : m_tables)
        if (t.number == table && !t.finished) done = &t;
    if (!done) return;
    done->finished = true;
    for (size_t c = 0; c < users.size() && c < scores.size(); ++c)
        if (Entrant* e = Find(users[c]);
            e && std::find(done->users.begin(), done->users.end(), users[c]) != done->users.end()) {
            e->roundScore += scores[c];
            e->score += scores[c];
        }
    SendRankList();
    // The reporting table is already marked finished, so an empty list means this was the round's
    // last result.
    const std::vector<int32_t> playing = TablesPlaying();
    const bool last = size_t(m_round) > m_settings.advance.size();
    if (!playing.empty()) {
        // Those whose table has finished wait for the others: how many still play, and how
        // many go on.
        std::vector<uint8_t> info(28 + 32, 0);
        Put(info, 16, 1);
        Put(info, 20, int32_t(playing.size()));
        Put(info, 24, last ? 0 : m_settings.advance[size_t(m_round - 1)]);
        PutText(info, 28, 32, "animation_WaitCaclRank");
        // Tables that finished earlier are told again after each result, so the count they show
        // goes down.
        for (const RoundTable& t : m_tables)
            if (t.finished)
                for (int32_t user : t.users) Send(user, SRV_NTF_ADVANCE_INFO, info);
        return;
    }
    EndRound(now);
}

// Needs e.place to be set. Among 9 entrants the first place earns 90 points and the ninth 10; a
// place beyond the prize list gets 0 silver. A bot's prize is only logged and not paid, as
// WalletOf would open a wallet for it.
void CServerMatch::Award(Entrant& e) {
    const int32_t prize = e.place >= 1 && size_t(e.place) <= m_settings.prizes.size()
                              ? m_settings.prizes[size_t(e.place - 1)]
                              : 0;
    const int32_t points = std::max(0, (m_settings.entrants - e.place + 1) * 10);
    if (!IsBot(e.userId)) WalletOf(e.userId).silver += prize;
    Log("place " + std::to_string(e.place) + " user " + std::to_string(e.userId) + " prize " +
        std::to_string(prize) + " points " + std::to_string(points));
    std::vector<uint8_t> over(40, 0);
    Put(over, 0, e.userId);
    Put(over, 4, e.place);
    Send(e.userId, SRV_NTF_MATCH_OVER, std::move(over));
    std::vector<uint8_t> result(kSrvMatchResultSize, 0);
    Put(result, 12, e.userId);
    Put(result, 16, m_settings.entrants);
    Put(result, 20, e.place);
    Put(result, 24, points);
    Put(result, 32, prize);
    Put(result, 184, points);
    Send(e.userId, SRV_NTF_MATCH_RESULT, std::move(result));
}

// Places are the positions in the round's standing. With 9 players and 3 going on, the others
// leave with places 4 to 9, and 1 to 3 stay free for the last round, so no place is given twice.
void CServerMatch::EndRound(uint32_t now) {
    std::vector<Entrant*> standing = RoundStanding();
    const bool last = size_t(m_round) > m_settings.advance.size();
    const size_t going = last ? 0 : size_t(m_settings.advance[size_t(m_round - 1)]);
    for (size_t i = 0; i < standing.size(); ++i) {
        Entrant& e = *standing[i];
        if (i < going) {
            SendText(e.userId, SRV_NTF_MATCH_TEXT, 24, Format("恭喜您晋级第%d轮！", m_round + 1));
            continue;
        }
        // The last round's players finish in their places; the others are out.
        e.out = !last;
        e.place = int32_t(i) + 1;
        Award(e);
    }
    // Held until the next Tick, whose Work passes them on.
    for (const RoundTable& t : m_tables) m_release.push_back(t.number);
    // Sent after the awards, so the rows show the new places and the silver with prizes paid.
    SendRankList();
    m_phase = last ? Phase::Finished : Phase::Pause;
    m_phaseAt = now;
}

std::map<int32_t, int32_t> CServerMatch::Places() const {
    std::map<int32_t, int32_t> out;
    if (m_phase == Phase::Finished)
        for (const Entrant& e : m_entrants) out[e.userId] = e.place;
    return out;
}
