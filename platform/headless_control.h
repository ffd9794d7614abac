// The headless display's control socket, for end-to-end tests that drive a whole client from
// another process. Only when QSJP_HEADLESS_CONTROL names a socket is it served: the value is a
// plain file name, and the socket is made in the per-user bus folder (BusDirectory(), mode
// 0700), mode 0600. A peer whose user (SO_PEERCRED) is not this process's is closed at once,
// unanswered. Without the variable, or with the SDL display, there is no socket.
//
// Protocol: a connection carries any number of requests, one at a time. A request is one line
// of UTF-8 ending in '\n' (at most 8192 bytes), words parted by single spaces. The answer is one
// line, "ok" with its fields or "err REASON", and for "frame" and the queries that line ends in
// a byte count N and exactly N bytes follow it. Positions are in the target window's client
// area; the target is the window "window" chose, else the largest window presented (the lowest
// handle of equals).
//
//   windows               ok N      + lines "HWND WIDTH HEIGHT PRESENTS", one per presented window
//   window HWND           ok        the target of this connection's requests (0: the default)
//   frame                 ok HWND WIDTH HEIGHT PRESENTS N  + the last presented frame: N =
//                                   WIDTH x HEIGHT x 4 bytes, words 0x00RRGGBB little-endian,
//                                   rows top to bottom
//   move X Y              ok        the pointer moves there
//   down B X Y / up B X Y ok        the pointer moves there and button B (left, right or
//                                   middle) is pressed or released
//   click X Y             ok        move, left press and release there
//   wheel N               ok        N notches (positive: away from the user)
//   keydown VK / keyup VK ok        a virtual-key code, decimal
//   key VK                ok        pressed and released
//   type TEXT             ok        the rest of the line typed (UTF-8) into the target window
//   NAME [ARGUMENT]       ok N      + the answer of the query NAME, which the program registered
//                                   (SetHeadlessQuery), run on the thread that registered it
//
// The client program registers its queries: "object NAME" (the framework's) answers "VISIBLE
// LEFT TOP RIGHT BOTTOM ENABLED" of the engine object of that name (flags 0 or 1), "objects"
// (the framework's) every object, a line "ID PARENT VISIBLE LEFT TOP RIGHT BOTTOM ENABLED CLASS
// NAME" each (PARENT 0 and NAME "-" for none); the game's
// "chat" answers the chat box's text (lines end in '\n'), "hand" the own hand's cards left to
// right, a line "ID FACE_UP RAISED VISIBLE LEFT TOP RIGHT BOTTOM" each, "users" the user list's
// column titles and then its rows, a line each with the cells parted by tabs. An unknown object
// answers "err no object NAME".
#pragma once
#include <functional>
#include <string>

namespace plat {

class HeadlessDisplay;

// A query's answer (UTF-8) for its argument; false with the reason in *answer when it has none.
using HeadlessQuery = std::function<bool(const std::string& argument, std::string* answer)>;

// Registers the query under the name for the calling thread: it runs there, between that
// thread's messages, while the peer waits (at most 5 s). The same name again replaces it;
// nullptr removes it. Nothing is kept while the socket is not served.
void SetHeadlessQuery(const std::string& name, HeadlessQuery query);
// Removes every query the calling thread registered (before what they reach goes away).
void ClearHeadlessQueries();

// Serves the socket named by QSJP_HEADLESS_CONTROL for the display; false (and no socket)
// without the variable, with a name that is not a plain file name, or when the socket cannot
// be made. InitDisplay calls it for the headless display.
bool StartHeadlessControl(HeadlessDisplay* display);
// Closes the socket and every connection, and removes the socket file.
void StopHeadlessControl();
bool HeadlessControlServing();
// Where the socket of that name is: the bus folder and the name; "" when the name is not a
// plain file name.
std::string HeadlessControlPath(const std::string& name);

}  // namespace plat
