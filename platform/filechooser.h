// The open-file dialog: zenity run with an argument vector (never a shell line) on a thread of
// its own, so the GUI thread keeps running; the chosen path comes back as a posted message.
//
//     plat::OpenFileDialog d;  d.initialFolder = ModulePath("replays\\");
//     d.filterName = "Rep file(*.kqrep)";  d.pattern = "*.kqrep";
//     plat::StartOpenFileDialog(d, hwnd, WM_MY_FILE_CHOSEN);
//     ... case WM_MY_FILE_CHOSEN: std::unique_ptr<std::string> path(
//             reinterpret_cast<std::string*>(wParam));  // GBK; the receiver frees it
//
// A cancelled dialog, a missing zenity or a gone window posts nothing. Tests install a script
// that answers in zenity's place (its stdout, and whether it said OK).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace plat {

struct OpenFileDialog {
    std::string title;          // GBK
    std::string initialFolder;  // GBK program path ('\' separates); empty: the current folder
    std::string fileName;       // proposed name inside the folder
    std::string filterName;     // "Rep file(*.kqrep)"
    std::string pattern;        // "*.kqrep"
};

// The argument vector zenity gets for the dialog (UTF-8, native path).
std::vector<std::string> OpenFileDialogArgv(const OpenFileDialog& dialog);

// 1 when the dialog's thread started, 0 when no window or no thread.
int StartOpenFileDialog(const OpenFileDialog& dialog, HWND window, UINT message);

// Answers in zenity's place: gets the argument vector, fills what zenity printed, answers true
// for OK. Null restores zenity.
using FileDialogScript =
    std::function<bool(const std::vector<std::string>& argv, std::string& out)>;
void SetFileDialogScript(FileDialogScript script);

}  // namespace plat
