// The bus between the processes of one user (the hall and the client): window messages and
// WM_COPYDATA records over Unix domain sockets in a folder of the user's own (mode 0700;
// QSJP_BUS_DIR overrides where it is). Once a process has joined, the windows it creates get
// handles unique across the bus, IsWindow and FindWindow see them from the other processes,
// PostMessage reaches them and SendMessageTimeout with WM_COPYDATA copies the record over and
// waits for the answer. Pointers never cross: other messages carry their two words as numbers,
// and a window takes from outside only what its AcceptsRemoteMessage allows.
//
// The receiver learns the sending process from the socket. A WM_COPYDATA whose wParam names a
// window is refused unless that window belongs to the sending process, and a handler can ask
// GetMessageSenderProcessId to check further. A process that dies leaves no window behind: its
// windows are seen as gone as soon as it has ended.
#pragma once
#include <string>

namespace plat {

// Joins the bus; true when joined (also when already joined). Windows made before stay private.
bool BusStart();
// Leaves the bus: this process's windows disappear from the others' view.
void BusStop();
bool BusIsRunning();
// The folder used: QSJP_BUS_DIR, else $XDG_RUNTIME_DIR/qsjp-bus, else /tmp/qsjp-bus-<uid>.
std::string BusDirectory();
// The folder exists (made when missing), is a real folder of this user's and nobody else may
// enter it (mode 0700); false when it cannot be made so.
bool PreparePrivateFolder(const std::string& dir);

}  // namespace plat
