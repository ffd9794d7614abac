// CGameApp's side of the hall channel: the window messages and records the game sends to the
// hall, the sign request, and the checks every record from the hall passes.
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/hall_crypt.h"
#include "framework/hall_protocol.h"
#include "platform/bus.h"
#include "platform/display.h"

namespace {

// A record as it goes on the channel: encrypted kinds are padded to whole blocks.
std::vector<uint8_t> EncryptRecord(std::vector<uint8_t> plain) {
    plain.resize(HallPaddedLength(uint32_t(plain.size())), 0);
    if (!EncryptHallData(uint32_t(plain.size()), plain.data(), plain.data())) return {};
    return plain;
}

}  // namespace

int CGameApp::JoinHallBus() {
    if (IsOfflineMode()) return 1;
    return plat::BusStart() ? 1 : 0;
}

bool CGameApp::IsHallAlive() const {
    return GetHallWindow() != 0 && plat::IsWindow(GetHallWindow());
}

bool CGameApp::IsHallProcessAlive() const {
    if (!IsHallAlive()) return false;
    pid_t owner = 0;
    plat::GetWindowThreadProcessId(GetHallWindow(), &owner);
    // A bus window of this process is one of the client's own, which took the number the
    // command line names while no hall ran. A private one is a stand-in hall that this process
    // made before it joined the bus (the checks and tests do): none of the client's windows is.
    return owner != ::getpid() || !plat::IsBusHandle(GetHallWindow());
}

bool CGameApp::SendToHall(uintptr_t kind, plat::WPARAM wParam, const std::vector<uint8_t>& data) {
    if (data.empty() || !IsHallAlive()) return false;
    plat::COPYDATASTRUCT cds{kind, uint32_t(data.size()), const_cast<uint8_t*>(data.data())};
    plat::DWORD_PTR answer = 0;
    return plat::SendMessageTimeout(GetHallWindow(), plat::WM_COPYDATA, wParam, plat::LPARAM(&cds),
                                    plat::SMTO_NORMAL, kHallSendTimeoutMs, &answer) != 0;
}

void CGameApp::NotifyHallStarted(plat::HWND mainWindow) {
    if (m_commThreadId) plat::PostThreadMessage(m_commThreadId, WM_COMM_SET_TARGET, mainWindow, 0);
    if (IsOfflineMode() || !IsHallAlive()) return;
    if (IsMatchMode())
        plat::PostMessage(GetHallWindow(), WM_HALL_MATCH_STARTED, mainWindow, GetUserID());
    else
        plat::PostMessage(GetHallWindow(), WM_HALL_GAME_STARTED, mainWindow, GetTableNo());
}

void CGameApp::ReportToHall(plat::HWND mainWindow) {
    if (IsRestartOnExit() || IsOfflineMode()) return;
    HallReportRecord r{};
    r.mainWindow = mainWindow;
    r.userId = GetUserID();
    r.tableNo = GetTableNo();
    r.chair = GetChairNo();
    r.versionMajor = GetWantedVersionMajor();
    r.lookOn = IsLookOn();
    r.droppedWhilePlaying = IsDroppedWhilePlaying();
    r.gameId = GetGameID();
    r.versionMinor = GetWantedVersionMinor();
    r.roomId = GetRoomID();
    SendToHall(r.droppedWhilePlaying ? COPYDATA_REPORT_DROPPED : COPYDATA_REPORT, mainWindow,
               plat::RecordBytes(r));
}

int CGameApp::AskHallOpenUrl(const std::string& url, int flag) {
    if (!IsHallAlive()) return 0;
    HallOpenUrlRecord r{};
    r.mainWindow = GetMainWindowHandle();
    r.userId = GetUserID();
    r.gameId = GetGameID();
    r.hallItemId = GetHallItemID();
    r.flag = flag;
    plat::SetFieldText(r.url, url);  // at most 255 characters
    return SendToHall(COPYDATA_OPEN_URL, GetMainWindowHandle(), EncryptRecord(plat::RecordBytes(r)))
               ? 1
               : 0;
}

std::string CGameApp::GetSignFromHall() {
    if (!IsHallAlive()) return {};
    const plat::HCURSOR before = plat::SetCursor(plat::LoadCursor(0, plat::IDC_WAIT));
    const uint32_t id = m_signRequests.Add(GetUserID());
    std::string sign;
    if (plat::PostMessage(GetHallWindow(), WM_HALL_GET_SIGN, m_waitDialogWindow, plat::LPARAM(id)))
        sign = m_signRequests.Wait(id, kHallSignWaitMs);
    else
        m_signRequests.Wait(id, 0);  // nobody will answer: the request stops waiting now
    plat::SetCursor(before);
    return sign;
}

std::string CGameApp::AppendUserSign(const std::string& url, int withSign) {
    if (!withSign) return url;
    // The hall's sign is one parameter whatever its bytes: a '&' or '#' in it must not add or
    // cut parameters.
    return AppendUrlQuery(
        url, FormatText("uid=%d&sign=", GetUserID()) + PercentEncode(GetSignFromHall()));
}

int CGameApp::SwitchToMatchItem(int32_t itemId) {
    if (IsPlaying()) return 0;
    const std::vector<MatchItem>& items = GetMatchItems();
    auto holds = [&](int32_t id) {
        return std::any_of(items.begin(), items.end(),
                           [id](const MatchItem& m) { return m.itemId == id; });
    };
    if (!holds(GetHallItemID()) || !holds(itemId)) return 0;
    HallMatchSwitchRecord r{};
    r.matchKind = GetMatchKind();
    r.userId = GetUserID();
    r.gameId = GetGameID();
    r.hallItemId = GetHallItemID();
    r.tableNo = GetTableNo();
    r.chair = GetChairNo();
    r.itemId = itemId;
    // The game closes only when the hall took the record; otherwise the user stays here.
    if (SendToHall(COPYDATA_MATCH_SWITCH, 0, EncryptRecord(plat::RecordBytes(r))) &&
        GetMainWindowHandle())
        plat::PostMessage(GetMainWindowHandle(), plat::WM_CLOSE, 0, 0);
    return 1;
}

int CGameApp::PostToHallFrame(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    const plat::HWND frame = plat::FindWindow(kHallFrameClass);
    if (!frame) return 0;
    return plat::PostMessage(frame, message, wParam, lParam) ? 1 : 0;
}

void CGameApp::FreeSignRequests() {
    m_signRequests.FreeAll();
}

bool CGameApp::IsFromHall(plat::WPARAM wParam) const {
    return GetHallWindow() != 0 && wParam == plat::WPARAM(GetHallWindow());
}

int CGameApp::ReadHallRecord(plat::WPARAM wParam, const plat::COPYDATASTRUCT& cds,
                             std::vector<uint8_t>& plain) const {
    if (!IsFromHall(wParam) || !cds.lpData) return 0;
    std::vector<uint8_t> out(cds.cbData);
    if (!DecryptHallData(cds.cbData, out.data(), static_cast<const uint8_t*>(cds.lpData))) return 0;
    plain = std::move(out);
    return 1;
}

int CGameApp::TakeSignReply(plat::WPARAM wParam, const plat::COPYDATASTRUCT& cds) {
    std::vector<uint8_t> plain;
    HallSignReply reply;
    if (cds.dwData != COPYDATA_SIGN_REPLY || !ReadHallRecord(wParam, cds, plain) ||
        !plat::ReadRecord(reply, plain.data(), plain.size()))
        return 0;
    std::fill(plain.begin(), plain.end(), uint8_t(0));
    const int taken = m_signRequests.TakeReply(reply);
    std::fill(std::begin(reply.sign), std::end(reply.sign), '\0');
    return taken;
}
