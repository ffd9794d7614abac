// The bus's side of the window module: how windows of other processes are reached, and how
// messages from other processes enter this process's queues. Only platform/bus uses it.
#pragma once
#include <functional>
#include <string>

#include "platform/window.h"

namespace plat {

// Handles from this value up are handed out by the bus and unique across its processes;
// those below belong to one process.
inline constexpr HWND kFirstBusHandle = 0x01000000;

class RemoteWindows {
public:
    virtual ~RemoteWindows() = default;
    virtual HWND NewHandle() = 0;  // 0 when none can be had
    virtual void Publish(HWND hwnd, const std::string& className, const std::string& title,
                         uint32_t style) = 0;
    virtual void Unpublish(HWND hwnd) = 0;
    // Windows of other processes.
    virtual pid_t OwnerProcess(HWND hwnd) = 0;  // 0 when it is not a live window
    virtual HWND FindWindow(const char* className, const char* windowName) = 0;
    virtual BOOL Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual BOOL Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                      UINT timeoutMs, DWORD_PTR* result) = 0;
};

// Installs the bus (nullptr: none). Windows that exist already stay private to the process.
void SetRemoteWindows(RemoteWindows* remote);

// A message from another process for a window of this one: false when the window is gone or
// does not take such messages from outside.
bool DeliverRemotePost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, pid_t sender);
// The same for a sent message; data (with dwData) becomes the COPYDATASTRUCT of WM_COPYDATA.
// done(handled, answer) runs once, on the window's thread, or not at all when this is false.
bool DeliverRemoteSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, pid_t sender,
                       std::string data, uintptr_t dwData, std::function<void(bool, LRESULT)> done);
// Waits for fd to become ready for events; while waiting, handles the messages sent to this
// thread unless flags has SMTO_BLOCK. false when the time passed first.
bool WaitHandlingSent(int fd, short events, UINT flags, uint32_t timeoutMs);

}  // namespace plat
