// The process and the programs it starts: the command line it was given, starting another
// program (the hall, the program itself again) and the system folder where the hall keeps its
// settings. A program is started with posix_spawn and its command line as one argument, never
// through a shell, so no character of it can change what runs. Tests record starts instead.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/window.h"

namespace plat {

// The command line as the program's starter gave it: the arguments after the program's name,
// joined by one blank (the hall gives one argument). Read from the process the first time;
// SetCommandLine replaces it (main, tests).
std::string GetCommandLine();
void SetCommandLine(std::string commandLine);

inline constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;

struct STARTUPINFO {
    DWORD dwFlags = 0;
    uint16_t wShowWindow = 0;  // SW_ value, kept for the started program's first window
};

struct PROCESS_INFORMATION {
    pid_t dwProcessId = 0;
};

// Starts the program file applicationName (a program path, GBK, '\' or '/') with argv
// {program, commandLine}, or only {program} when the command line is empty or null. The new
// process inherits the environment. Answers nonzero when it runs; 0 when the path is empty or
// the file cannot be run. The child is not waited for: it outlives this process.
BOOL CreateProcess(const char* applicationName, const char* commandLine,
                   const STARTUPINFO* startup = nullptr, PROCESS_INFORMATION* info = nullptr);

// Tests: every CreateProcess goes to the recorder, which answers in its place, instead of
// starting anything. An empty function starts programs again.
using ProcessRecorder = std::function<BOOL(const std::string& applicationName,
                                           const std::string& commandLine, const STARTUPINFO&)>;
void SetProcessRecorder(ProcessRecorder recorder);

// The folder of the hall's system-wide settings, without a trailing separator: QSJP_SYSTEM_DIR,
// else the user's configuration folder ($XDG_CONFIG_HOME or ~/.config) with "qsjp".
std::string GetSystemDirectory();

}  // namespace plat
