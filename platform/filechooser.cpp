// The open-file dialog through zenity: spawned with posix_spawnp and a pipe for its answer, on a
// detached thread that posts the chosen path to the window.
#include "platform/filechooser.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/fs.h"
#include "platform/text.h"

// Turns a dialog request into a zenity command line, runs it off the calling thread and hands the
// result back as a window message. StartOpenFileDialog builds the arguments before its thread
// starts, so the worker never touches the caller's dialog struct. The worker gets its answer from
// RunZenity, or from the installed script if there is one, and both fill the same output string.
// g_lock guards that script.
extern char** environ;

namespace plat {

namespace {

std::mutex g_lock;
FileDialogScript g_script;

// Runs zenity and keeps what it printed; false when it could not start or said Cancel.
bool RunZenity(const std::vector<std::string>& argv, std::string& out) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    // These pointers borrow from argv, which must stay unchanged until the spawn call returns.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return false;
    }
    char chunk[512];
    // The loop ends at end of file, which cannot arrive while this process still holds the write
    // end; hence the close of fds[1] above.
    for (;;) {
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n > 0) {
            out.append(chunk, size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    // Reaps the child so it does not linger as a zombie, retrying when a signal interrupts the
    // wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::vector<std::string> OpenFileDialogArgv(const OpenFileDialog& dialog) {
    std::vector<std::string> argv{"zenity", "--file-selection"};
    if (!dialog.title.empty()) argv.push_back("--title=" + GbkToUtf8(dialog.title));
    std::string start;
    if (!dialog.initialFolder.empty()) {
        start = ToNativePath(dialog.initialFolder);
        // The slash keeps folder and name apart: /home/u and a.txt give /home/u/a.txt, and with no
        // name /home/u/ still reads as a folder.
        if (start.back() != '/') start += '/';
    }
    start += GbkToUtf8(dialog.fileName);
    if (!start.empty()) argv.push_back("--filename=" + start);
    if (!dialog.pattern.empty())
        argv.push_back("--file-filter=" + GbkToUtf8(dialog.filterName) + " | " +
                       GbkToUtf8(dialog.pattern));
    return argv;
}

void SetFileDialogScript(FileDialogScript script) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_script = std::move(script);
}

// A return of 1 means only that the worker started; a cancelled or failed dialog posts no message.
int StartOpenFileDialog(const OpenFileDialog& dialog, HWND window, UINT message) {
    if (!IsWindow(window)) return 0;
    FileDialogScript script;
    {
        // Copying under the lock lets a later SetFileDialogScript proceed without affecting this
        // dialog.
        std::lock_guard<std::mutex> hold(g_lock);
        script = g_script;
    }
    std::vector<std::string> argv = OpenFileDialogArgv(dialog);
    try {
        std::thread([argv = std::move(argv), script, window, message] {
            std::string out;
            const bool ok = script ? script(argv, out) : RunZenity(argv, out);
            while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
            if (!ok || out.empty()) return;
            auto path = std::make_unique<std::string>(FromNativePath(out));
            // A successful post passes ownership of the heap string to the message's receiver,
            // which must delete it; otherwise the unique_ptr frees it.
            if (PostMessage(window, message, reinterpret_cast<WPARAM>(path.get()), 0))
                path.release();
        }).detach();
    } catch (const std::system_error&) {
        return 0;
    }
    return 1;
}

}  // namespace plat
