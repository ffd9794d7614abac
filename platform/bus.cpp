// The bus: one listening socket per process, one file per published window, one connection per
// message. The bus thread reads every connection side by side, each request within its own
// time, so a peer that connects and then stalls holds up no other. A process proves it is alive by
// holding a lock on its lock file; once it ends, the kernel drops the lock and every reader treats
// its windows as gone and removes their files.
//
// Folder contents:
//   p<pid>-<nonce>.lock  held (flock) by the live process; made under another name and renamed
//                        once locked, so a lock file that can be locked belongs to a dead process
//   p<pid>-<nonce>.sock  where its messages go
//   w<handle>            a window: "QSJPW1|pid|nonce|style|class|title\n" (class and title hex)
//   handles              the next free handle, taken in blocks under flock
// The records on the sockets and in the window files are in platform/bus_wire.h.
#include "platform/bus.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/bus_wire.h"
#include "platform/record_io.h"
#include "platform/remote_windows.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/window.h"

namespace plat {
namespace {

using namespace bus_wire;

constexpr int kIoTimeoutMs = 2000;  // reading a request, writing, and the answer to a post
// Up to 64 NewHandle calls share one locked access to the handles file; what is left of a block
// when the bus stops is given up.
constexpr HWND kHandleBlock = 64;
// ReadSmallFile takes a file that fills this limit as too long, so the longest one accepted is
// 8191 bytes.
constexpr size_t kMaxWindowFile = 8192;
constexpr size_t kMaxIncoming = 256;  // connections being read at once

using SteadyClock = std::chrono::steady_clock;

// Rounds up, so a remainder of 0.3 ms gives 1 and poll sleeps instead of returning at once again
// and again. A passed deadline gives 0, which makes poll check without waiting; the cap at 1 << 30
// keeps a far deadline within int.
int LeftMs(SteadyClock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return left.count() > 0 ? int(std::min<int64_t>(left.count(), 1 << 30)) : 0;
}

// True means that poll reported something, which may be a hangup or an error; the send or recv
// that follows finds out which. A signal restarts the wait with the time that is left, not the
// full time.
bool WaitFd(int fd, short events, SteadyClock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, LeftMs(deadline));
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

bool WriteAll(int fd, const std::string& bytes, SteadyClock::time_point deadline) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a peer that has closed into an error return instead of SIGPIPE, which
        // would by default end the process. MSG_DONTWAIT leaves all waiting to WaitFd, where the
        // deadline holds.
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFd(fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Succeeds only with exactly size bytes. If the peer closes or the deadline passes earlier, the
// result is false and out may be partly written.
bool ReadAll(int fd, void* out, size_t size, SteadyClock::time_point deadline) {
    auto* p = static_cast<char*>(out);
    size_t done = 0;
    while (done < size) {
        ssize_t n = recv(fd, p + done, size - done, MSG_DONTWAIT);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFd(fd, POLLIN, deadline)) return false;
        } else {
            return false;  // closed or failed
        }
    }
    return true;
}

SteadyClock::time_point After(int ms) {
    return SteadyClock::now() + std::chrono::milliseconds(ms);
}

// The result of the write is dropped: a sender that has gone away or does not read in time simply
// gets no answer, and its own ReadReply fails.
void SendReply(int fd, uint32_t status, uint64_t answer) {
    WriteAll(fd, EncodeReply(status, answer), After(kIoTimeoutMs));
}

// The connection of a sent message; closed once, by whoever drops the last reference.
struct Connection {
    explicit Connection(int f) : fd(f) {}
    // When a queued message is dropped unanswered, this close is what ends the sender's wait: it
    // reads end of file and its Send returns 0.
    ~Connection() {
        if (fd >= 0) close(fd);
    }
    int fd;
};

// O_NOFOLLOW refuses a symbolic link in place of the file. A read that fills the buffer may have
// been cut short, so it fails rather than hand over part of a record; an empty file fails too.
// After a failure the content of out means nothing.
bool ReadSmallFile(const std::string& path, std::string* out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    out->resize(kMaxWindowFile);
    ssize_t n = read(fd, out->data(), out->size());
    close(fd);
    if (n <= 0 || size_t(n) == kMaxWindowFile) return false;
    out->resize(size_t(n));
    return true;
}

// Tells apart two processes that get the same pid one after the other, so the files of a dead one
// are not taken for those of its successor. If getrandom fails, clock and pid are mixed instead;
// the result is never 0.
uint64_t RandomNonce() {
    uint64_t v = 0;
    if (getrandom(&v, sizeof v, 0) != ssize_t(sizeof v))
        v = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
            uint64_t(getpid());
    return v ? v : 1;
}

// Outgoing calls run on the caller's thread: they read the window's file, check the owner's lock,
// then use a fresh connection for one request and one reply. Incoming requests are read on
// m_thread by Serve and handed on by HandleRequest. m_lock guards the running state, the handle
// block and m_published; lookups and sends do not take it, so a long Send does not hold up
// NewHandle or Publish.
class Bus final : public RemoteWindows {
public:
    bool Start();
    void Stop();
    bool Running() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_running;
    }

    HWND NewHandle() override;
    void Publish(HWND hwnd, const std::string& className, const std::string& title,
                 uint32_t style) override;
    void Unpublish(HWND hwnd) override;
    pid_t OwnerProcess(HWND hwnd) override;
    HWND FindWindow(const char* className, const char* windowName) override;
    BOOL Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
              DWORD_PTR* result) override;

private:
    // The common stem of a process's .lock and .sock paths. Sweep takes such names apart again and
    // relies on the nonce having exactly 16 digits.
    std::string PeerBase(const PeerId& id) const {
        char name[64];
        snprintf(name, sizeof name, "/p%d-%016llx", int(id.pid), (unsigned long long)id.nonce);
        return m_dir + name;
    }
    // Zero padding makes every window name 9 characters long, w and 8 digits, which is the length
    // FindWindow and Sweep look for.
    std::string WindowPath(HWND h) const {
        char name[16];
        snprintf(name, sizeof name, "/w%08x", h);
        return m_dir + name;
    }
    bool Alive(const PeerId& id);
    std::optional<WindowRecord> ReadWindow(HWND h);
    // The live owner of another process's window, its file removed when the owner is dead.
    std::optional<WindowRecord> LiveWindow(HWND h);
    int Connect(const PeerId& id);
    void Sweep();
    struct Incoming;
    void Serve();
    void AcceptAll(std::vector<Incoming>* incoming);
    // Reads what has come; false when the connection is done with (its request handled, or
    // closed, failed or refused), true while more is to come.
    bool ReadIncoming(Incoming& c);
    void HandleRequest(int fd, pid_t sender, Request r);

    std::mutex m_lock;
    bool m_running = false;
    std::string m_dir;
    PeerId m_self;
    // Held open from Start to Stop, since the flock belongs to this descriptor; closing it makes
    // the process look dead to the others.
    int m_lockFd = -1;
    int m_listenFd = -1;
    // An eventfd that Stop writes to, so that Serve wakes from a poll that may have no timeout.
    int m_stopFd = -1;
    std::thread m_thread;
    // The handles from m_nextHandle up to, but not including, m_endHandle are reserved for this
    // process; when the two are equal the block is used up.
    HWND m_nextHandle = 0;
    HWND m_endHandle = 0;
    // Windows whose files this process has written and not yet removed; Stop deletes what is still
    // here.
    std::set<HWND> m_published;
};

bool Bus::Start() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_running) return true;
    m_dir = BusDirectory();
    if (!PreparePrivateFolder(m_dir)) return false;
    m_self = PeerId{getpid(), RandomNonce()};
    const std::string base = PeerBase(m_self);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = base + ".sock";
    // sun_path must hold the path and its closing zero; with the 108 bytes Linux has there, 107
    // characters is the most. The test comes before any file is made, so there is nothing to undo.
    if (sockPath.size() >= sizeof addr.sun_path) return false;
    memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);

    const std::string lockTemp = base + ".new";
    m_lockFd = open(lockTemp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_lockFd < 0) return false;
    // The lock is taken under the .new name, which Alive and Sweep do not look at. Created
    // directly as .lock, the file could be probed before flock ran, and this process would be
    // judged dead and its file removed.
    if (flock(m_lockFd, LOCK_EX | LOCK_NB) != 0 ||
        rename(lockTemp.c_str(), (base + ".lock").c_str()) != 0) {
        close(m_lockFd);
        unlink(lockTemp.c_str());
        m_lockFd = -1;
        return false;
    }
    m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // From here a failure must undo everything done so far: both descriptors, the socket file, the
    // lock file and the lock itself. All three fields go back to -1.
    if (m_listenFd < 0 || m_stopFd < 0 ||
        bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_listenFd, 64) != 0) {
        if (m_listenFd >= 0) close(m_listenFd);
        if (m_stopFd >= 0) close(m_stopFd);
        unlink(sockPath.c_str());
        unlink((base + ".lock").c_str());
        close(m_lockFd);
        m_listenFd = m_stopFd = m_lockFd = -1;
        return false;
    }
    // An empty block makes the first NewHandle after each start go to the handles file.
    m_nextHandle = m_endHandle = 0;
    m_running = true;
    // The thread starts after the folder, the identity and the descriptors are set, because Serve
    // uses them without m_lock. SetRemoteWindows comes last, so window code gets to the bus only
    // once it is up.
    m_thread = std::thread([this] { Serve(); });
    SetRemoteWindows(this);
    return true;
}

void Bus::Stop() {
    std::set<HWND> published;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (!m_running) return;
        // Once this is false, NewHandle and Publish turn callers away, so no window can be added
        // after the set is swapped out below. The lock is released before the join, so the join
        // does not keep other callers of m_lock waiting.
        m_running = false;
        SetRemoteWindows(nullptr);
        published.swap(m_published);
    }
    uint64_t one = 1;
    ssize_t n = write(m_stopFd, &one, sizeof one);
    (void)n;
    // Serve polls m_listenFd and m_stopFd, so they may be closed only after the thread has ended;
    // otherwise it could poll a number already reused for another file.
    m_thread.join();
    const std::string base = PeerBase(m_self);
    close(m_listenFd);
    close(m_stopFd);
    unlink((base + ".sock").c_str());
    for (HWND h : published) unlink(WindowPath(h).c_str());
    // The lock goes last: until the socket and window files are removed, this process still counts
    // as alive.
    unlink((base + ".lock").c_str());
    close(m_lockFd);
    m_listenFd = m_stopFd = m_lockFd = -1;
}

// Judges by the lock alone: if it can be taken, its holder has ended. The probe asks for a shared
// lock, so two processes probing the same dead owner both succeed and neither mistakes the other
// for a live one. Finding an owner dead also deletes its socket and lock file, a side effect Sweep
// relies on. Without a lock file the answer is false.
bool Bus::Alive(const PeerId& id) {
    if (id == m_self) return true;
    const std::string base = PeerBase(id);
    int fd = open((base + ".lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    bool alive = false;
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        flock(fd, LOCK_UN);
    } else {
        alive = errno == EWOULDBLOCK;
    }
    close(fd);
    if (!alive) {
        unlink((base + ".sock").c_str());
        unlink((base + ".lock").c_str());
    }
    return alive;
}

// Handles below kFirstBusHandle are refused without touching the disk. The record may belong to
// this process or to a dead one; LiveWindow sorts that out.
std::optional<WindowRecord> Bus::ReadWindow(HWND h) {
    std::string text;
    if (h < kFirstBusHandle || !ReadSmallFile(WindowPath(h), &text)) return std::nullopt;
    return ParseWindowFile(text);
}

std::optional<WindowRecord> Bus::LiveWindow(HWND h) {
    auto info = ReadWindow(h);
    if (!info || info->owner == m_self) return std::nullopt;  // ours are found locally
    if (!Alive(info->owner)) {
        unlink(WindowPath(h).c_str());
        return std::nullopt;
    }
    return info;
}

HWND Bus::NewHandle() {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_running) return 0;
    // Takes a new block: the number in the file is where it starts, and that number plus 64 is
    // written back under the lock. If the file holds N, this process hands out N to N + 63 and the
    // next one starts at N + 64.
    if (m_nextHandle == m_endHandle) {
        int fd =
            open((m_dir + "/handles").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return 0;
        if (flock(fd, LOCK_EX) != 0) {
            close(fd);
            return 0;
        }
        unsigned char b[4] = {};
        uint64_t next = kFirstBusHandle;
        if (pread(fd, b, 4, 0) == 4) next = GetLe32(b);
        // A new or short file leaves next at kFirstBusHandle. A number below that, or so high that
        // a whole block would not fit in 32 bits, starts over there too.
        if (next < kFirstBusHandle || next > 0xFFFFFFFFull - kHandleBlock) next = kFirstBusHandle;
        SetLe32(b, uint32_t(next + kHandleBlock));
        const bool ok = pwrite(fd, b, 4, 0) == 4;
        flock(fd, LOCK_UN);
        close(fd);
        // If the new number was not written, the block is not used, since another process could
        // read the old number and take the same handles.
        if (!ok) return 0;
        m_nextHandle = HWND(next);
        m_endHandle = HWND(next + kHandleBlock);
    }
    return m_nextHandle++;
}

void Bus::Publish(HWND h, const std::string& cls, const std::string& title, uint32_t style) {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_running) return;
    const std::string path = WindowPath(h);
    // The record is written under a second name and renamed over the real one, so readers see
    // either the old record or the whole new one. The suffix makes the name longer than 9
    // characters, which keeps FindWindow and Sweep from taking it for a window. Publishing a
    // handle again replaces its record.
    const std::string temp = path + ".t" + std::to_string(m_self.pid);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    const std::string text = FormatWindowFile(WindowRecord{m_self, style, cls, title});
    const bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return;
    }
    m_published.insert(h);
}

void Bus::Unpublish(HWND h) {
    std::lock_guard<std::mutex> g(m_lock);
    // Only a handle this process has published leads to a deletion; any other value is ignored, so
    // another process's file cannot be removed this way.
    if (!m_published.erase(h)) return;
    unlink(WindowPath(h).c_str());
}

// 0 for a handle that is unknown, whose owner is dead, or that belongs to this process, as
// LiveWindow leaves out our own windows.
pid_t Bus::OwnerProcess(HWND h) {
    auto info = LiveWindow(h);
    return info ? info->owner.pid : 0;
}

// A null className or windowName matches everything. Classes are compared without regard to case,
// titles exactly. Child windows and our own are passed over.
HWND Bus::FindWindow(const char* className, const char* windowName) {
    std::vector<HWND> handles;
    if (DIR* d = opendir(m_dir.c_str())) {
        while (dirent* e = readdir(d)) {
            uint64_t h;
            const std::string name = e->d_name;
            if (name.size() == 9 && name[0] == 'w' && ParseNumber(name.substr(1), 16, 8, &h))
                handles.push_back(HWND(h));
        }
        closedir(d);
    }
    // readdir gives names in no set order; sorting makes the lowest matching handle win each time.
    std::sort(handles.begin(), handles.end());
    for (HWND h : handles) {
        auto info = ReadWindow(h);
        if (!info || info->owner == m_self || (info->style & WS_CHILD)) continue;
        if (className && GbkCompareNoCase(info->className, className) != 0) continue;
        if (windowName && info->title != windowName) continue;
        // Checked last, because it reads the file again and probes the owner's lock; windows that
        // do not match are spared that cost. A match with a dead owner is removed and the search
        // goes on.
        if (LiveWindow(h)) return h;
    }
    return 0;
}

// Returns a descriptor the caller must close, or -1. The socket does not block, so a receiver
// whose queue of waiting connections is full makes connect fail at once instead of holding up the
// caller.
int Bus::Connect(const PeerId& id) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = PeerBase(id) + ".sock";
    if (path.size() >= sizeof addr.sun_path) return -1;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Starts its own kIoTimeoutMs, so time spent writing the request does not shorten it.
bool ReadReply(int fd, uint32_t* status, uint64_t* answer) {
    unsigned char b[kReplySize];
    return ReadAll(fd, b, sizeof b, After(kIoTimeoutMs)) && DecodeReply(b, status, answer);
}

// Returns 1 only after the receiver has confirmed that it accepted the message, not that the
// window has handled it. WM_COPYDATA cannot be posted: HandleRequest answers it with kStatusGone,
// which gives 0 here.
BOOL Bus::Post(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    auto info = LiveWindow(h);
    if (!info) return 0;
    Request r;
    r.kind = kKindPost;
    r.target = h;
    r.message = message;
    r.wParam = wParam;
    r.lParam = uint64_t(lParam);
    int fd = Connect(info->owner);
    if (fd < 0) return 0;
    uint32_t status = kStatusBad;
    uint64_t answer = 0;
    const bool ok = WriteAll(fd, EncodeRequest(r), After(kIoTimeoutMs)) &&
                    ReadReply(fd, &status, &answer) && status == kStatusOk;
    close(fd);
    return ok ? 1 : 0;
}

BOOL Bus::Send(HWND h, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
               DWORD_PTR* result) {
    const bool forever = timeoutMs == INFINITE;
    // Fixed before the window is looked up, so the lookup, connecting and writing all count
    // against the caller's timeout. For INFINITE the value is a filler that is not used.
    const auto deadline = After(forever ? 0 : int(std::min<UINT>(timeoutMs, 1u << 30)));
    auto info = LiveWindow(h);
    if (!info) return 0;
    Request r;
    r.kind = kKindSend;
    r.target = h;
    r.message = message;
    r.wParam = wParam;
    // The record's bytes travel in place of the pointer, and lParam stays 0 on the wire. Data
    // above kMaxData is refused here, as the receiver's DecodeRequestHead would reject it anyway.
    if (message == WM_COPYDATA) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!cds || cds->cbData > kMaxData) return 0;
        r.dwData = cds->dwData;
        if (cds->lpData && cds->cbData)
            r.data.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    } else {
        r.lParam = uint64_t(lParam);
    }
    int fd = Connect(info->owner);
    if (fd < 0) return 0;
    // Writing gets the shorter of the two limits: with a timeout of 500 ms it has 500, with 5000
    // it has 2000, and with INFINITE also 2000.
    auto writeBy = forever ? After(kIoTimeoutMs) : std::min(deadline, After(kIoTimeoutMs));
    bool ok = WriteAll(fd, EncodeRequest(r), writeBy);
    // The receiver answers once its window has handled the message; meanwhile messages sent to
    // this thread are handled, so that the receiver may send back.
    if (ok) ok = WaitHandlingSent(fd, POLLIN, flags, forever ? INFINITE : UINT(LeftMs(deadline)));
    uint32_t status = kStatusBad;
    uint64_t answer = 0;
    ok = ok && ReadReply(fd, &status, &answer) && status == kStatusOk;
    close(fd);
    if (ok && result) *result = DWORD_PTR(answer);
    return ok ? 1 : 0;
}

// Clears up after processes that ended without Stop. Window files that cannot be read or whose
// owner is dead are deleted. Names are collected first, so the folder is not changed while it is
// being listed.
void Bus::Sweep() {
    std::vector<std::string> names;
    if (DIR* d = opendir(m_dir.c_str())) {
        while (dirent* e = readdir(d)) names.push_back(e->d_name);
        closedir(d);
    }
    for (const std::string& name : names) {
        uint64_t h;
        if (name.size() == 9 && name[0] == 'w' && ParseNumber(name.substr(1), 16, 8, &h)) {
            auto info = ReadWindow(HWND(h));
            if (!info || (!(info->owner == m_self) && !Alive(info->owner)))
                unlink((m_dir + "/" + name).c_str());
            continue;
        }
        // p<pid>-<nonce>.lock of a process that is gone
        const size_t dash = name.find('-');
        // The length must fit the place of the dash: in p12-<16 digits>.lock the dash is at 3 and
        // the whole is 3 + 1 + 16 + 5 = 25 characters.
        if (name.size() > 5 && name[0] == 'p' && dash != std::string::npos &&
            name.size() == dash + 1 + 16 + 5 && name.compare(name.size() - 5, 5, ".lock") == 0) {
            uint64_t pid, nonce;
            if (ParseNumber(name.substr(1, dash - 1), 10, 10, &pid) &&
                ParseNumber(name.substr(dash + 1, 16), 16, 16, &nonce))
                Alive(PeerId{pid_t(pid), nonce});
        }
    }
}

// A connection whose request is still coming in. Every request must arrive whole within
// kIoTimeoutMs of its connection being taken; connections are read side by side, so one that is
// slow or silent holds up no other.
struct Bus::Incoming {
    // Owned by the list in Serve until ReadIncoming passes it to HandleRequest and leaves -1 here.
    int fd = -1;
    pid_t sender = 0;
    SteadyClock::time_point deadline;
    unsigned char head[kRequestSize];
    // Bytes of head filled so far; a head may arrive in several pieces, over several rounds of
    // poll.
    size_t headGot = 0;
    bool haveHead = false;
    uint32_t dataLen = 0;
    Request request;
};

void Bus::Serve() {
    Sweep();
    std::vector<Incoming> incoming;
    std::vector<pollfd> fds;
    for (;;) {
        // Slots 0 and 1 are the listening socket and the stop signal, so connection i is in slot i
        // + 2.
        fds.assign({{m_listenFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}});
        auto next = SteadyClock::time_point::max();
        for (const Incoming& c : incoming) {
            fds.push_back({c.fd, POLLIN, 0});
            next = std::min(next, c.deadline);
        }
        // Sleeps until the nearest deadline, so a silent connection is dropped on time; with no
        // connections it waits without limit.
        const int timeout = incoming.empty() ? -1 : LeftMs(next);
        if (poll(fds.data(), nfds_t(fds.size()), timeout) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents) break;
        const auto now = SteadyClock::now();
        // Reads what each connection has; those done, failed or past their time leave the list.
        size_t kept = 0;
        for (size_t i = 0; i < incoming.size(); ++i) {
            Incoming& c = incoming[i];
            // Waiting bytes are read before the deadline is looked at, so a request that they
            // complete is still handled even if its time has just run out.
            const bool stays = (!fds[i + 2].revents || ReadIncoming(c)) && now < c.deadline;
            // After a handled request fd is -1 and belongs to the Connection, so it is not closed
            // here.
            if (!stays && c.fd >= 0) close(c.fd);
            if (stays) {
                // The connections that stay move down over those that left; the test avoids moving
                // an element onto itself, which could lose its strings.
                if (kept != i) incoming[kept] = std::move(c);
                ++kept;
            }
        }
        incoming.resize(kept);
        // New connections are taken only after the pass above, because adding or erasing entries
        // earlier would break the match between incoming[i] and fds[i + 2].
        if (fds[0].revents & POLLIN) AcceptAll(&incoming);
    }
    for (Incoming& c : incoming) close(c.fd);
}

void Bus::AcceptAll(std::vector<Incoming>* incoming) {
    for (;;) {
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        ucred cred{};
        socklen_t len = sizeof cred;
        // The kernel supplies these credentials, not the message, so the pid passed on as the
        // sender cannot be chosen by the peer.
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred ||
            cred.uid != geteuid() || cred.pid <= 0) {
            close(fd);  // only processes of this user speak on the bus
            continue;
        }
        if (incoming->size() == kMaxIncoming) {
            // Full of connections that have sent nothing whole: the one nearest its end goes.
            auto oldest = std::min_element(
                incoming->begin(), incoming->end(),
                [](const Incoming& a, const Incoming& b) { return a.deadline < b.deadline; });
            close(oldest->fd);
            incoming->erase(oldest);
        }
        Incoming c;
        c.fd = fd;
        c.sender = cred.pid;
        c.deadline = After(kIoTimeoutMs);
        incoming->push_back(std::move(c));
    }
}

// Reads until the request is whole or nothing more is waiting. The head comes first and fixes
// dataLen; a request without data is complete at that point and is handled in the same round.
bool Bus::ReadIncoming(Incoming& c) {
    for (;;) {
        ssize_t n;
        if (!c.haveHead) {
            n = recv(c.fd, c.head + c.headGot, kRequestSize - c.headGot, MSG_DONTWAIT);
            if (n > 0) {
                c.headGot += size_t(n);
                if (c.headGot < kRequestSize) continue;
                c.haveHead = true;
                if (!DecodeRequestHead(c.head, &c.request, &c.dataLen)) {
                    SendReply(c.fd, kStatusBad, 0);
                    return false;
                }
                c.request.data.reserve(std::min<size_t>(c.dataLen, 1 << 16));
            }
        } else {
            // Grows with the bytes that came, not with the length the head claims.
            char chunk[1 << 16];
            // Never asks for more than is missing. With 100000 bytes announced, the first read
            // takes at most 65536 and, if it gets them all, the next at most 34464.
            const size_t want = std::min(sizeof chunk, c.dataLen - c.request.data.size());
            n = recv(c.fd, chunk, want, MSG_DONTWAIT);
            if (n > 0) c.request.data.append(chunk, size_t(n));
        }
        if (c.haveHead && c.request.data.size() == c.dataLen) {
            // exchange hands the descriptor over and leaves -1 behind, so Serve does not close it
            // a second time.
            HandleRequest(std::exchange(c.fd, -1), c.sender, std::move(c.request));
            return false;
        }
        if (n == 0) return false;  // closed before its request was whole
        // Nothing waiting, or a signal: the connection stays and the next poll takes it up again.
        // Any other error ends it.
        if (n < 0) return errno == EAGAIN || errno == EINTR;
    }
}

void Bus::HandleRequest(int fd, pid_t sender, Request r) {
    // Shared with the answer callback below, so the connection outlives this call and stays open
    // until the window has answered or the message is dropped.
    auto conn = std::make_shared<Connection>(fd);
    if (r.kind == kKindPost) {
        const bool ok =
            r.message != WM_COPYDATA &&
            DeliverRemotePost(r.target, r.message, WPARAM(r.wParam), LPARAM(r.lParam), sender);
        SendReply(fd, ok ? kStatusOk : kStatusGone, 0);
        return;
    }
    if (r.message == WM_COPYDATA && r.wParam != 0) {
        // A record names the window it comes from: that window must be the sender's.
        pid_t owner = 0;
        // A wParam beyond 32 bits cannot be a handle; owner stays 0, which never equals a sender,
        // and the request is refused.
        if (r.wParam <= 0xFFFFFFFFu) GetWindowThreadProcessId(HWND(r.wParam), &owner);
        if (owner != sender) {
            SendReply(fd, kStatusRefused, 0);
            return;
        }
    }
    // Only queues the message, so Serve can go on reading other connections while the window
    // works. For WM_COPYDATA lParam is passed as 0, since the record goes in r.data and r.dwData.
    const bool queued = DeliverRemoteSend(
        r.target, r.message, WPARAM(r.wParam), r.message == WM_COPYDATA ? 0 : LPARAM(r.lParam),
        sender, std::move(r.data), uintptr_t(r.dwData), [conn](bool handled, LRESULT answer) {
            SendReply(conn->fd, handled ? kStatusOk : kStatusGone, uint64_t(answer));
        });
    if (!queued) SendReply(fd, kStatusGone, 0);
}

// Built on the first call, which the language makes once even when several threads arrive
// together. A destructor run with m_thread still going would end the process.
Bus& TheBus() {
    static Bus* bus = new Bus;  // never destroyed: window threads may still reach it at exit
    return *bus;
}

}  // namespace

bool BusStart() {
    return TheBus().Start();
}

void BusStop() {
    TheBus().Stop();
}

bool BusIsRunning() {
    return TheBus().Running();
}

bool PreparePrivateFolder(const std::string& dir) {
    if (dir.empty()) return false;
    // A folder that already exists is no error here; the checks below decide whether it will do.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    // lstat does not follow links, so a symbolic link fails the S_ISDIR test even when it points
    // to a folder of this user.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // Any right for group or others, as in 0755, is taken away; a folder that is already closed to
    // them is left as it is.
    if ((st.st_mode & 077) && chmod(dir.c_str(), 0700) != 0) return false;
    return true;
}

std::string BusDirectory() {
    // A variable that is set but empty counts as not set, here and for XDG_RUNTIME_DIR.
    if (const char* dir = getenv("QSJP_BUS_DIR"); dir && *dir) return dir;
    if (const char* run = getenv("XDG_RUNTIME_DIR"); run && *run)
        return std::string(run) + "/qsjp-bus";
    return "/tmp/qsjp-bus-" + std::to_string(geteuid());
}

}  // namespace plat
