// qsjp-hall: the stand-in game hall. It writes the hall's settings files, puts its window on
// the bus, starts the client with the hall's command line, talks to it (see hall_frame.h for
// the commands it takes on standard input) and prints everything it hears, then the client's
// exit code. The channel key is [Hall] Key of keys.ini in the hall's folder, the folder of
// this program (QSJP_PROGRAM_DIR overrides it), which is also the hall root.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/net_helpers.h"
#include "platform/bus.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/window.h"
#include "tools/hall/hall_frame.h"

// Runs one client from start to exit in a single thread. The steps before the loop depend on each
// other: the frame needs the key, the window needs the bus, and the client's command line carries
// the window's handle, so the client starts last. The loop then serves three sources in turn:
// command lines from standard input, window messages, and the client's exit, which alone ends it.
// Closing standard input only asks the frame to quit.
extern char** environ;

namespace {

using namespace plat;

// True only when the text converts to the full 16 bytes. The result is kept in ok first because
// the hex text is overwritten on success and failure alike.
bool ReadKey(const std::string& path, uint8_t key[16]) {
    std::string text = GetPrivateProfileString("Hall", "Key", "", path);
    const bool ok = HexToBytes(text, key, 16) == 1;
    std::fill(text.begin(), text.end(), '\0');
    return ok;
}

// The second file is not written when the first one fails. main goes on either way, so the printed
// line is the only sign of a failure.
bool WriteSettings() {
    const std::string systemDir = GetSystemDirectory();
    CreateDirectoryTree(systemDir);
    const std::string exePath = ProgramDir() + ProgramFileName();
    const bool ok =
        WritePrivateProfileString("SYSTEM", "ExePath", exePath.c_str(),
                                  (systemDir + "/vlmo.ini").c_str()) &&
        WritePrivateProfileString("PROXY", "Need", "0", (ProgramDir() + "ZedeVuvi.ini").c_str());
    hall::Print("settings ExePath " + GbkToUtf8(exePath) + (ok ? "" : " (not written)"));
    return ok;
}

// Gives the client's pid, or -1 when it cannot be spawned. The whole command line travels as one
// argument, quotes included, since no shell is there to split or unquote it.
pid_t StartClient(const std::string& program, const std::string& commandLine) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The hall reads its own commands from standard input; a client sharing it would take some of
    // them away.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string native = ToNativePath(program);
    char* argv[] = {const_cast<char*>(native.c_str()), const_cast<char*>(commandLine.c_str()),
                    nullptr};
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so rc is tested and not errno.
    const int rc = posix_spawn(&pid, native.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Uses the shell's convention for signals: a client killed by signal 11 gives 139.
int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

// Returns 2 for bad options or a failed setup, 1 when the client cannot be started, and 0 once it
// has exited, whatever its own exit code was.
int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(hall::HallUsage(), stdout);
        return 0;
    }
    hall::HallOptions options;
    std::string error;
    if (!hall::ParseHallOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "qsjp-hall: %s\n%s", error.c_str(), hall::HallUsage());
        return 2;
    }
    if (options.client.empty()) options.client = ProgramDir() + "qsjp";

    uint8_t key[16];
    const std::string keyFile = ProgramDir() + "keys.ini";
    if (!ReadKey(keyFile, key)) {
        std::fprintf(stderr, "qsjp-hall: no [Hall] Key of 32 hex digits in %s\n",
                     GbkToUtf8(keyFile).c_str());
        return 2;
    }
    if (!BusStart()) {
        std::fprintf(stderr, "qsjp-hall: cannot join the bus in %s\n", BusDirectory().c_str());
        return 2;
    }
    WriteSettings();
    hall::HallFrame frame(options, key);
    // The key array is zeroed as soon as the frame is constructed, so nothing further down may use
    // it.
    std::fill(std::begin(key), std::end(key), uint8_t(0));
    if (!frame.Create()) {
        std::fprintf(stderr, "qsjp-hall: cannot create the hall window\n");
        return 2;
    }
    hall::Print("window " + std::to_string(frame.m_hWnd));

    const std::string commandLine = hall::MakeClientCommandLine(options, frame.m_hWnd);
    const pid_t client = StartClient(options.client, commandLine);
    if (client <= 0) {
        hall::Print("cannot start client " + GbkToUtf8(options.client));
        return 1;
    }
    hall::Print("started client " + std::to_string(client) + " " + GbkToUtf8(commandLine));

    std::string input;
    bool inputOpen = true;
    for (;;) {
        pollfd fd{0, POLLIN, 0};
        // A client's exit does not wake this wait, so the timeout of 100 bounds how long it goes
        // unnoticed. After the end of input the descriptor is left out, because it would stay
        // readable and turn the loop into a busy one.
        const uint32_t woke = MsgWaitForFds(&fd, inputOpen ? 1 : 0, 100);
        if (inputOpen && woke == WAIT_OBJECT_0 && fd.revents) {
            char buf[1024];
            const ssize_t n = read(0, buf, sizeof buf);
            // End of input and a read error are treated alike. The loop keeps running so that the
            // client can still be served until it exits.
            if (n <= 0) {
                inputOpen = false;
                frame.Quit();
            } else {
                input.append(buf, size_t(n));
                // A read may end inside a line or bring several. From "abc\nde" the command "abc"
                // is run and "de" waits for its line end.
                for (size_t nl; (nl = input.find('\n')) != std::string::npos;) {
                    frame.OnCommand(input.substr(0, nl));
                    input.erase(0, nl + 1);
                }
            }
        }
        // The queue is emptied on every pass, whatever ended the wait, so steady input cannot hold
        // up the client's messages.
        MSG msg;
        while (PeekMessage(&msg)) DispatchMessage(&msg);
        int status = 0;
        // WNOHANG gives 0 while the client runs. Once the pid is returned the process is reaped
        // and must not be waited for again, hence the break.
        if (waitpid(client, &status, WNOHANG) == client) {
            hall::Print("client exited " + std::to_string(ExitCodeOf(status)));
            break;
        }
    }
    // The handle may already be 0 if the window went away during the loop. The window is destroyed
    // while the bus is still running.
    if (frame.m_hWnd) frame.DestroyWindow();
    BusStop();
    return 0;
}
