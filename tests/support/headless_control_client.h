// A peer of the headless display's control socket (platform/headless_control.h, where the
// protocol is): it connects to the socket a headless client serves when started with
// QSJP_HEADLESS_CONTROL, then drives that client as a user would and reads what it shows.
//
//     HeadlessControlClient control;
//     control.Connect(plat::HeadlessControlPath("e2e-1"), 10000);  // waits for the socket
//     HeadlessControlClient::Object start;
//     if (control.FindObject("btn_StartGame", &start) && start.visible)
//         control.Click(start.CentreX(), start.CentreY());
//     const std::string chat = control.Chat();                    // UTF-8
//
// Header only, POSIX only: the e2e driver and the platform's own tests share it.
#pragma once
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class HeadlessControlClient {
public:
    struct Answer {
        bool ok = false;
        std::vector<std::string> fields;  // after "ok", the byte count excepted
        std::string bytes;
        std::string error;  // after "err", or why the connection failed
    };
    struct Object {
        bool visible = false;
        bool enabled = false;
        int left = 0, top = 0, right = 0, bottom = 0;
        int CentreX() const { return (left + right) / 2; }
        int CentreY() const { return (top + bottom) / 2; }
        int Width() const { return right - left; }
        int Height() const { return bottom - top; }
    };
    // A line of "objects": an engine object with its parent's id (0: none), its class and its
    // name ("-": none).
    struct SceneObject : Object {
        int id = 0;
        int parent = 0;
        std::string type;
        std::string name;
    };
    struct Card {
        int id = -1;
        bool faceUp = false;
        bool raised = false;
        bool visible = false;
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    struct Frame {
        uint32_t hwnd = 0;
        int width = 0;
        int height = 0;
        int presents = 0;
        std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
        uint32_t Pixel(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    };

    HeadlessControlClient() = default;
    HeadlessControlClient(const HeadlessControlClient&) = delete;
    HeadlessControlClient& operator=(const HeadlessControlClient&) = delete;
    ~HeadlessControlClient() { Close(); }

    // Tries until it connects or waitMs passed (the client may not have made its socket yet).
    bool Connect(const std::string& path, int waitMs = 0) {
        Close();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        do {
            m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            if (m_fd >= 0 && path.size() < sizeof addr.sun_path) {
                std::memcpy(addr.sun_path, path.c_str(), path.size());
                if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
                    return true;
            }
            Close();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        m_pending.clear();
    }
    bool Connected() const { return m_fd >= 0; }

    // One request and its answer; bytes follow an "ok" of every request but the input ones and
    // "window".
    Answer Request(const std::string& line, int timeoutMs = 15000) {
        Answer a;
        if (m_fd < 0) {
            a.error = "not connected";
            return a;
        }
        const std::string out = line + "\n";
        if (::send(m_fd, out.data(), out.size(), MSG_NOSIGNAL) != ssize_t(out.size())) {
            a.error = "send failed";
            Close();
            return a;
        }
        std::string head;
        if (!ReadLine(&head, timeoutMs)) {
            a.error = "no answer";
            Close();
            return a;
        }
        std::istringstream words(head);
        std::string word;
        words >> word;
        if (word != "ok") {
            a.error = head.size() > 4 ? head.substr(4) : head;
            return a;
        }
        for (std::string w; words >> w;) a.fields.push_back(w);
        const std::string verb = line.substr(0, line.find(' '));
        if (!CarriesBytes(verb)) {
            a.ok = true;
            return a;
        }
        if (a.fields.empty()) {
            a.error = "no byte count";
            return a;
        }
        const size_t n = size_t(std::stoull(a.fields.back()));
        a.fields.pop_back();
        if (!ReadBytes(n, &a.bytes, timeoutMs)) {
            a.error = "bytes missing";
            Close();
            return a;
        }
        a.ok = true;
        return a;
    }

    bool Click(int x, int y) {
        return Request("click " + std::to_string(x) + " " + std::to_string(y)).ok;
    }
    bool Move(int x, int y) {
        return Request("move " + std::to_string(x) + " " + std::to_string(y)).ok;
    }
    bool Type(const std::string& utf8) { return Request("type " + utf8).ok; }
    bool Key(int vk) { return Request("key " + std::to_string(vk)).ok; }

    // The engine object of that name (UTF-8); false when there is none.
    bool FindObject(const std::string& name, Object* out) {
        const Answer a = Request("object " + name);
        if (!a.ok) return false;
        std::istringstream in(a.bytes);
        int visible = 0, enabled = 0;
        if (!(in >> visible >> out->left >> out->top >> out->right >> out->bottom >> enabled))
            return false;
        out->visible = visible != 0;
        out->enabled = enabled != 0;
        return true;
    }
    bool ObjectVisible(const std::string& name) {
        Object o;
        return FindObject(name, &o) && o.visible;
    }
    // The chat box's text (UTF-8, lines ending in '\n'); empty when there is none.
    std::string Chat() {
        const Answer a = Request("chat");
        return a.ok ? a.bytes : std::string();
    }
    // The user list as it reads (UTF-8): the column titles, then a row a line, cells parted by
    // tabs; empty when there is none.
    std::vector<std::vector<std::string>> Users() {
        std::vector<std::vector<std::string>> rows;
        const Answer a = Request("users");
        if (!a.ok) return rows;
        std::istringstream in(a.bytes);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> cells;
            std::istringstream row(line);
            for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
            rows.push_back(cells);
        }
        return rows;
    }
    // Every object of the scene, by id.
    std::vector<SceneObject> Objects() {
        std::vector<SceneObject> out;
        const Answer a = Request("objects");
        if (!a.ok) return out;
        std::istringstream in(a.bytes);
        for (std::string line; std::getline(in, line);) {
            std::istringstream row(line);
            SceneObject o;
            int visible = 0, enabled = 0;
            if (row >> o.id >> o.parent >> visible >> o.left >> o.top >> o.right >> o.bottom >>
                enabled >> o.type >> o.name) {
                o.visible = visible != 0;
                o.enabled = enabled != 0;
                out.push_back(o);
            }
        }
        return out;
    }
    // The own hand's cards, left to right.
    std::vector<Card> Hand() {
        std::vector<Card> cards;
        const Answer a = Request("hand");
        if (!a.ok) return cards;
        std::istringstream in(a.bytes);
        for (std::string line; std::getline(in, line);) {
            std::istringstream row(line);
            Card c;
            int face = 0, raised = 0, visible = 0;
            if (row >> c.id >> face >> raised >> visible >> c.left >> c.top >> c.right >>
                c.bottom) {
                c.faceUp = face != 0;
                c.raised = raised != 0;
                c.visible = visible != 0;
                cards.push_back(c);
            }
        }
        return cards;
    }
    bool GetFrame(Frame* out) {
        const Answer a = Request("frame");
        if (!a.ok || a.fields.size() != 4) return false;
        out->hwnd = uint32_t(std::stoul(a.fields[0]));
        out->width = std::stoi(a.fields[1]);
        out->height = std::stoi(a.fields[2]);
        out->presents = std::stoi(a.fields[3]);
        if (a.bytes.size() != size_t(out->width) * size_t(out->height) * 4) return false;
        out->pixels.resize(a.bytes.size() / 4);
        for (size_t i = 0; i < out->pixels.size(); ++i)
            out->pixels[i] = uint32_t(uint8_t(a.bytes[4 * i])) |
                             uint32_t(uint8_t(a.bytes[4 * i + 1])) << 8 |
                             uint32_t(uint8_t(a.bytes[4 * i + 2])) << 16;
        return true;
    }

private:
    static bool CarriesBytes(const std::string& verb) {
        static const char* const kNoBytes[] = {"window", "move",    "down",  "up",  "click",
                                               "wheel",  "keydown", "keyup", "key", "type"};
        for (const char* v : kNoBytes)
            if (verb == v) return false;
        return true;
    }
    bool Fill(int timeoutMs) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char buf[65536];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        m_pending.append(buf, size_t(n));
        return true;
    }
    bool ReadLine(std::string* out, int timeoutMs) {
        while (m_pending.find('\n') == std::string::npos)
            if (!Fill(timeoutMs)) return false;
        const size_t nl = m_pending.find('\n');
        *out = m_pending.substr(0, nl);
        m_pending.erase(0, nl + 1);
        return true;
    }
    bool ReadBytes(size_t n, std::string* out, int timeoutMs) {
        while (m_pending.size() < n)
            if (!Fill(timeoutMs)) return false;
        *out = m_pending.substr(0, n);
        m_pending.erase(0, n);
        return true;
    }

    int m_fd = -1;
    std::string m_pending;
};
