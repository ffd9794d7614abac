// What the stand-in hall is told on its command line, and what it makes of it: the client's
// command line of fifteen fields and the enter records of the own table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/hall_records.h"

namespace hall {

struct SeatOption {
    int32_t userId = 0;
    std::string name;  // GBK
    int32_t chair = -1;
};

struct MatchItemOption {
    int32_t itemId = 0;
    int32_t silverLow = 0, silverHigh = 0, scoreLow = 0, scoreHigh = 0;
};

// GBK "新手": the level title of every player the stand-in hall seats.
inline constexpr const char* kHallLevelTitle = "\xD0\xC2\xCA\xD6";

struct HallOptions {
    std::string client;  // program to start; empty: qsjp beside the hall
    int32_t gameId = 1;
    std::string server = "127.0.0.1";
    int32_t port = 21686;
    int32_t hallItemId = 1;
    int32_t hallValue = 0;
    int32_t userId = 10001;
    std::string name = "\xCE\xD2";  // GBK "我"
    int32_t silver = 10000;
    int32_t score = 0;
    int32_t tableNo = 0;
    int32_t chair = 0;
    int32_t lookOn = 0;
    std::string title = "qsjp";
    // Every player's level title, and the name of level 0 in the level names (the level of a
    // player without points, which the stand-in server's bots have too).
    std::string levelTitle = kHallLevelTitle;
    int32_t roomId = 1;
    std::string roomName = "\xB3\xF5\xBC\xB6\xB7\xBF";  // GBK "初级房"
    std::string siteName = "qsjp";
    int32_t roomFlags = 0, roomOptions = 0, extraOptions = 0;
    std::vector<SeatOption> players;           // the other seated players
    std::vector<SeatOption> lookers;           // the other look-on users
    std::string levelNames = kHallLevelTitle;  // '|'-separated, GBK: the n-th names level n
    int32_t matchKind = 0;
    std::vector<MatchItemOption> matchItems;
    bool matchMode = false;
    std::string sign = "hall-sign";
};

// Reads the options (texts given in UTF-8 become GBK); false with a message for the user.
bool ParseHallOptions(int argc, char** argv, HallOptions& out, std::string& error);
const char* HallUsage();

// The fifteen '|'-separated fields the client is started with, in double quotes.
std::string MakeClientCommandLine(const HallOptions& o, uint32_t hallWindow);

// The own user's record as it sits on the table (seated or looking on).
PlayerRecord MakeOwnRecord(const HallOptions& o);
PlayerRecord MakePlayerRecord(const HallOptions& o, const SeatOption& seat, int32_t lookOn);

// The normal-mode enter record: room, table, seated players, look-on users, level names and
// match items when there are any. Its exact length; the channel pads it to whole blocks.
std::vector<uint8_t> MakeEnterRecord(const HallOptions& o);
// The match-mode enter record of 2548 bytes.
std::vector<uint8_t> MakeMatchEnterRecord(const HallOptions& o);

}  // namespace hall
