// Replies a test or a script file fixes for a request code: a result with a body, or no reply at
// all (the client then waits out its time-out). Also the tables a script marks as playing.
//
// Script lines, one per code ('#' starts a comment):
//   201001 10 words 5 0        result 10, body of the little-endian words 5 and 0
//   201308 10 zeros 1104       result 10, 1104 zero bytes
//   200040 10 hex 0a000000     result 10, the bytes given in hex
//   201125 60031 text abc      result 60031, the text's bytes without a zero
//   201165 210541              result only, no body
//   201220 withhold            read, logged, never answered
//   playing 7                  table 7 is playing (201130 answers 210030)
//   push 1001 211137 hex 0800  notification 211137 with those bytes to user 1001 once he has
//                              entered (same body forms as replies; an operator's stdin line
//                              of this form is sent at once)
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// A notification a script or an operator sends to a user.
struct ScriptedPush {
    int32_t userId = 0;
    int32_t code = 0;
    std::vector<uint8_t> body;
};

// Parses "push USER CODE [body]"; false with the reason in *error.
bool ParsePushLine(const std::string& line, int32_t* userId, int32_t* code,
                   std::vector<uint8_t>* body, std::string* error);

struct ScriptedReply {
    bool withhold = false;
    int32_t result = 0;
    std::vector<uint8_t> body;
};

class ServerScript {
public:
    void Set(int32_t code, ScriptedReply reply) { m_replies[code] = std::move(reply); }
    void Clear(int32_t code) { m_replies.erase(code); }
    const ScriptedReply* Find(int32_t code) const;
    const std::set<int32_t>& PlayingTables() const { return m_playing; }
    std::set<int32_t>& PlayingTables() { return m_playing; }
    const std::vector<ScriptedPush>& Pushes() const { return m_pushes; }

    // Adds the lines of a script text; false with the line number and reason in *error at the
    // first line that does not parse (the lines before it stay).
    bool Parse(const std::string& text, std::string* error);
    bool LoadFile(const std::string& path, std::string* error);

private:
    std::map<int32_t, ScriptedReply> m_replies;
    std::set<int32_t> m_playing;
    std::vector<ScriptedPush> m_pushes;
};
