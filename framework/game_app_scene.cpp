// The application's ways into the frame scene: the message-box relays, the view's idle timer
// and the player table's news.
#include <algorithm>
#include <cstring>

#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/game_view.h"
#include "framework/scene_commands.h"
#include "net/ozt_log.h"

// Passes application calls on to the main scene, which is looked up at each call. When
// GetMainScene() gives null the scene's part of the call is dropped, not queued. Two things still
// happen without a scene: TellPageUnavailable writes its log line, and OnNoSignUp and OnSelfCancel
// put the match values into m_matchScreen. Most relays hand their arguments on untouched, while a
// few first decode a record from the body or pick a frame method by number.
void CGameApp::ShowMessageBox(const std::string& text, const EventRecord* okCommand,
                              const EventRecord* cancelCommand, int seconds, int style,
                              const std::string& face) {
    if (CGameFrame* frame = GetMainScene())
        frame->ShowMessageBox(text, okCommand, cancelCommand, seconds, style, face);
}

void CGameApp::ShowMessageBox2(const std::string& text, int seconds, int style,
                               const std::string& face) {
    if (CGameFrame* frame = GetMainScene()) frame->ShowMessageBox2(text, seconds, style, face);
}

// The log line is written before the box is asked for, so it is kept even when there is no scene
// to show the box.
void CGameApp::TellPageUnavailable(const char* logLine) {
    OztLog("%s", logLine);
    ShowMessageBox("抱歉，该页面暂时无法打开。", nullptr, nullptr, 10, 52, "pnf抱歉");
}

void CGameApp::ShowMessageBox3(const std::string& text, const std::string& url, int withSign,
                               int seconds, int style, const std::string& face,
                               const std::string& okPicture, const std::string& cancelPicture) {
    if (CGameFrame* frame = GetMainScene())
        frame->ShowMessageBox3(text, url, withSign, seconds, style, face, okPicture, cancelPicture);
}

// One test covers three cases: no frame, no view object in it, or a view of another class.
// dynamic_cast passes a null pointer through as null.
void CGameApp::StopIdleTimer() {
    if (auto* view = dynamic_cast<CGameView*>(GetGameView())) view->StopIdleTimer();
}

// User 0 means whichever player the detail shows. With the detail on user 7, a call for 7 or 0
// refreshes it and a call for 9 does nothing.
void CGameApp::SceneRefreshPlayerDetail(int32_t userId) {
    CGameFrame* frame = GetMainScene();
    if (frame && (userId == 0 || frame->GetDetailUserId() == userId)) frame->RefreshPlayerDetail();
}

void CGameApp::SceneOnStatusCmd(int command, const uint8_t* body, size_t length) {
    CGameFrame* frame = GetMainScene();
    if (!frame) return;
    // Commands 62 and 104 receive the address of the body as an integer. Numbers other than 21, 62
    // and 104 fall through all three tests without effect.
    const intptr_t value = reinterpret_cast<intptr_t>(body);
    if (command == 21) {
        // The transfer record goes on without a length and is read whole (its base silver at
        // 20); a shorter notification is handed on zero-filled to that size.
        uint8_t transfer[kSafeBoxTransferSize] = {};
        // The smaller of the two sizes bounds the copy both ways: a short body is not read past
        // its end, and a long one is cut to the array. A null body leaves the record all zeros.
        if (body) std::memcpy(transfer, body, std::min(length, sizeof transfer));
        // The record lives on this stack frame, so the receiver has to copy whatever it wants to
        // keep after returning.
        frame->OnStatusCmd21(reinterpret_cast<intptr_t>(transfer));
    }
    if (command == 62) frame->OnStatusCmd62(value);
    if (command == 104) frame->OnStatusCmd104(value);
}

// ---- The notifications' news ----

void CGameApp::SceneShowExitRequest(const uint8_t* body, size_t length) {
    if (CGameFrame* frame = GetMainScene()) frame->ShowExitRequest(body, length);
}

void CGameApp::SceneOnPlayerEnter(PlayerRecord* record) {
    if (CGameFrame* frame = GetMainScene()) frame->OnPlayerEnter(record);
}

void CGameApp::SceneOnPlayerLeave(PlayerRecord* record) {
    if (CGameFrame* frame = GetMainScene()) frame->OnPlayerLeave(record);
}

void CGameApp::SceneOnPlayerChanged(PlayerRecord* record) {
    if (CGameFrame* frame = GetMainScene()) frame->OnPlayerChanged(record);
}

void CGameApp::SceneOnSeatsChanged() {
    if (CGameFrame* frame = GetMainScene()) frame->OnSeatsChanged();
}

void CGameApp::SceneOnStatusCmd20() {
    if (CGameFrame* frame = GetMainScene()) frame->OnStatusCmd20();
}

void CGameApp::SceneShowEliminationRound() {
    if (CGameFrame* frame = GetMainScene()) frame->ShowEliminationRound();
}

void CGameApp::SceneOnStatusCmd27(const uint8_t* body, size_t length) {
    if (CGameFrame* frame = GetMainScene()) frame->OnStatusCmd27(body, length);
}

void CGameApp::SceneOnStatusCmd29(const uint8_t* body, size_t length) {
    if (CGameFrame* frame = GetMainScene()) frame->OnStatusCmd29(body, length);
}

void CGameApp::SceneOnMatchBegin() {
    if (CGameFrame* frame = GetMainScene()) frame->OnMatchBegin();
}

void CGameApp::SceneShowSystemCancel() {
    if (CGameFrame* frame = GetMainScene()) frame->ShowSystemCancel();
}

void CGameApp::SceneOnSignUpDone() {
    if (CGameFrame* frame = GetMainScene()) frame->OnSignUpDone();
}

void CGameApp::SceneOnWithdrawDone() {
    if (CGameFrame* frame = GetMainScene()) frame->OnWithdrawDone();
}

void CGameApp::SceneShowSystemBoard(const std::string& text, COLORREF color, int fontSize) {
    if (CGameFrame* frame = GetMainScene()) frame->ShowSystemBoard(text, color, fontSize);
}

void CGameApp::SceneShowAdvanceInfo(const uint8_t* body, size_t length) {
    if (CGameFrame* frame = GetMainScene()) frame->ShowAdvanceInfo(body, length);
}

// The body is decoded here and the frame gets a typed record, unlike the neighbouring relays that
// pass raw bytes. If the read fails, the detail is not shown at all, so a half-filled record never
// reaches the frame.
void CGameApp::SceneShowPlayerDetailAt(const uint8_t* body, size_t length) {
    CGameFrame* frame = GetMainScene();
    PlayerDetailRecord record{};
    if (frame && plat::ByteCursor(body, length).ReadRecordAt(0, record))
        frame->ShowPlayerDetailAt(record);
}

// ---- The match screens ----

void CGameApp::TakeMatchValues(const uint8_t* body, size_t length) {
    // The record is filled locally and taken over only after a successful read, so a body that
    // cannot be read leaves the earlier values in m_matchScreen.
    MatchValuesRecord values{};
    if (plat::ByteCursor(body, length).ReadRecordAt(0, values)) m_matchScreen.Take(values);
}

// The values are stored before the screen is shown, so m_matchScreen is already up to date when
// ShowNoSignUp runs.
void CGameApp::OnNoSignUp(const uint8_t* body, size_t length) {
    TakeMatchValues(body, length);
    if (CGameFrame* frame = GetMainScene()) frame->ShowNoSignUp();
}

// The unused parameters keep the signature equal to that of OnNoSignUp. Nothing is taken from the
// body, so m_matchScreen stays as it was.
void CGameApp::OnMatchWashout(const uint8_t* /*body*/, size_t /*length*/) {
    if (CGameFrame* frame = GetMainScene()) frame->ShowMatchWashout();
}

void CGameApp::OnMatchEnd(const uint8_t* /*body*/, size_t /*length*/) {
    if (CGameFrame* frame = GetMainScene()) frame->ShowMatchEnd();
}

void CGameApp::OnMatchLate(const uint8_t* /*body*/, size_t /*length*/) {
    if (CGameFrame* frame = GetMainScene()) frame->ShowMatchLate();
}

void CGameApp::OnMatchStarted(const uint8_t* /*body*/, size_t /*length*/) {
    if (CGameFrame* frame = GetMainScene()) frame->ShowMatchStarted();
}

// Leads to the same frame method as SceneShowSystemCancel, so a change to that screen shows
// through both entries.
void CGameApp::OnSystemCancel(const uint8_t* /*body*/, size_t /*length*/) {
    if (CGameFrame* frame = GetMainScene()) frame->ShowSystemCancel();
}

// Stores the values first and then shows the screen, in the same order as OnNoSignUp.
void CGameApp::OnSelfCancel(const uint8_t* body, size_t length) {
    TakeMatchValues(body, length);
    if (CGameFrame* frame = GetMainScene()) frame->ShowSelfCancel();
}

void CGameApp::OnWaitSignUpCheck(const uint8_t* /*body*/, size_t /*length*/) {
    if (CGameFrame* frame = GetMainScene()) frame->ShowWaitSignUpCheck();
}

void CGameApp::OnSystemRejected(const uint8_t* /*body*/, size_t /*length*/) {
    if (CGameFrame* frame = GetMainScene()) frame->ShowSystemRejected();
}

void CGameApp::SceneOnMatchWaiting() {
    if (CGameFrame* frame = GetMainScene()) frame->OnMatchWaiting();
}

// Only states 11, 12 and 13 have a frame method here; others are ignored. The state is passed by
// value, so at most one of the tests can hit.
void CGameApp::SceneOnMatchState(int state) {
    CGameFrame* frame = GetMainScene();
    if (!frame) return;
    if (state == 11) frame->OnMatchState11();
    if (state == 12) frame->OnMatchState12();
    if (state == 13) frame->OnMatchState13();
}
