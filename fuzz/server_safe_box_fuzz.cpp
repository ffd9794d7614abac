// The stand-in server's safe boxes under any sequence of balance queries, challenges, take-outs
// and deposits with any bodies, for three users, with a password and gift silver to keep; the
// balances stay within their range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/server/server_safe_box.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SafeBoxSettings settings;
    settings.password = "12345678";
    settings.balance = 1000;
    settings.keepInGame = 300;
    int32_t next = 0;
    CServerSafeBox boxes(settings, [&next] { return next = int32_t(uint32_t(next) + 123456789u); });
    // Steps: an operation byte (its low two bits the request, the next two the user), a length
    // byte, then that many body bytes.
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t op = data[at];
        const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
        const std::vector<uint8_t> body(data + at + 2, data + at + 2 + n);
        at += 2 + n;
        const int32_t user = (op >> 2) & 3;
        SafeBoxReply reply;
        switch (op & 3) {
            case 0:
                boxes.Query(user, &reply);
                break;
            case 1:
                boxes.Challenge(user, &reply);
                break;
            case 2:
                boxes.Withdraw(user, body, &reply);
                break;
            default:
                boxes.Deposit(user, body, &reply);
                break;
        }
        if (boxes.GetBalance(user) < 0) std::abort();
    }
    return 0;
}
