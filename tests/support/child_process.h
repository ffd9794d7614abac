// A program the end-to-end tests start, with its standard input and output on pipes: its output
// lines are collected and can be waited for; it is killed when the test is done with it. Every
// wait is bounded.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

using Clock = std::chrono::steady_clock;
constexpr int kWaitMs = 15000;

// A program started with its standard input and output on pipes; its lines are collected.
class Child {
public:
    ~Child() {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            Wait(2000);
        }
        if (m_in >= 0) ::close(m_in);
        if (m_reader.joinable()) m_reader.join();
    }
    // The program with this process's environment, the given NAME=VALUE entries replacing or
    // adding to it.
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> entries = env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const std::string& given : env) replaced |= given.rfind(name, 0) == 0;
            if (!replaced) entries.push_back(entry);
        }
        std::vector<char*> envp;
        for (const std::string& e : entries) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        const int readFd = out[0];
        m_reader = std::thread([this, readFd] { ReadLines(readFd); });
        return rc == 0;
    }
    // Ends the program's standard input (the hall then quits its client and itself).
    void CloseInput() {
        if (m_in >= 0) ::close(m_in);
        m_in = -1;
    }
    void Write(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(m_in, text.data(), text.size()), ssize_t(text.size()));
    }
    // The first line (from `from` on) that matches, within the time; empty when none came.
    std::string WaitLine(const std::string& pattern, int ms = kWaitMs, size_t from = 0) {
        const std::regex re(pattern);
        std::unique_lock<std::mutex> hold(m_lock);
        std::string found;
        m_changed.wait_for(hold, std::chrono::milliseconds(ms), [&] {
            for (size_t i = from; i < m_lines.size(); ++i)
                if (std::regex_search(m_lines[i], re)) {
                    found = m_lines[i];
                    return true;
                }
            return false;
        });
        return found;
    }
    // The lines from the one numbered `from` on.
    std::vector<std::string> Lines(size_t from = 0) {
        std::lock_guard<std::mutex> hold(m_lock);
        return from < m_lines.size()
                   ? std::vector<std::string>(m_lines.begin() + long(from), m_lines.end())
                   : std::vector<std::string>();
    }
    size_t LineCount() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_lines.size();
    }
    // The exit code, or -1 when it still runs after the time.
    int Wait(int ms) { return WaitPid(m_pid, ms, &m_reaped); }
    static int WaitPid(pid_t pid, int ms, bool* reaped = nullptr) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        do {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                if (reaped) *reaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (Clock::now() < end);
        return -1;
    }
    pid_t Pid() const { return m_pid; }

private:
    void ReadLines(int fd) {
        std::string pending;
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
            pending.append(buf, size_t(n));
            std::lock_guard<std::mutex> hold(m_lock);
            for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
                m_lines.push_back(pending.substr(0, nl));
                pending.erase(0, nl + 1);
            }
            m_changed.notify_all();
        }
        ::close(fd);
    }

    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_in = -1;
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

}  // namespace e2e
