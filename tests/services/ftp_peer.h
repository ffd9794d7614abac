// A small FTP peer on 127.0.0.1 for tests of uploads: it keeps the commands it heard and the
// files stored.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// One control connection at a time: USER, PASS (only `password` logs in), TYPE, PORT (the data
// connection to the client), STOR (reads the file), QUIT; anything else answers 502.
class FtpPeer {
public:
    // The port is left at zero, so the system picks a free one, and getsockname reads it back for
    // Host. The socket listens before the constructor returns, so a client may connect at once.
    explicit FtpPeer(std::string password) : m_password(std::move(password)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_listen, 4);
        // Started in the body and not in the initialiser list: m_thread is declared before the
        // mutex and the lists, which Serve needs fully constructed.
        m_thread = std::thread([this] { Serve(); });
    }
    // The shutdown wakes the accept in Serve, which then returns and lets the thread end. A
    // session still open is waited for in join, so the client has to say QUIT or close its
    // connection first.
    ~FtpPeer() {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::vector<std::string> Commands() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }
    std::string Stored(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& f : m_files)
            if (f.first == path) return f.second;
        return "<none>";
    }

private:
    // Sessions run one after the other on this thread; further clients wait in the listen queue.
    void Serve() {
        for (;;) {
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0) return;
            Session(c);
            ::close(c);
        }
    }
    static void Say(int c, const std::string& line) {
        const std::string text = line + "\r\n";
        (void)!::write(c, text.data(), text.size());
    }
    void Session(int c) {
        Say(c, "220 ready");
        std::string buffer, user;
        sockaddr_in data{};
        char chunk[512];
        for (;;) {
            // A read can bring half a line or several. After "USER a\r\nPA" the first line is
            // handled and "PA" stays in the buffer until the rest arrives.
            const size_t eol = buffer.find("\r\n");
            if (eol == std::string::npos) {
                const ssize_t n = ::read(c, chunk, sizeof chunk);
                if (n <= 0) return;
                buffer.append(chunk, size_t(n));
                continue;
            }
            const std::string line = buffer.substr(0, eol);
            buffer.erase(0, eol + 2);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The password is masked before it is kept, so a test can search the commands for
                // it and find only what the client sent elsewhere.
                m_commands.push_back(line.rfind("PASS ", 0) == 0 ? "PASS ***" : line);
            }
            const std::string verb = line.substr(0, line.find(' '));
            // Splits at the first blank only, so a path with blanks stays whole: "STOR /a b" gives
            // "/a b". A verb alone gives an empty argument.
            const std::string arg = line.size() > verb.size() ? line.substr(verb.size() + 1) : "";
            if (verb == "USER") {
                Say(c, "331 password");
            } else if (verb == "PASS") {
                // Only the answer differs, as no login state is kept: a test of a refused login
                // relies on the client stopping at 530.
                Say(c, arg == m_password ? "230 in" : "530 refused");
            } else if (verb == "PWD") {
                Say(c, "257 \"/\"");
            } else if (verb == "TYPE") {
                Say(c, "200 type");
            } else if (verb == "PORT") {
                unsigned h[4], p[2];
                if (std::sscanf(arg.c_str(), "%u,%u,%u,%u,%u,%u", &h[0], &h[1], &h[2], &h[3], &p[0],
                                &p[1]) != 6) {
                    Say(c, "501 port");
                    continue;
                }
                data.sin_family = AF_INET;
                data.sin_addr.s_addr = htonl(h[0] << 24 | h[1] << 16 | h[2] << 8 | h[3]);
                // The port comes as two numbers, high byte first: 8,73 stands for 8 * 256 + 73 =
                // 2121.
                data.sin_port = htons(uint16_t(p[0] << 8 | p[1]));
                Say(c, "200 port");
            } else if (verb == "STOR") {
                Say(c, "150 sending");
                const int d = ::socket(AF_INET, SOCK_STREAM, 0);
                // The peer connects to the client here, at the address of the last PORT, so that
                // command has to come before STOR.
                if (::connect(d, reinterpret_cast<sockaddr*>(&data), sizeof data) != 0) {
                    ::close(d);
                    Say(c, "425 no data connection");
                    continue;
                }
                // No size is announced: the file ends when the client closes the data connection.
                std::string body;
                ssize_t n;
                while ((n = ::read(d, chunk, sizeof chunk)) > 0) body.append(chunk, size_t(n));
                ::close(d);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    // Kept before the 226 goes out, so a client that has heard of its success can
                    // rely on Stored finding the file.
                    m_files.emplace_back(arg, body);
                }
                Say(c, "226 stored");
            } else if (verb == "QUIT") {
                Say(c, "221 bye");
                return;
            } else {
                Say(c, "502 no");
            }
        }
    }

    std::string m_password;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    // Guards the two lists below, which the serving thread fills while the test reads them.
    std::mutex m_mutex;
    std::vector<std::string> m_commands;
    std::vector<std::pair<std::string, std::string>> m_files;
};
