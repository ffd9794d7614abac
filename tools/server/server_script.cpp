// Script lines into scripted replies.
#include "tools/server/server_script.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Reads one whole word as a number in base 0, so decimal, 0x hex and octal with a leading 0 all
// pass: "0x10" gives 16 and "010" gives 8. Trailing characters, overflow (seen through errno,
// hence the reset before the call) and values outside low to high give false and leave *out as it
// was.
bool ParseInt(const std::string& word, int64_t low, int64_t high, int64_t* out) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *out = v;
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The body after the result: "words ...", "zeros N", "hex ...", "text ..."; empty means none.
bool ParseBody(std::istringstream& in, std::vector<uint8_t>* body, std::string* why) {
    std::string kind;
    // A line that ends here is valid: the body keeps what the caller put in it, which is empty for
    // both callers.
    if (!(in >> kind)) return true;
    if (kind == "words") {
        std::string word;
        while (in >> word) {
            int64_t v;
            // The range joins the signed and the unsigned 32-bit numbers, so -1 and 0xffffffff are
            // both accepted and give the same four bytes ff.
            if (!ParseInt(word, INT32_MIN, UINT32_MAX, &v)) {
                *why = "bad word \"" + word + "\"";
                return false;
            }
            // Low byte first: 258 becomes 02 01 00 00.
            for (int i = 0; i < 4; ++i) body->push_back(uint8_t(uint64_t(v) >> (8 * i)));
        }
        return true;
    }
    if (kind == "zeros") {
        std::string word;
        int64_t n;
        // The upper limit is tested before assign, so a mistyped size cannot ask for a huge
        // allocation.
        if (!(in >> word) || !ParseInt(word, 0, 1 << 20, &n)) {
            *why = "zeros needs a size of 0 to 1048576";
            return false;
        }
        body->assign(size_t(n), 0);
        return true;
    }
    if (kind == "hex") {
        std::string digits, word;
        while (in >> word) digits += word;
        // The count is taken over the joined words, so "0a 00" equals "0a00" and even "0 a00"
        // passes. The loop below relies on it when it reads digits[i + 1].
        if (digits.size() % 2 != 0) {
            *why = "odd number of hex digits";
            return false;
        }
        for (size_t i = 0; i < digits.size(); i += 2) {
            const int hi = HexValue(digits[i]), lo = HexValue(digits[i + 1]);
            if (hi < 0 || lo < 0) {
                *why = "bad hex digit";
                return false;
            }
            body->push_back(uint8_t(hi << 4 | lo));
        }
        return true;
    }
    if (kind == "text") {
        std::string rest;
        std::getline(in, rest);
        // Only the one space that separates the kind from the text is dropped. Further leading
        // spaces and those inside the text belong to the body.
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        body->assign(rest.begin(), rest.end());
        return true;
    }
    *why = "unknown body kind \"" + kind + "\"";
    return false;
}

}  // namespace

// Splits a push command for both the script and an operator's line. *userId and *code are written
// on success only, while *body is cleared once the head is valid and may hold part of a body that
// then fails. A '#' is not a comment here; Parse cuts it off before it calls.
bool ParsePushLine(const std::string& line, int32_t* userId, int32_t* code,
                   std::vector<uint8_t>* body, std::string* error) {
    std::istringstream in(line);
    std::string word, user, number;
    int64_t u = 0, c = 0;
    std::string why;
    if (!(in >> word) || word != "push") {
        why = "a command starts with push";
    } else if (!(in >> user) || !ParseInt(user, 1, INT32_MAX, &u)) {
        why = "push needs a user id";
    } else if (!(in >> number) || !ParseInt(number, INT32_MIN, INT32_MAX, &c)) {
        why = "push needs a notification code";
    } else {
        body->clear();
        if (ParseBody(in, body, &why)) {
            *userId = int32_t(u);
            *code = int32_t(c);
            return true;
        }
    }
    if (error) *error = why;
    return false;
}

// Null means the script says nothing about the code. The pointer leads into the map: a later Set
// for the code changes the reply behind it, and Clear leaves it dangling.
const ScriptedReply* ServerScript::Find(int32_t code) const {
    auto it = m_replies.find(code);
    return it == m_replies.end() ? nullptr : &it->second;
}

// Each line that parses ends in a continue; whatever falls through to the bottom of the loop is an
// error with its reason in why. A new command must keep to that pattern.
bool ServerScript::Parse(const std::string& text, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // This runs before any word is read, so a '#' inside a text body ends the body too.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        // LoadFile reads in binary, so lines of a Windows file still carry their '\r'; left in
        // place it would become the last byte of a text body.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream in(line);
        std::string first, second;
        if (!(in >> first)) continue;
        std::string why;
        int64_t code = 0, value = 0;
        if (first == "push") {
            ScriptedPush push;
            if (ParsePushLine(line, &push.userId, &push.code, &push.body, &why)) {
                m_pushes.push_back(std::move(push));
                continue;
            }
        } else if (first == "playing") {
            if (in >> second && ParseInt(second, INT32_MIN, INT32_MAX, &value)) {
                m_playing.insert(int32_t(value));
                continue;
            }
            why = "playing needs a table number";
        } else if (!ParseInt(first, INT32_MIN, INT32_MAX, &code)) {
            why = "bad request code \"" + first + "\"";
        } else if (!(in >> second)) {
            why = "a result or withhold must follow the code";
        } else if (second == "withhold") {
            ScriptedReply reply;
            reply.withhold = true;
            // A later line for the same code replaces the earlier reply, withheld or not.
            Set(int32_t(code), reply);
            continue;
        } else if (!ParseInt(second, INT32_MIN, INT32_MAX, &value)) {
            why = "bad result \"" + second + "\"";
        } else {
            ScriptedReply reply;
            reply.result = int32_t(value);
            if (ParseBody(in, &reply.body, &why)) {
                Set(int32_t(code), std::move(reply));
                continue;
            }
        }
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    }
    return true;
}

bool ServerScript::LoadFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return Parse(text.str(), error);
}
