// The hall window: messages, records and commands.
#include "tools/hall/hall_frame.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "net/net_helpers.h"
#include "platform/text.h"

namespace hall {

using namespace plat;

namespace {

// Runs the hall's side of the channel in one window. WindowProc takes the client's messages: an
// accepted start message sets m_gameWindow and is answered with an enter record, a sign request is
// answered at once, after a timer or not at all, and WM_COPYDATA records are decoded and printed.
// OnCommand changes the state these answers depend on, and also sends records of its own, which
// needs the game window from an earlier start message. Outgoing records share one path,
// SendEncrypted, which waits for the receiver for at most the 5000 ms below.
constexpr UINT kSendTimeoutMs = 5000;

// The window messages the client and its pages post to the hall.
bool IsHallMessage(UINT message) {
    // WindowProc prints these seven but acts on only three: the two start messages and the sign
    // request. AcceptsRemoteMessage uses the same list, so a message left out here is neither let
    // in from another process nor handled.
    for (UINT m : {WM_HALL_GAME_STARTED, WM_HALL_FORWARD, WM_HALL_SHOW_USER, WM_HALL_GET_SIGN,
                   WM_HALL_MATCH_STARTED, WM_HALL_CHANGE_CLOTHING, WM_HALL_BECOME_MEMBER})
        if (m == message) return true;
    return false;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    BytesToHex(bytes.data(), int(bytes.size()), text);
    return text;
}

}  // namespace

void Print(const std::string& line) {
    // The newline is joined on first so that the line goes out in one write and is less likely to
    // be mixed with the client's output.
    std::string out = "hall: " + line + "\n";
    fwrite(out.data(), 1, out.size(), stdout);
    fflush(stdout);
}

// m_sign and m_signUser read m_options, because the parameter has been moved from by then. This
// relies on m_options being declared before them in the class, as members are initialised in
// declaration order.
HallFrame::HallFrame(HallOptions options, const uint8_t* key)
    : m_options(std::move(options)), m_sign(m_options.sign), m_signUser(m_options.userId) {
    m_aes.SetKey(key, 128);
}

bool HallFrame::Create() {
    WNDCLASS wc;
    wc.lpszClassName = kHallFrameClass;
    RegisterClass(wc);
    return CreateEx(0, kHallFrameClass, "qsjp hall", WS_POPUP, RECT{0, 0, 10, 10}, 0, 0);
}

// Does nothing without a window. The timers go first, while m_hWnd still names the window they
// belong to, and sign requests still waiting are dropped unanswered.
void HallFrame::Quit() {
    if (!m_hWnd) return;
    for (const PendingSign& p : m_pending) KillTimer(m_hWnd, p.timer);
    m_pending.clear();
    DestroyWindow();
    Print("window gone");
}

// WM_TIMER is not accepted here, so a pending sign is meant to be released only by the hall's own
// timers.
bool HallFrame::AcceptsRemoteMessage(UINT message) const {
    return message == WM_COPYDATA || IsHallMessage(message);
}

bool HallFrame::SenderOwns(HWND window) const {
    // Starts at 0 so that a handle with no owner fails the test below instead of comparing a stray
    // value.
    pid_t owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return owner != 0 && owner == GetMessageSenderProcessId();
}

LRESULT HallFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COPYDATA:
            // For WM_COPYDATA, wParam is the sending window and lParam points to the data, which
            // is valid only until this call returns.
            return OnCopyData(HWND(wParam), *reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        case WM_TIMER:
            for (size_t i = 0; i < m_pending.size(); ++i) {
                if (m_pending[i].timer != wParam) continue;
                // The entry is copied and erased before the send, since SendSign can block and
                // other messages may be handled meanwhile. KillTimer makes the timer fire once; it
                // would otherwise repeat.
                const PendingSign p = m_pending[i];
                m_pending.erase(m_pending.begin() + long(i));
                KillTimer(m_hWnd, p.timer);
                SendSign(p.window, p.requestId);
                return 0;
            }
            return Default();
        default:
            if (!IsHallMessage(message)) return Default();
            Print("message " + std::to_string(message) + " wParam " + std::to_string(wParam) +
                  " lParam " + std::to_string(lParam));
            // wParam carries the window to answer, and for a sign request lParam carries its id.
            if (message == WM_HALL_GAME_STARTED || message == WM_HALL_MATCH_STARTED)
                OnGameStarted(HWND(wParam), message == WM_HALL_MATCH_STARTED);
            else if (message == WM_HALL_GET_SIGN)
                OnGetSign(HWND(wParam), uint32_t(lParam));
            return 0;
    }
}

void HallFrame::OnGameStarted(HWND gameWindow, bool match) {
    if (!SenderOwns(gameWindow)) {
        Print("refused: window " + std::to_string(gameWindow) + " is not the sender's");
        return;
    }
    // Set only after the ownership check, so a refused message leaves the earlier game window in
    // place. It stays set even if the enter record can't be delivered.
    m_gameWindow = gameWindow;
    SendEncrypted(gameWindow, COPYDATA_ENTER,
                  match ? MakeMatchEnterRecord(m_options) : MakeEnterRecord(m_options));
}

void HallFrame::OnGetSign(HWND replyWindow, uint32_t requestId) {
    if (!SenderOwns(replyWindow)) {
        Print("refused: window " + std::to_string(replyWindow) + " is not the sender's");
        return;
    }
    // A withheld request is dropped, not queued: a later "sign" command answers new requests, not
    // this one.
    if (m_withhold) {
        Print("sign withheld id " + std::to_string(requestId));
        return;
    }
    if (m_signDelayMs == 0) {
        SendSign(replyWindow, requestId);
        return;
    }
    // Each delayed request gets its own timer id, because setting a timer with an id in use would
    // replace it. With a delay of 200, requests 70 and 71 arriving first wait on timers 1 and 2
    // and are answered separately.
    const UINT_PTR timer = m_nextTimer++;
    SetTimer(m_hWnd, timer, m_signDelayMs);
    m_pending.push_back(PendingSign{timer, replyWindow, requestId});
}

// Takes the sign and user id as they are now, so a delayed request gets the text set in the
// meantime, and "withhold" does not stop one that is already waiting. The request id is echoed to
// let the client match the reply.
void HallFrame::SendSign(HWND replyWindow, uint32_t requestId) {
    HallSignReply reply{};
    reply.userId = m_signUser;
    SetFieldText(reply.sign, m_sign);
    reply.requestId = requestId;
    SendEncrypted(replyWindow, COPYDATA_SIGN_REPLY, RecordBytes(reply));
}

bool HallFrame::SendEncrypted(HWND to, uintptr_t kind, std::vector<uint8_t> plain) {
    // Taken before padding and encryption, so the printed hex is the bare record while "bytes"
    // gives the padded size.
    const std::string plainHex = Hex(plain);
    std::vector<uint8_t> wire = std::move(plain);
    // Rounds up to whole 16-byte blocks with zeros: 2548 bytes become 2560, and 320 stay 320.
    wire.resize((wire.size() + 15) / 16 * 16, 0);
    for (size_t at = 0; at < wire.size(); at += 16) m_aes.EncryptBlock(&wire[at], &wire[at]);
    COPYDATASTRUCT cds{kind, uint32_t(wire.size()), wire.data()};
    DWORD_PTR answer = 0;
    // The call blocks until the receiver has answered or the time is up, which keeps wire alive
    // while cds points into it. "ok 1" means the message was processed, not that the client
    // accepted the record.
    const bool ok = SendMessageTimeout(to, WM_COPYDATA, m_hWnd, LPARAM(&cds), SMTO_NORMAL,
                                       kSendTimeoutMs, &answer) != 0;
    Print("sent " + std::to_string(kind) + " to " + std::to_string(to) + " bytes " +
          std::to_string(wire.size()) + " ok " + std::to_string(ok ? 1 : 0) + " plain " + plainHex);
    return ok;
}

LRESULT HallFrame::OnCopyData(HWND from, const COPYDATASTRUCT& cds) {
    // Sleeps on the window's own thread, so the sender waits as well. The reset makes it hold for
    // one record, even one that is then refused.
    if (m_busyMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_busyMs));
        m_busyMs = 0;
    }
    const auto* data = static_cast<const uint8_t*>(cds.lpData);
    // A copy, because decryption below works in place and must not write into the sender's data.
    std::vector<uint8_t> bytes(data, data + cds.cbData);
    const std::string head = "record " + std::to_string(cds.dwData) + " from " +
                             std::to_string(from) + " bytes " + std::to_string(bytes.size());
    const bool encrypted = cds.dwData == COPYDATA_OPEN_URL || cds.dwData == COPYDATA_MATCH_SWITCH;
    if (encrypted) {
        // Checked before decrypting, as a 30-byte record would make the second block run past the
        // end.
        if (bytes.size() % 16 != 0) {
            Print(head + " refused: not whole blocks");
            return 0;
        }
        for (size_t at = 0; at < bytes.size(); at += 16) m_aes.DecryptBlock(&bytes[at], &bytes[at]);
    }
    // Built apart from head: a record that fails to read breaks out of the switch and is reported
    // with head alone, and the sender gets 0 instead of 1.
    std::ostringstream line;
    line << head;
    switch (cds.dwData) {
        case COPYDATA_REPORT:
        case COPYDATA_REPORT_DROPPED: {
            HallReportRecord r;
            if (!ReadRecord(r, bytes.data(), bytes.size())) break;
            line << " words";
            // Prints the raw bytes as signed words; r serves only as the check that the record can
            // be read.
            for (size_t at = 0; at < HallReportRecord::kSize; at += 4)
                line << ' ' << GetLeI32(&bytes[at]);
            Print(line.str());
            return 1;
        }
        case COPYDATA_OPEN_URL: {
            HallOpenUrlRecord r;
            if (!ReadRecord(r, bytes.data(), bytes.size())) break;
            // Still GBK here, so urllen counts GBK bytes and can differ from the length of the
            // UTF-8 text printed.
            const std::string url = FieldText(r.url);
            line << " window " << r.mainWindow << " user " << r.userId << " game " << r.gameId
                 << " item " << r.hallItemId << " flag " << r.flag << " urllen " << url.size()
                 << " url " << GbkToUtf8(url);
            Print(line.str());
            return 1;
        }
        case COPYDATA_MATCH_SWITCH: {
            HallMatchSwitchRecord r;
            if (!ReadRecord(r, bytes.data(), bytes.size())) break;
            line << " kind " << r.matchKind << " user " << r.userId << " game " << r.gameId
                 << " item " << r.hallItemId << " table " << r.tableNo << " chair " << r.chair
                 << " target " << r.itemId;
            Print(line.str());
            return 1;
        }
        default:
            break;
    }
    Print(head + " refused");
    return 0;
}

// The first match wins: own user, then players, then lookers. An unknown id is no error but gives
// a nameless record made the way a looker's is.
PlayerRecord HallFrame::RecordOf(int32_t userId) const {
    if (userId == m_options.userId) return MakeOwnRecord(m_options);
    for (const SeatOption& s : m_options.players)
        if (s.userId == userId) return MakePlayerRecord(m_options, s, 0);
    for (const SeatOption& s : m_options.lookers)
        if (s.userId == userId) return MakePlayerRecord(m_options, s, 1);
    return MakePlayerRecord(m_options, SeatOption{userId, "", -1}, 1);
}

void HallFrame::OnCommand(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    std::string rest;
    std::getline(in >> std::ws, rest);
    // Parsed for every command, used by those that take one number. "popup 42 x" gives 42; missing
    // or non-numeric text gives 0.
    const int32_t number = int32_t(std::strtol(rest.c_str(), nullptr, 10));
    const bool needsGame =
        word == "lookon" || word == "quit-player" || word == "popup" || word == "ignored";
    if (needsGame && !m_gameWindow) {
        Print("no game window yet: " + line);
        return;
    }
    if (word == "lookon") {
        std::istringstream args(rest);
        SeatOption seat;
        // The name ends at the first space: "lookon 42 Ann Lee" sends "Ann". The seat is not added
        // to m_options, so a later "popup 42" does not know this name.
        args >> seat.userId >> seat.name;
        seat.name = Utf8ToGbk(seat.name);
        SendEncrypted(m_gameWindow, COPYDATA_ADD_LOOKON,
                      RecordBytes(MakePlayerRecord(m_options, seat, 1)));
    } else if (word == "quit-player") {
        std::istringstream args(rest);
        HallPlayerQuitRecord r{};
        r.hallWindow = uint32_t(m_hWnd);
        r.tableNo = m_options.tableNo;
        // Missing arguments keep the zeros from r{}: "quit-player 42" sends chair 0.
        args >> r.userId >> r.chair;
        SendEncrypted(m_gameWindow, COPYDATA_PLAYER_QUIT, RecordBytes(r));
    } else if (word == "popup") {
        SendEncrypted(m_gameWindow, COPYDATA_USER_POPUP, RecordBytes(RecordOf(number)));
    } else if (word == "ignored") {
        SendEncrypted(m_gameWindow, COPYDATA_IGNORED, std::vector<uint8_t>(16, 0x5A));
    } else if (word == "sign") {
        m_sign = Utf8ToGbk(rest);
        m_withhold = false;
        Print("sign now " + rest);
    } else if (word == "sign-user") {
        m_signUser = number;
        Print("sign user now " + std::to_string(number));
    } else if (word == "withhold") {
        m_withhold = true;
        Print("signs withheld");
    } else if (word == "delay") {
        // Clamped first, since -5 cast to unsigned would be a delay of weeks. Requests already
        // waiting keep their old timers.
        m_signDelayMs = uint32_t(std::max(0, number));
        Print("sign delay now " + std::to_string(m_signDelayMs));
    } else if (word == "busy") {
        m_busyMs = uint32_t(std::max(0, number));
        Print("next record answered after " + std::to_string(m_busyMs));
    } else if (word == "quit") {
        Quit();
    } else if (!word.empty()) {
        // Blank lines pass silently.
        Print("unknown command: " + line);
    }
}

}  // namespace hall
