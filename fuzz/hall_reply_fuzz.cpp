// The client's reader of the hall's sign replies: arbitrary record bytes from the hall window,
// decrypted and taken by the reply rule while requests wait (the first byte picks how many and
// whose), and the same bytes as a plain reply.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/game_app.h"
#include "framework/hall_crypt.h"
#include "framework/hall_protocol.h"
#include "platform/process.h"

namespace {

class FuzzApp : public CGameApp {
public:
    FuzzApp() : CGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
};

FuzzApp& App() {
    static FuzzApp* app = [] {
        const std::string keys = "/tmp/qsjp_hall_fuzz_" + std::to_string(getpid()) + ".ini";
        if (FILE* f = std::fopen(keys.c_str(), "wb")) {
            std::fputs("[Hall]\nKey=000102030405060708090a0b0c0d0e0f\n", f);
            std::fclose(f);
        }
        LoadHallKey(keys);
        std::remove(keys.c_str());
        plat::SetCommandLine("1|127.0.0.1|1|77|0|1001|0|0|0");
        auto* a = new FuzzApp;
        a->ParseCommandLine();
        return a;
    }();
    return *app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    FuzzApp& app = App();
    const int pending = data[0] % 4;
    HallSignRequests plainRequests;
    for (int i = 0; i < pending; ++i) plainRequests.Add(1001 + i % 2);
    ++data, --size;

    std::vector<uint8_t> bytes(data, data + size);
    plat::COPYDATASTRUCT cds{COPYDATA_SIGN_REPLY, uint32_t(bytes.size()), bytes.data()};
    app.TakeSignReply(77, cds);
    app.TakeSignReply(78, cds);  // not the hall
    std::vector<uint8_t> plain;
    app.ReadHallRecord(77, cds, plain);

    HallSignReply reply;
    if (plat::ReadRecord(reply, data, size)) plainRequests.TakeReply(reply);
    for (uint32_t id = 1; id <= uint32_t(pending); ++id) plainRequests.Wait(id, 0);
    app.FreeSignRequests();
    return 0;
}
