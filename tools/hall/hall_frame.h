// The stand-in hall's window "GameHallFrame" on the bus: it takes the client's window messages
// and records, prints each of them decoded, sends the enter record when the game has started,
// answers sign requests, and carries out the commands typed on its standard input.
//
// Commands, one a line:
//   lookon ID NAME        a look-on user's record (kind 4)
//   quit-player ID CHAIR  a player left the table (kind 6)
//   popup ID              show a user's board (kind 7)
//   ignored               a record the client drops (kind 13)
//   sign TEXT             the sign given from now on (and answers resume)
//   sign-user ID          the user id the sign replies carry (default: the own user)
//   withhold              sign requests go unanswered
//   delay MS              sign requests are answered MS ms late
//   busy MS               the next record from the client is answered only after MS ms
//   quit                  the hall window goes; the hall ends when the client has
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/aes.h"
#include "platform/window.h"
#include "tools/hall/hall_setup.h"

namespace hall {

// One line on standard output, flushed at once (the client writes to the same stream).
void Print(const std::string& line);

class HallFrame : public plat::Window {
public:
    // key: the channel's 16 key bytes.
    HallFrame(HallOptions options, const uint8_t* key);
    bool Create();
    void OnCommand(const std::string& line);
    // The window goes; the hall waits for its client after that.
    void Quit();

    bool AcceptsRemoteMessage(plat::UINT message) const override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    struct PendingSign {
        plat::UINT_PTR timer;
        plat::HWND window;
        uint32_t requestId;
    };

    // True when the window named in a message belongs to the process that sent it: records go
    // back only to windows of the process that asked for them.
    bool SenderOwns(plat::HWND window) const;
    void OnGameStarted(plat::HWND gameWindow, bool match);
    void OnGetSign(plat::HWND replyWindow, uint32_t requestId);
    void SendSign(plat::HWND replyWindow, uint32_t requestId);
    plat::LRESULT OnCopyData(plat::HWND from, const plat::COPYDATASTRUCT& cds);
    // Pads to whole blocks, encrypts and sends; prints what was sent.
    bool SendEncrypted(plat::HWND to, uintptr_t kind, std::vector<uint8_t> plain);
    PlayerRecord RecordOf(int32_t userId) const;

    HallOptions m_options;
    CAes m_aes;
    plat::HWND m_gameWindow = 0;
    std::string m_sign;
    int32_t m_signUser = 0;
    bool m_withhold = false;
    uint32_t m_signDelayMs = 0;
    uint32_t m_busyMs = 0;
    plat::UINT_PTR m_nextTimer = 1;
    std::vector<PendingSign> m_pending;
};

}  // namespace hall
