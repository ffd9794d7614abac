// The stand-in server's daily subsidy (低保) of a silver room: a player whose game silver and
// safe box together are below the line is given the amount, at most the daily limit of times
// a day. The act id goes into every start record; the client asks for the line and the limit
// (214010) and claims (214000 or 214001) when it finds itself below the line.
//
//     CServerWelfare welfare(settings);
//     welfare.Config(actId, &reply);                      // 214010: line and limit
//     welfare.Claim(user, actId, silver + boxed, &claim); // 214000, 214001
//
// Refusals name their reason in a server text (result 60031), as the client shows it.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct WelfareSettings {
    int32_t actId = 1;       // the act id the start records carry
    int32_t amount = 0;      // silver per subsidy; 0: no subsidy
    int32_t line = 0;        // game silver plus safe box below this is given the subsidy
    int32_t dailyLimit = 3;  // subsidies per user and day
    // Today as yyyymmdd; the local date when empty (tests set their own days).
    std::function<int32_t()> today;

    bool On() const { return actId > 0 && amount > 0 && line > 0 && dailyLimit > 0; }
};

// The result a claim or configuration request is answered besides success (10).
constexpr int32_t SRV_ERR_SERVER_TEXT = 60031;

struct WelfareReply {
    int32_t result = 0;
    std::vector<uint8_t> body;
    // A claim given: the amount, and the subsidies given to the user today with this one.
    int32_t amount = 0;
    int32_t givenToday = 0;
};

class CServerWelfare {
public:
    explicit CServerWelfare(WelfareSettings settings = {});

    bool On() const { return m_settings.On(); }
    int32_t ActId() const { return On() ? m_settings.actId : -1; }
    const WelfareSettings& Settings() const { return m_settings; }

    // 214010 for that act id: 10 and the 124-byte record (word 0 the line, word 1 the daily
    // limit); a room without the subsidy answers the record with zeros.
    void Config(int32_t actId, WelfareReply* reply);
    // 214000 / 214001 of the user, whose game silver and safe box hold `owned` together: 10 and
    // the amount (word 0), counted for today; or the refusal.
    void Claim(int32_t user, int32_t actId, int64_t owned, WelfareReply* reply);
    // The subsidies the user was given today.
    int32_t GivenToday(int32_t user);

private:
    struct Count {
        int32_t day = 0;
        int32_t given = 0;
    };
    int32_t Today() const;
    void Refuse(const std::string& text, WelfareReply* reply);

    WelfareSettings m_settings;
    std::map<int32_t, Count> m_counts;
};
