// Message boxes (MessageBox). The display backs them with a real window through
// SetMessageBoxHandler; until one is installed, and in the headless case, a box is written to
// stderr and answered with its first button, so nothing ever waits for a user who is not there.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace plat {

// Buttons and icons, with the values of the calls this replaces.
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_TYPEMASK = 0xF;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxCall {
    intptr_t owner = 0;   // owner window handle, 0 for none
    std::string text;     // GBK
    std::string caption;  // GBK; "Error" when the caller gave none
    uint32_t type = MB_OK;
};

using MessageBoxHandler = std::function<int(const MessageBoxCall&)>;

// Shows the box and answers the button chosen (IDOK, IDYES, ...). A null caption is "Error".
int MessageBox(intptr_t owner, const char* text, const char* caption, uint32_t type);

// The button a box answers when nobody can choose: its first one.
int FirstMessageBoxButton(uint32_t type);

// Installs the handler that shows boxes (the display) or records them (tests); an empty one
// restores the stderr fallback. Answers the handler that was installed before.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace plat
