// The stand-in server's safe boxes: one balance per user, the protection password (a server
// setting, the same for every user; empty means the users have none), the challenge handed out
// with 200043 and the checksum a take-out must carry, computed from the password and that
// challenge as the client's keypad does. Wrong checksums count towards a lock-out.
//
//     CServerSafeBox boxes(settings);
//     boxes.Query(user, &reply);          // 200040: result and the 32-byte record
//     boxes.Challenge(user, &reply);      // 200043: 60000 when there is no password
//     boxes.Withdraw(user, body, &reply); // 200041
//     boxes.Deposit(user, body, &reply);  // 200042
//
// The password is only compared, never logged or sent; a challenge serves one take-out.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct SafeBoxSettings {
    std::string password;      // 8 to 16 digits; empty: no protection password
    int32_t balance = 100000;  // each user's safe box when first asked
    int32_t keepInGame = 0;    // silver a deposit must leave in the game (gift silver)
    int32_t lockAfter = 3;     // wrong checksums in a row before take-outs are refused
};

// The results the safe box answers besides success (10).
enum : int32_t {
    SRV_ERR_SAFEBOX_NO_PASSWORD = 60000,
    SRV_ERR_SAFEBOX_SHORT = 60005,
    SRV_ERR_SAFEBOX_LOCKED = 60029,
    SRV_ERR_SAFEBOX_GIFT_KEEP = 60092,
};

struct SafeBoxReply {
    int32_t result = 0;
    std::vector<uint8_t> body;
};

class CServerSafeBox {
public:
    // Answers each challenge; a generator of the server's own unless a test gives one.
    using ChallengeSource = std::function<int32_t()>;

    explicit CServerSafeBox(SafeBoxSettings settings = {}, ChallengeSource source = nullptr);

    void Query(int32_t user, SafeBoxReply* reply);
    void Challenge(int32_t user, SafeBoxReply* reply);
    // body: the 112-byte transfer record (amount at 20, checksum at 24, game silver at 80).
    void Withdraw(int32_t user, const std::vector<uint8_t>& body, SafeBoxReply* reply);
    void Deposit(int32_t user, const std::vector<uint8_t>& body, SafeBoxReply* reply);

    int32_t GetBalance(int32_t user);
    void SetBalance(int32_t user, int32_t balance);

    // The keypad's sum: the digits in groups of four from the left (four groups at most), plus
    // the challenge / 10000 and the challenge % 10000, wrapping in 32 bits.
    static int32_t Checksum(const std::string& password, int32_t challenge);

private:
    struct Box {
        int32_t balance = 0;
        int32_t wrongAnswers = 0;
        bool hasChallenge = false;
        int32_t challenge = 0;
    };
    Box& BoxOf(int32_t user);

    SafeBoxSettings m_settings;
    ChallengeSource m_source;
    std::map<int32_t, Box> m_boxes;
};
