// The control socket of the headless display: one thread accepts, one thread per connection
// reads its requests and answers them. Input and frames go straight to the display, which is
// safe from any thread; queries hop to the thread that registered them through a hidden window
// of that thread, so they see the program's objects between two of its messages, never in the
// middle of a frame. A call carries only a number: a query that answers after its peer stopped
// waiting finds its call gone and writes nowhere.
#include "platform/headless_control.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/bus.h"
#include "platform/display.h"
#include "platform/window.h"

namespace plat {
namespace {

// Counted without the '\n' but with a '\r' before it: a line of 8192 bytes is served, one of 8193
// is refused.
constexpr size_t kMaxLine = 8192;
constexpr UINT kQueryTimeoutMs = 5000;
// Starts afresh for each piece sent, so it limits how long a peer may stall, not how long a large
// frame may take.
constexpr int kWriteTimeoutMs = 10000;
constexpr UINT WM_HEADLESS_QUERY = WM_APP + 0x3A1;

// One query on its way between two threads. Name and argument are set before the call enters the
// map and stay as they are, so RunCall reads them without the lock; answer and ok are written and
// read under it.
struct Call {
    std::string name;
    std::string argument;
    std::string answer;
    bool ok = false;
};

// Requests are sent to the window; the thread is what RunCall and ClearHeadlessQueries compare to
// tell whose query it is.
struct Registered {
    DWORD thread = 0;
    HWND window = 0;
    HeadlessQuery query;
};

// The lock guards the maps, the connection set and the serving flag. The descriptors and the
// display are set before the acceptor starts and the descriptors close after the threads are
// joined, so those threads use them without the lock.
struct Control {
    std::mutex lock;
    std::map<std::string, Registered> queries;
    std::map<uint64_t, std::shared_ptr<Call>> calls;
    // Numbers only count up, so a late message cannot hit a newer call by mistake.
    uint64_t nextCall = 1;
    std::map<DWORD, Window*> threadWindows;  // each thread's query window, kept with its thread

    bool serving = false;
    HeadlessDisplay* display = nullptr;
    std::string path;
    int listenFd = -1;
    int stopFd = -1;
    std::thread acceptor;
    // A reader that has ended keeps its entry here until StopHeadlessControl joins it.
    std::vector<std::thread> readers;
    std::set<int> connections;
};

// Never destroyed: connection threads may still look at it while the program exits.
Control& TheControl() {
    static Control* control = new Control;
    return *control;
}

void RunCall(uint64_t id);

// The hidden window through which a thread's queries run on that thread.
class QueryWindow final : public Window {
public:
    // The message carries the call's number in wParam. The 1 returned is not looked at: CallQuery
    // takes the outcome from the Call itself.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_HEADLESS_QUERY) return Window::WindowProc(message, wParam, lParam);
        RunCall(uint64_t(wParam));
        return 1;
    }
};

// The calling thread's query window, made at its first query; 0 when it cannot be made. It is
// left alive with its thread: queries of a thread that ended time out instead.
HWND ThreadQueryWindow() {
    Control& c = TheControl();
    const DWORD thread = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> hold(c.lock);
        auto it = c.threadWindows.find(thread);
        if (it != c.threadWindows.end() && IsWindow(it->second->m_hWnd)) return it->second->m_hWnd;
    }
    // The lock is free while the window is made. Only this thread stores under its own id, so no
    // other can fill the entry meanwhile.
    auto window = std::make_unique<QueryWindow>();
    if (!window->CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, 0, 0}, 0, 0)) return 0;
    const HWND hwnd = window->m_hWnd;
    std::lock_guard<std::mutex> hold(c.lock);
    Window*& kept = c.threadWindows[thread];
    delete kept;  // one whose window was destroyed
    kept = window.release();
    return hwnd;
}

// Works in three steps: find the call and copy the query under the lock, run the copy without it,
// store the answer under it again. A query may therefore register or remove queries, even itself,
// without blocking on the lock or destroying the function that is running.
void RunCall(uint64_t id) {
    Control& c = TheControl();
    std::shared_ptr<Call> call;
    HeadlessQuery query;
    {
        std::lock_guard<std::mutex> hold(c.lock);
        auto it = c.calls.find(id);
        if (it == c.calls.end()) return;  // the peer stopped waiting
        call = it->second;
        // Looked up again here: a query removed on this thread since the call was made is
        // never run.
        auto q = c.queries.find(call->name);
        // The name may have passed to another thread since the message was sent; its query must
        // not run here, so the call is answered with "no query".
        if (q != c.queries.end() && q->second.thread == GetCurrentThreadId())
            query = q->second.query;
    }
    std::string answer;
    const bool ok = query ? query(call->argument, &answer) : false;
    if (!query) answer = "no query " + call->name;
    // If the peer gave up while the query ran, the shared pointer still keeps the call alive, and
    // this fills an object that nobody reads.
    std::lock_guard<std::mutex> hold(c.lock);
    call->answer = std::move(answer);
    call->ok = ok;
}

// The query's answer, run on its thread and waited for.
bool CallQuery(const std::string& name, const std::string& argument, std::string* answer) {
    Control& c = TheControl();
    auto call = std::make_shared<Call>();
    call->name = name;
    call->argument = argument;
    HWND window = 0;
    uint64_t id = 0;
    {
        std::lock_guard<std::mutex> hold(c.lock);
        auto it = c.queries.find(name);
        if (it == c.queries.end()) {
            *answer = "unknown request " + name;
            return false;
        }
        window = it->second.window;
        id = c.nextCall++;
        c.calls[id] = call;
    }
    // The lock must be free here: RunCall takes it on the other thread, and holding it would make
    // the query wait until the time ran out.
    DWORD_PTR result = 0;
    const bool handled = SendMessageTimeout(window, WM_HEADLESS_QUERY, WPARAM(id), 0, SMTO_NORMAL,
                                            kQueryTimeoutMs, &result) != 0;
    std::lock_guard<std::mutex> hold(c.lock);
    // Erased whether answered or not; from here on a late RunCall finds no such number and
    // returns. An answer stored between the timeout and this line is dropped, since handled is
    // already false.
    c.calls.erase(id);
    if (!handled) {
        *answer = "query " + name + " not answered";
        return false;
    }
    *answer = call->answer;
    return call->ok;
}

// ---- the wire ----

bool WriteAll(int fd, const char* data, size_t size) {
    // The socket does not block, so send may take only part of the data; the loop moves on by what
    // was taken and polls again until there is room.
    while (size > 0) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, kWriteTimeoutMs) <= 0) return false;
        // Without MSG_NOSIGNAL a peer that has closed its end would raise SIGPIPE, which by
        // default ends the process; with it send fails and only this connection ends.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The result says whether the bytes went out, not whether the request succeeded: Serve passes it
// on, so an "err" line that was sent leaves the connection open.
bool Answer(int fd, const std::string& line, const std::string& payload = "") {
    const std::string head = line + "\n";
    return WriteAll(fd, head.data(), head.size()) &&
           (payload.empty() || WriteAll(fd, payload.data(), payload.size()));
}

// The byte count is the last field: fields "7 2 1 3" with 8 bytes of payload give "ok 7 2 1 3 8",
// and empty fields give "ok 8".
bool AnswerBytes(int fd, const std::string& fields, const std::string& payload) {
    return Answer(fd,
                  (fields.empty() ? "ok " : "ok " + fields + " ") + std::to_string(payload.size()),
                  payload);
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The whole text must be one number in the range: "12x" stops at the 'x' and is refused. strtol
// reports overflow only through errno and does not clear it, hence the reset before the call. On
// failure *out keeps its old value.
bool ParseInt(const std::string& text, long low, long high, long* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *out = v;
    return true;
}

// The connection's target: the window it chose while that lives, else the largest presented.
HWND Target(HeadlessDisplay* display, HWND chosen) {
    if (chosen && IsWindow(chosen)) return chosen;
    HWND best = 0;
    // Starting below zero lets even a window of no area be chosen. The strict comparison below
    // keeps the first of equal areas, and 0 is returned when nothing presented is alive.
    long bestArea = -1;
    for (const HeadlessDisplay::ShownWindow& w : display->ShownWindows()) {
        const long area = long(w.width) * long(w.height);
        if (IsWindow(w.hwnd) && area > bestArea) {
            best = w.hwnd;
            bestArea = area;
        }
    }
    return best;
}

// One request; false when the connection should end.
bool Serve(int fd, HeadlessDisplay* display, HWND* chosen, const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w.empty()) return Answer(fd, "err empty request");
    const std::string& verb = w[0];
    constexpr long kCoord = 1 << 20;
    long a = 0, b = 0;

    if (verb == "windows") {
        std::string list;
        for (const HeadlessDisplay::ShownWindow& s : display->ShownWindows())
            list += std::to_string(s.hwnd) + " " + std::to_string(s.width) + " " +
                    std::to_string(s.height) + " " + std::to_string(s.presents) + "\n";
        return AnswerBytes(fd, "", list);
    }
    if (verb == "window") {
        // Handle 0 skips the window check and clears the choice, which brings back the default of
        // Target.
        if (w.size() != 2 || !ParseInt(w[1], 0, 0xFFFFFFFFL, &a)) return Answer(fd, "err usage");
        if (a != 0 && !IsWindow(HWND(a))) return Answer(fd, "err no window");
        *chosen = HWND(a);
        return Answer(fd, "ok");
    }
    // Found once per request, so the move, press and release of one click all go to the same
    // window.
    const HWND target = Target(display, *chosen);
    const bool input = verb == "move" || verb == "down" || verb == "up" || verb == "click" ||
                       verb == "wheel" || verb == "keydown" || verb == "keyup" || verb == "key" ||
                       verb == "type";
    // Queries pass without a target, as they may be asked before anything has been presented.
    if ((verb == "frame" || input) && !target) return Answer(fd, "err no window");
    if (verb == "frame") {
        HeadlessDisplay::Frame frame;
        if (!display->LastFrame(target, &frame)) return Answer(fd, "err no frame");
        // Filled with zeros because the loop writes three bytes of each four: the pixel 0x00112233
        // becomes 33 22 11 00. Shifting keeps that order whatever the byte order of the machine.
        std::string bytes(frame.pixels.size() * 4, '\0');
        for (size_t i = 0; i < frame.pixels.size(); ++i) {
            const uint32_t p = frame.pixels[i];
            bytes[4 * i] = char(p & 0xFF);
            bytes[4 * i + 1] = char((p >> 8) & 0xFF);
            bytes[4 * i + 2] = char((p >> 16) & 0xFF);
        }
        return AnswerBytes(fd,
                           std::to_string(target) + " " + std::to_string(frame.width) + " " +
                               std::to_string(frame.height) + " " +
                               std::to_string(display->PresentCount(target)),
                           bytes);
    }
    if (verb == "type") {
        // "type " is five characters, so a line no longer than that has no text. The text is cut
        // from the raw line, not from the words, to keep its spaces: "type a  b" types both of
        // them.
        if (line.size() <= 5) return Answer(fd, "err usage");
        display->Type(target, line.substr(5));
        return Answer(fd, "ok");
    }
    if (verb == "move" || verb == "click") {
        if (w.size() != 3 || !ParseInt(w[1], -kCoord, kCoord, &a) ||
            !ParseInt(w[2], -kCoord, kCoord, &b))
            return Answer(fd, "err usage");
        display->MouseMove(target, int(a), int(b));
        if (verb == "click") {
            display->MouseDown(target, MouseButton::kLeft, int(a), int(b));
            display->MouseUp(target, MouseButton::kLeft, int(a), int(b));
        }
        return Answer(fd, "ok");
    }
    if (verb == "down" || verb == "up") {
        static const std::map<std::string, MouseButton> buttons = {
            {"left", MouseButton::kLeft},
            {"right", MouseButton::kRight},
            {"middle", MouseButton::kMiddle}};
        // A wrong word count is turned into "no such button", so the test below stops before it
        // reads words that are not there.
        auto button = w.size() == 4 ? buttons.find(w[1]) : buttons.end();
        if (button == buttons.end() || !ParseInt(w[2], -kCoord, kCoord, &a) ||
            !ParseInt(w[3], -kCoord, kCoord, &b))
            return Answer(fd, "err usage");
        // A real pointer is where it presses: the move comes first, so that the press goes to
        // what lies under it rather than under where the pointer was.
        display->MouseMove(target, int(a), int(b));
        if (verb == "down")
            display->MouseDown(target, button->second, int(a), int(b));
        else
            display->MouseUp(target, button->second, int(a), int(b));
        return Answer(fd, "ok");
    }
    if (verb == "wheel") {
        if (w.size() != 2 || !ParseInt(w[1], -1000, 1000, &a)) return Answer(fd, "err usage");
        display->Wheel(target, int(a));
        return Answer(fd, "ok");
    }
    if (verb == "keydown" || verb == "keyup" || verb == "key") {
        if (w.size() != 2 || !ParseInt(w[1], 1, 254, &a)) return Answer(fd, "err usage");
        // Each test leaves out only the opposite verb, so "key" passes both and is pressed, then
        // released.
        if (verb != "keyup") display->KeyDown(target, int(a));
        if (verb != "keydown") display->KeyUp(target, int(a));
        return Answer(fd, "ok");
    }
    // Any other verb is taken as a query's name, so a query registered under a built-in verb is
    // not reached. The argument is all that follows the first space: "object a b" asks "object"
    // for "a b".
    const size_t space = line.find(' ');
    const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
    std::string answer;
    if (!CallQuery(verb, argument, &answer)) {
        // A line break inside the reason would end the answer early, and the peer would take the
        // rest for its next answer. A good answer may hold line breaks because its length is sent.
        for (char& ch : answer)
            if (ch == '\n') ch = ' ';
        return Answer(fd, "err " + answer);
    }
    return AnswerBytes(fd, "", answer);
}

// Runs on the connection's own thread. The chosen window and the unfinished input live here, so
// they end with the connection.
void ReadRequests(int fd, int stopFd, HeadlessDisplay* display) {
    std::string pending;
    HWND chosen = 0;
    char buf[4096];
    for (bool open = true; open;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Looked at before the socket, so input that arrives together with the stop is not served.
        // Nobody reads the event, so it stays raised and wakes every thread that polls it.
        if (p[1].revents) break;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        pending.append(buf, size_t(n));
        // A read may bring part of a request or several: "win" and then "dows\nframe\n" serve
        // "windows" and "frame". What follows the last '\n' waits for the next read.
        for (size_t nl; open && (nl = pending.find('\n')) != std::string::npos;) {
            // The long line stays in pending, which is then over the limit as well, so the check
            // after the loop refuses it.
            if (nl > kMaxLine) break;
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            open = Serve(fd, display, &chosen, line);
        }
        if (open && pending.size() > kMaxLine) {
            Answer(fd, "err request too long");
            open = false;
        }
    }
    // Erased and closed under one lock: once closed, the number can come back from the next
    // accept, whose insert must not meet the old entry.
    Control& c = TheControl();
    std::lock_guard<std::mutex> hold(c.lock);
    if (c.connections.erase(fd)) close(fd);
}

void Accept() {
    Control& c = TheControl();
    for (;;) {
        pollfd p[2] = {{c.listenFd, POLLIN, 0}, {c.stopFd, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[1].revents) return;
        if (!(p[0].revents & POLLIN)) continue;
        // The connection must not block, since WriteAll and ReadRequests wait in poll, where time
        // limits and the stop event apply.
        const int fd = accept4(c.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        ucred cred{};
        socklen_t len = sizeof cred;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred ||
            cred.uid != geteuid()) {
            std::fprintf(stderr, "headless control: refused a peer of user %u (process %d)\n",
                         unsigned(cred.uid), int(cred.pid));
            close(fd);
            continue;
        }
        // The lock is held until both the descriptor and its thread are stored, so even a reader
        // that ends at once finds its entry to erase.
        std::lock_guard<std::mutex> hold(c.lock);
        c.connections.insert(fd);
        c.readers.emplace_back(ReadRequests, fd, c.stopFd, c.display);
    }
}

}  // namespace

std::string HeadlessControlPath(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return "";
    const std::string path = BusDirectory() + "/" + name;
    // Strictly shorter, because the terminating zero must fit in sun_path too.
    return path.size() < sizeof(sockaddr_un{}.sun_path) ? path : "";
}

bool StartHeadlessControl(HeadlessDisplay* display) {
    const char* name = std::getenv("QSJP_HEADLESS_CONTROL");
    if (!display || !name || !*name) return false;
    Control& c = TheControl();
    std::lock_guard<std::mutex> hold(c.lock);
    // A second call keeps the socket and the display of the first.
    if (c.serving) return true;
    const std::string path = HeadlessControlPath(name);
    if (path.empty() || !PreparePrivateFolder(BusDirectory())) {
        std::fprintf(stderr, "headless control: no socket for \"%s\" in %s\n", name,
                     BusDirectory().c_str());
        return false;
    }
    // A socket left by an earlier run goes; any other file stays and nothing is served.
    struct stat st;
    // lstat looks at the name itself, so a symbolic link counts as being in the way even if it
    // leads to a socket.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || unlink(path.c_str()) != 0) {
            std::fprintf(stderr, "headless control: %s is in the way\n", path.c_str());
            return false;
        }
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    // The mode is set between bind and listen: until listen no peer can connect, so none gets in
    // under the default mode.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        chmod(path.c_str(), 0600) != 0 || listen(fd, 8) != 0) {
        std::fprintf(stderr, "headless control: cannot serve %s: %s\n", path.c_str(),
                     std::strerror(errno));
        if (fd >= 0) close(fd);
        unlink(path.c_str());
        return false;
    }
    // The file goes with the process when it ends without StopHeadlessControl.
    static std::once_flag atExit;
    // Registered once however often the control is started and stopped; the serving flag tells the
    // handler whether there is a file to remove.
    std::call_once(atExit, [] {
        std::atexit([] {
            Control& control = TheControl();
            std::lock_guard<std::mutex> hold(control.lock);
            if (control.serving) unlink(control.path.c_str());
        });
    });
    c.listenFd = fd;
    c.stopFd = eventfd(0, EFD_CLOEXEC);
    c.path = path;
    c.display = display;
    c.serving = true;
    // Started last, when all that Accept reads is in place. A first connection waits for the lock
    // this function still holds.
    c.acceptor = std::thread(Accept);
    return true;
}

// The order matters: raise the stop event, join the acceptor so that no reader is added, join the
// readers, and only then close what they polled. The lock is let go for the joins because both
// kinds of thread may need it to finish.
void StopHeadlessControl() {
    Control& c = TheControl();
    std::vector<std::thread> readers;
    {
        std::lock_guard<std::mutex> hold(c.lock);
        if (!c.serving) return;
        c.serving = false;
        const uint64_t one = 1;
        if (write(c.stopFd, &one, sizeof one) != ssize_t(sizeof one)) std::perror("eventfd");
    }
    c.acceptor.join();
    {
        std::lock_guard<std::mutex> hold(c.lock);
        readers.swap(c.readers);
    }
    // A reader waiting in CallQuery leaves only with its answer or at the query's time limit, so
    // this can take seconds.
    for (std::thread& t : readers) t.join();
    std::lock_guard<std::mutex> hold(c.lock);
    for (int fd : c.connections) close(fd);
    c.connections.clear();
    close(c.listenFd);
    close(c.stopFd);
    c.listenFd = c.stopFd = -1;
    unlink(c.path.c_str());
    c.path.clear();
    // The threads' query windows stay for reuse, but after a new start each query has to be
    // registered again.
    c.queries.clear();
}

bool HeadlessControlServing() {
    Control& c = TheControl();
    // Takes the lock, which is not recursive, so no caller may hold it; SetHeadlessQuery asks
    // before it locks.
    std::lock_guard<std::mutex> hold(c.lock);
    return c.serving;
}

void SetHeadlessQuery(const std::string& name, HeadlessQuery query) {
    Control& c = TheControl();
    // Removal goes by name alone, from any thread and also while nothing is served.
    if (!query) {
        std::lock_guard<std::mutex> hold(c.lock);
        c.queries.erase(name);
        return;
    }
    if (!HeadlessControlServing()) return;
    const HWND window = ThreadQueryWindow();
    if (!window) return;
    std::lock_guard<std::mutex> hold(c.lock);
    // Replacing a query also moves it to the calling thread, whose window then receives the
    // requests.
    c.queries[name] = Registered{GetCurrentThreadId(), window, std::move(query)};
}

void ClearHeadlessQueries() {
    Control& c = TheControl();
    const DWORD thread = GetCurrentThreadId();
    // A call already sent to this thread but not yet run finds its query gone in RunCall and is
    // answered with "no query".
    std::lock_guard<std::mutex> hold(c.lock);
    for (auto it = c.queries.begin(); it != c.queries.end();)
        it = it->second.thread == thread ? c.queries.erase(it) : std::next(it);
}

}  // namespace plat
