// The request client's handling of the server's replies: the reply readers on their own, then
// every request operation whose answer carries data, with the result code and the reply bytes
// taken from the input in place of the server.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/game_app.h"
#include "framework/game_server_client.h"
#include "framework/server_replies.h"
#include "platform/record_io.h"

namespace {

// Cuts the input into an operation byte, a flags byte, a little-endian result code and the reply
// bytes. The bytes go through the free reader functions first; then the operation picks one client
// call. FuzzClient overrides SendRequest, so that call gets the result and bytes at once. FuzzApp
// supplies the user, seat and room state and outlives a single input, so Prepare has to run before
// the call, as must the filling of m_result and m_data.
class FuzzApp : public CGameApp {
public:
    FuzzApp() : CGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
    uint8_t* GetRoomSettings() override { return settings; }
    uint8_t* GetGameState() override { return state; }
    // Sets these fields again for each input, so that what one operation left in them does not
    // reach the next. Bit 0 of the flags sets lookOn and bit 1 hides the players: flags of 3 do
    // both, flags of 0 neither.
    void Prepare(uint8_t flags) {
        m_commandLine.userId = 5;
        m_commandLine.lookOn = flags & 1;
        m_commandLine.title = "t";
        m_chairNo = 0;
        m_roomOptions = (flags & 2 ? ROOM_OPT_HIDE_PLAYERS : 0) | ROOM_OPT_SAFE_BOX | ROOM_OPT_BIT6;
        m_roomFlags = ROOM_FLAG_SILVER;
        m_players.seats[0] = PlayerRecord{};
        m_players.seats[0].userId = 5;
        m_players.seatedCount = 1;
    }
    uint8_t settings[244] = {};
    uint8_t state[4084] = {};
};

// Answers every request with the input's result and bytes, as the contract would hand them on.
class FuzzClient : public CGameServerClient {
public:
    int SendRequest(std::string& text, int32_t, const void*, int32_t, int32_t& result,
                    std::vector<uint8_t>* reply, int) override {
        result = m_result;
        // With this result the bytes become the text and the reply vector stays as the caller
        // passed it; the return value is 0 instead of 1.
        if (result == 60031) {
            text = ReadServerText(m_data.data(), m_data.size());
            return 0;
        }
        if (reply) *reply = m_data;
        return 1;
    }
    using CGameServerClient::SendRequest;
    int32_t m_result = 0;
    std::vector<uint8_t> m_data;

protected:
    const std::string& GetMachineId() override { return m_machine; }

private:
    std::string m_machine = "0011223344";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The header takes 1 + 1 + 4 bytes. A size of exactly 6 goes on with an empty reply, which is
    // a case worth running.
    if (size < 6) return 0;
    const uint8_t operation = data[0], flags = data[1];
    int32_t result = plat::GetLeI32(data + 2);
    data += 6;
    size -= 6;

    int32_t major, minor;
    ReadVersionReply(data, size, &major, &minor);
    ActiveConfigReply config;
    ReadActiveConfig(data, size, 7, &config);
    size_t seats;
    ReadSeatListSize(data, size, &seats);
    ReadServerText(data, size);
    int64_t a, b;
    ReadReplyWords64(data, size, &a, &b);

    static FuzzApp* app = new FuzzApp;  // one application per process, as in the program
    app->Prepare(flags);
    app->InitHallButtons();
    FuzzClient client;
    client.m_result = result;
    client.m_data.assign(data, data + size);
    std::string text;
    int wantedMajor = 0, wantedMinor = 0;
    int32_t amount = 100, code = 0;
    uint8_t box[32], challenge[24], welfare[124];
    // Remainders 0 to 12 have their own case and 13 falls to the default, so an operation byte of
    // 27 claims the welfare.
    switch (operation % 14) {
        case 0:
            client.CheckVersion(text, wantedMajor, wantedMinor);
            break;
        case 1:
            client.RequestActiveConfig(text);
            break;
        case 2:
            client.EnterGame(text);
            break;
        case 3:
            client.Login(text);
            break;
        case 4:
            client.LeaveTable(text, 5, 0);
            break;
        case 5:
            client.CheckInGame(text);
            break;
        case 6:
            client.RequestGameState(text);
            break;
        case 7:
            client.ClaimSilverReward(text, 1);
            break;
        case 8:
            client.SafeBoxWithdraw(text, 1, 1);
            break;
        case 9:
            client.SafeBoxDeposit(text, amount, code);
            break;
        case 10:
            client.SafeBoxQuery(text, box);
            break;
        case 11:
            client.SafeBoxQuery2(text, challenge, code);
            break;
        case 12:
            client.RequestWelfareConfig(text, 1, welfare);
            break;
        default:
            client.ClaimWelfare2(text, 1, flags & 1, amount);
            break;
    }
    return 0;
}
