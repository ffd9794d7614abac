// The hall's options, the client's command line and the enter records.
#include "tools/hall/hall_setup.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/text.h"

namespace hall {

namespace {

// Turns the argument list into HallOptions and those options into what the client receives: a
// quoted command line and a binary enter record. Parsing goes first and fills the options in place
// over their defaults; the builders below only read them. Text is converted from UTF-8 to GBK
// while parsing, so the builders copy names and titles into fixed fields without converting again.
// Both enter records share MakeRoom and MakeOwnRecord, so a change to either one shows in normal
// and match mode alike.
bool ToInt(const std::string& text, int32_t& out) {
    if (text.empty()) return false;
    // strtol reports overflow through errno and does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The whole text must be used up: "12x" stops at the x and fails. The range test matters where
    // long has 64 bits, since 3000000000 then parses without an error. On failure out keeps its
    // old value.
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = int32_t(v);
    return true;
}

// Empty parts are kept, so the result has one part more than there are separators: "7::2" gives
// "7", "" and "2", and an empty text gives one empty part. The callers rely on this to check the
// shape by count alone.
std::vector<std::string> SplitAt(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(sep, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// "id:name" or "id:name:chair".
bool ParseSeat(const std::string& text, bool withChair, SeatOption& out) {
    // The split comes before the GBK conversion, so ':' is looked for in the UTF-8 text. A name
    // holding a colon changes the count and is refused. Without a chair, out.chair keeps its
    // default of -1.
    const std::vector<std::string> parts = SplitAt(text, ':');
    if (parts.size() != (withChair ? 3u : 2u) || !ToInt(parts[0], out.userId)) return false;
    out.name = plat::Utf8ToGbk(parts[1]);
    return !withChair || ToInt(parts[2], out.chair);
}

// "id:silverLow:silverHigh:scoreLow:scoreHigh".
bool ParseMatchItem(const std::string& text, MatchItemOption& out) {
    // The count is tested first, and && stops at the first failure, so parts[1] to parts[4] are
    // not touched when they do not exist. A failure halfway leaves the earlier numbers in out; the
    // caller drops the item then.
    const std::vector<std::string> parts = SplitAt(text, ':');
    return parts.size() == 5 && ToInt(parts[0], out.itemId) && ToInt(parts[1], out.silverLow) &&
           ToInt(parts[2], out.silverHigh) && ToInt(parts[3], out.scoreLow) &&
           ToInt(parts[4], out.scoreHigh);
}

}  // namespace

const char* HallUsage() {
    return "usage: qsjp-hall [--client PATH] [--game-id N] [--server HOST] [--port N]\n"
           "  [--item N] [--hall-value N] [--user N] [--name TEXT] [--silver N] [--score N]\n"
           "  [--table N] [--chair N] [--lookon 0|1] [--title TEXT] [--room-id N]\n"
           "  [--room-name TEXT] [--site-name TEXT] [--room-flags N] [--room-options N]\n"
           "  [--extra-options N] [--player ID:NAME:CHAIR]... [--looker ID:NAME]...\n"
           "  [--levels A|B|...] [--match-kind N] [--match-item ID:SLO:SHI:PLO:PHI]...\n"
           "  [--match] [--sign TEXT]\n";
}

// Options may come in any order. A single-valued option given twice keeps the last value, while
// --player, --looker and --match-item add to their lists. On failure the options read so far stay
// in o, so the caller must not go on with it.
bool ParseHallOptions(int argc, char** argv, HallOptions& o, std::string& error) {
    // Each row ties an option to the field it fills, so a new numeric option needs just a row here
    // and a line in the usage text. A field whose option is absent keeps its default.
    struct IntOption {
        const char* name;
        int32_t* target;
    } ints[] = {{"--game-id", &o.gameId},
                {"--port", &o.port},
                {"--item", &o.hallItemId},
                {"--hall-value", &o.hallValue},
                {"--user", &o.userId},
                {"--silver", &o.silver},
                {"--score", &o.score},
                {"--table", &o.tableNo},
                {"--chair", &o.chair},
                {"--lookon", &o.lookOn},
                {"--room-id", &o.roomId},
                {"--room-flags", &o.roomFlags},
                {"--room-options", &o.roomOptions},
                {"--extra-options", &o.extraOptions},
                {"--match-kind", &o.matchKind}};
    // Rows with gbk set hold text that ends up in GBK fields; the program path and the server are
    // stored as given.
    struct TextOption {
        const char* name;
        std::string* target;
        bool gbk;
    } texts[] = {{"--client", &o.client, false},     {"--server", &o.server, false},
                 {"--name", &o.name, true},          {"--title", &o.title, true},
                 {"--room-name", &o.roomName, true}, {"--site-name", &o.siteName, true},
                 {"--levels", &o.levelNames, true},  {"--sign", &o.sign, true}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The one option without a value, so it has to be handled before the test for a missing
        // value and before the next argument is taken.
        if (arg == "--match") {
            o.matchMode = true;
            continue;
        }
        // This runs before the name is looked up, so an unknown option in last place is reported
        // as missing its value.
        if (i + 1 >= argc) {
            error = "missing value after " + arg;
            return false;
        }
        // The next argument is the value whatever it looks like: "--port --match" fails as not a
        // number instead of turning match mode on.
        const std::string value = argv[++i];
        bool known = false;
        for (const IntOption& opt : ints) {
            if (arg != opt.name) continue;
            known = true;
            if (!ToInt(value, *opt.target)) {
                error = "not a number: " + arg + " " + value;
                return false;
            }
        }
        for (const TextOption& opt : texts) {
            if (arg != opt.name) continue;
            known = true;
            *opt.target = opt.gbk ? plat::Utf8ToGbk(value) : value;
        }
        if (arg == "--player" || arg == "--looker") {
            known = true;
            SeatOption seat;
            if (!ParseSeat(value, arg == "--player", seat)) {
                error = "bad " + arg + " " + value;
                return false;
            }
            (arg == "--player" ? o.players : o.lookers).push_back(seat);
        } else if (arg == "--match-item") {
            known = true;
            MatchItemOption item;
            // The size is tested before the item is added, so the list can reach kMaxMatchItems
            // but not pass it.
            if (!ParseMatchItem(value, item) || o.matchItems.size() >= size_t(kMaxMatchItems)) {
                error = "bad or too many --match-item " + value;
                return false;
            }
            o.matchItems.push_back(item);
        }
        if (!known) {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

std::string MakeClientCommandLine(const HallOptions& o, uint32_t hallWindow) {
    // game id, server, hall item, hall window, hall value, user, table, chair, look-on,
    // relaunched, title, port, room flags, room options, extra options
    const std::string fields[] = {std::to_string(o.gameId),
                                  o.server,
                                  std::to_string(o.hallItemId),
                                  std::to_string(hallWindow),
                                  std::to_string(o.hallValue),
                                  std::to_string(o.userId),
                                  std::to_string(o.tableNo),
                                  std::to_string(o.chair),
                                  std::to_string(o.lookOn),
                                  "0",
                                  o.title,
                                  std::to_string(o.port),
                                  std::to_string(o.roomFlags),
                                  std::to_string(o.roomOptions),
                                  std::to_string(o.extraOptions)};
    std::string line = "\"";
    for (const std::string& f : fields) {
        // The line starts with the opening quote, so size 1 means no field has been written yet.
        // The first field is a number and never empty, so an empty server or title later on still
        // gets its separator and keeps its position.
        if (line.size() > 1) line += '|';
        line += f;
    }
    return line + "\"";
}

// The record starts zeroed, so the score is 0 unless the caller sets it. The silver is a fixed
// amount for the other players; MakeOwnRecord replaces both for the own user.
PlayerRecord MakePlayerRecord(const HallOptions& o, const SeatOption& seat, int32_t lookOn) {
    PlayerRecord p{};
    p.userId = seat.userId;
    plat::SetFieldText(p.name, seat.name);
    plat::SetFieldText(p.levelName, o.levelTitle);
    p.silver = 1000;
    p.tableNo = o.tableNo;
    p.chair = seat.chair;
    p.lookOn = lookOn;
    return p;
}

PlayerRecord MakeOwnRecord(const HallOptions& o) {
    PlayerRecord p = MakePlayerRecord(o, SeatOption{o.userId, o.name, o.chair}, o.lookOn);
    p.silver = o.silver;
    p.score = o.score;
    return p;
}

namespace {

// The room id also serves as the room key. The level-name flag and the item count describe the
// blocks that MakeEnterRecord appends, so they must be derived from the same options as those
// blocks.
HallRoomRecord MakeRoom(const HallOptions& o) {
    HallRoomRecord room{};
    room.roomId = o.roomId;
    room.roomKey = o.roomId;
    room.roomFlags = o.roomFlags;
    plat::SetFieldText(room.serverName, o.siteName);
    plat::SetFieldText(room.webHost1, "127.0.0.1");
    plat::SetFieldText(room.webHost2, "127.0.0.1");
    plat::SetFieldText(room.roomName, o.roomName);
    room.hallId = 1;
    room.noticePeriod = 600;
    room.roomOptions = o.roomOptions;
    room.extraOptions = o.extraOptions;
    room.hasLevelNames = o.levelNames.empty() ? 0 : 1;
    room.matchItemCount = int32_t(o.matchItems.size());
    return room;
}

}  // namespace

std::vector<uint8_t> MakeEnterRecord(const HallOptions& o) {
    // Any lookOn other than 0 puts the own user among the lookers. The own record goes in first,
    // so it leads whichever list it joins.
    std::vector<PlayerRecord> seated, lookers;
    (o.lookOn ? lookers : seated).push_back(MakeOwnRecord(o));
    for (const SeatOption& s : o.players) seated.push_back(MakePlayerRecord(o, s, 0));
    for (const SeatOption& s : o.lookers) lookers.push_back(MakePlayerRecord(o, s, 1));

    // Filled after both lists are complete, because the counts tell where the seated players end
    // and the lookers begin. With the default lookOn, two --player and one --looker give
    // seatedCount 3 and lookOnCount 1, followed by four player records.
    HallTableRecord table{};
    table.tableNo = o.tableNo;
    table.seatedCount = int32_t(seated.size());
    table.lookOnCount = int32_t(lookers.size());

    std::vector<uint8_t> out;
    plat::AppendRecord(out, MakeRoom(o));
    plat::AppendRecord(out, table);
    for (const PlayerRecord& p : seated) plat::AppendRecord(out, p);
    for (const PlayerRecord& p : lookers) plat::AppendRecord(out, p);
    // Match items bring the level-name block with them even when there are no level names, so the
    // match head keeps its place behind it. The block is written at its full fixed size, not at
    // the length of the text.
    if (!o.levelNames.empty() || !o.matchItems.empty()) {
        char names[kLevelNamesSize];
        plat::SetFieldText(names, o.levelNames);
        plat::AppendBytes(out, names, sizeof names);
    }
    if (!o.matchItems.empty()) {
        MatchItemsHead head{};
        head.itemCount = int32_t(o.matchItems.size());
        head.matchKind = o.matchKind;
        plat::AppendRecord(out, head);
        for (const MatchItemOption& m : o.matchItems) {
            MatchItem item{};
            item.itemId = m.itemId;
            item.silverLow = m.silverLow;
            item.silverHigh = m.silverHigh;
            item.scoreLow = m.scoreLow;
            item.scoreHigh = m.scoreHigh;
            plat::AppendRecord(out, item);
        }
    }
    return out;
}

// One fixed structure instead of appended parts. The table holds the own user alone: the other
// players and lookers in the options are not read here.
std::vector<uint8_t> MakeMatchEnterRecord(const HallOptions& o) {
    HallMatchEnterRecord r{};
    r.room = MakeRoom(o);
    r.table.tableNo = o.tableNo;
    r.table.seatedCount = 1;
    r.self = MakeOwnRecord(o);
    plat::SetFieldText(r.block.title, o.title);
    plat::SetFieldText(r.block.awardUrl, "http://127.0.0.1/award?id=1");
    return plat::RecordBytes(r);
}

}  // namespace hall
