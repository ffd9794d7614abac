// A scripted TCP peer on 127.0.0.1 for the socket and proxy tests: it accepts one connection
// and runs its steps on a thread of its own, every wait bounded in time.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testpeer {

using Clock = std::chrono::steady_clock;

// Each value is cut to its low 8 bits, so 0xFF and -1 give the same byte. Zero bytes are kept,
// because the string grows by push_back and not from a C string.
inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(char(uint8_t(v)));
    return s;
}

// The port is given in host order. Port 0 lets bind pick a free one, which getsockname then
// reports.
inline sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A port on 127.0.0.1 where nobody listens (bound, then closed).
inline uint16_t UnusedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

// The constructor already listens, so Port() is valid and a client may connect before Start: the
// system queues the connection until Run accepts it. Start runs the script on m_thread, and Join
// waits until the script and the closing hold are over. Results can be read at any time but are
// final only after Join.
class FakePeer {
public:
    struct Step {
        enum Kind { Read, ReadHead, Send, SendSlowly, Silence, Close, Call } kind;
        size_t count = 0;               // Read: bytes; Silence: milliseconds
        std::string bytes;              // Send, SendSlowly
        std::function<void(int)> call;  // Call: runs with the connected handle
    };
    static Step Read(size_t n) { return {Step::Read, n, {}, {}}; }
    // Reads up to and including an empty line (an HTTP header block).
    static Step ReadHead() { return {Step::ReadHead, 0, {}, {}}; }
    static Step Send(std::string b) { return {Step::Send, 0, std::move(b), {}}; }
    // One byte per send with a pause between, so that each arrives in a receive of its own.
    static Step SendSlowly(std::string b) { return {Step::SendSlowly, 0, std::move(b), {}}; }
    // Waits ms and notes whether anything arrived meanwhile.
    static Step Silence(size_t ms) { return {Step::Silence, ms, {}, {}}; }
    // Ends the script: steps placed after this one do not run.
    static Step CloseNow() { return {Step::Close, 0, {}, {}}; }
    // The function runs on the peer's thread, so whatever it captures must live until Join. It
    // must leave the handle open, since Run goes on using it and closes it itself.
    static Step Call(std::function<void(int)> f) { return {Step::Call, 0, {}, std::move(f)}; }

    FakePeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a = Loopback(0);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t n = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
    }
    // The thread uses m_listen and the other members, so it has to end before they go. Destroying
    // a std::thread that is still joinable would also terminate the program.
    ~FakePeer() {
        Join();
        if (m_listen >= 0) ::close(m_listen);
    }
    uint16_t Port() const { return m_port; }

    // The script moves into the lambda, so the thread owns its steps. A second Start needs a Join
    // first, because assigning to a joinable std::thread terminates the program.
    void Start(std::vector<Step> script) {
        m_thread = std::thread([this, script = std::move(script)] { Run(script); });
    }
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }
    // Returns a copy made under the lock, so a test may call it while the peer is still reading.
    std::string Received() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_received;
    }
    // Whether bytes arrived during a Silence step; whether the other side closed during one.
    bool HeardDuringSilence() const { return m_heard; }
    bool ClosedDuringSilence() const { return m_closedInSilence; }
    bool Accepted() const { return m_accepted; }

private:
    // Bounds one wait, not a whole step: a Read whose bytes trickle in may wait this long for each
    // part.
    static constexpr int kWaitMs = 5000;

    // Appends at most limit bytes to m_received; false means a timeout, a close or an error. The
    // limit leaves bytes meant for later steps in the socket.
    bool ReadSome(int s, size_t limit) {
        char buffer[4096];
        pollfd p = {s, POLLIN, 0};
        if (::poll(&p, 1, kWaitMs) <= 0) return false;
        ssize_t r = ::recv(s, buffer, std::min(limit, sizeof buffer), 0);
        if (r <= 0) return false;
        std::lock_guard<std::mutex> g(m_lock);
        m_received.append(buffer, size_t(r));
        return true;
    }

    void Run(const std::vector<Step>& script) {
        pollfd p = {m_listen, POLLIN, 0};
        if (::poll(&p, 1, kWaitMs) <= 0) return;
        int s = ::accept(m_listen, nullptr, nullptr);
        if (s < 0) return;
        m_accepted = true;
        // Without TCP_NODELAY the system could gather the single bytes of SendSlowly into one
        // segment.
        int one = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        size_t mark = 0;  // bytes of m_received taken by earlier steps
        for (const Step& step : script) {
            bool ok = true;
            switch (step.kind) {
                case Step::Read:
                    // With mark at 40, Read(10) loops until 50 bytes are in: if the first receive
                    // brings 6, the next asks for at most 4.
                    while (ok && Received().size() < mark + step.count)
                        ok = ReadSome(s, mark + step.count - Received().size());
                    mark += step.count;
                    break;
                case Step::ReadHead:
                    // Reads one byte at a time so that nothing after the empty line is taken. If
                    // the line end is found at 30, mark becomes 34, where the next step starts.
                    for (int i = 0; ok && i < 8192; ++i) {
                        size_t end = Received().find("\r\n\r\n", mark);
                        if (end != std::string::npos) {
                            mark = end + 4;
                            break;
                        }
                        ok = ReadSome(s, 1);
                    }
                    break;
                case Step::Send:
                    // MSG_NOSIGNAL turns a send to a closed connection into an error; otherwise
                    // SIGPIPE would end the test program.
                    ok = ::send(s, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) ==
                         ssize_t(step.bytes.size());
                    break;
                case Step::SendSlowly:
                    for (char c : step.bytes) {
                        if (::send(s, &c, 1, MSG_NOSIGNAL) != 1) {
                            ok = false;
                            // Leaves only the byte loop; ok being false then stops the script
                            // after the switch.
                            break;
                        }
                        std::this_thread::sleep_for(std::chrono::milliseconds(15));
                    }
                    break;
                case Step::Silence: {
                    pollfd q = {s, POLLIN, 0};
                    // Returns at the first event, so the step takes its full time only when
                    // nothing comes.
                    if (::poll(&q, 1, int(step.count)) > 0) {
                        char c;
                        // MSG_PEEK leaves the byte queued for a later Read. A result of 0 is an
                        // orderly close; an error such as a reset sets neither flag.
                        ssize_t r = ::recv(s, &c, 1, MSG_PEEK);
                        if (r > 0) m_heard = true;
                        if (r == 0) m_closedInSilence = true;
                    }
                    break;
                }
                case Step::Close:
                    ::close(s);
                    // Stops the script below and keeps the hold stage from closing the handle
                    // again.
                    s = -1;
                    break;
                case Step::Call:
                    step.call(s);
                    break;
            }
            if (!ok || s < 0) break;
        }
        if (s >= 0) {
            // Hold the connection until the other side closes, so that it decides when.
            pollfd q = {s, POLLIN, 0};
            // About 5 seconds at most when the other side stays quiet (100 waits of 50 ms). A
            // failed step also comes here, and late bytes still show up in Received().
            for (int i = 0; i < 100 && ::poll(&q, 1, 50) >= 0; ++i) {
                if (q.revents) {
                    char c[256];
                    ssize_t r = ::recv(s, c, sizeof c, 0);
                    if (r <= 0) break;
                    std::lock_guard<std::mutex> g(m_lock);
                    m_received.append(c, size_t(r));
                }
            }
            ::close(s);
        }
    }

    int m_listen = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    // Guards m_received, which both threads touch; the flags below are atomic and need no lock.
    std::mutex m_lock;
    std::string m_received;
    std::atomic<bool> m_heard{false};
    std::atomic<bool> m_closedInSilence{false};
    std::atomic<bool> m_accepted{false};
};

}  // namespace testpeer
