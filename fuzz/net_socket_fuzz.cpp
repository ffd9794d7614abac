// Feeds arbitrary bytes, as the peer would send them, to the socket's reading side: frames are
// cut and checked, data pieces and reply pieces reassembled apart, messages decoded and posted
// (to no owner, so the socket frees them), with a reply awaited from the start.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "net/ozt_socket.h"
#include "platform/net.h"

namespace {

const uint8_t kKey[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                          0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

class FuzzSocket : public COztSocket {
public:
    FuzzSocket(int maxChunk) : COztSocket(kKey, 128, 0, 0, 1, maxChunk) {}

    // Hands the bytes over in reads of `step` bytes, one read per notification.
    void Feed(const uint8_t* data, size_t size, size_t step, int32_t expectedSerial) {
        RecordPtr record = AddConnection(nullptr, 0);
        SetExpectedReply(*record, expectedSerial);
        m_data = data;
        m_left = size;
        m_step = step;
        while (m_left > 0) {
            m_fresh = true;
            OnRead();
        }
    }

protected:
    int ReceiveBytes(void* bytes, int n) override {
        if (!m_fresh || m_left == 0) {
            plat::WSASetLastError(plat::WSAEWOULDBLOCK);
            return plat::SOCKET_ERROR;
        }
        m_fresh = false;
        const size_t k = std::min({m_left, m_step, size_t(n)});
        std::memcpy(bytes, m_data, k);
        m_data += k;
        m_left -= k;
        return int(k);
    }

private:
    const uint8_t* m_data = nullptr;
    size_t m_left = 0;
    size_t m_step = 1;
    bool m_fresh = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Byte 0: piece size and read size; byte 1: the serial of the awaited reply.
    if (size < 3) return 0;
    const int maxChunk = data[0] & 1 ? 4000 : 64;
    const size_t step = size_t(data[0] >> 1) * 16 + 1;
    const int32_t expected = data[1] & 7;
    FuzzSocket socket(maxChunk);
    socket.Feed(data + 2, size - 2, step, expected);
    return 0;
}
