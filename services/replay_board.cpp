// The replay board: controls, tooltips, commands, the open-file dialog, playback with its
// schedule and seeking, the two formats' header records, and the frame scene's maker.
#include "services/replay_board.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/engine_util.h"
#include "engine/picture_record.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/progress_bar.h"
#include "framework/common_utils.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/player_records.h"
#include "framework/scene_makers.h"
#include "framework/server_notify_handler.h"
#include "platform/filechooser.h"
#include "platform/record_io.h"
#include "platform/window.h"
#include "services/panel_parts.h"

namespace {

constexpr char kBoardPicture[] = "Rep_bitBoard";
constexpr char kPlayPicture[] = "Rep_btnPlay";
constexpr char kStopPicture[] = "Rep_btnStop";
constexpr char kBarPicture[] = "Rep_Rrogressbar";  // frame 0 the groove, frame 1 the fill
constexpr char kKnobPicture[] = "Rep_RrogressKnob";
constexpr int kBoardWidth = 600, kBoardHeight = 40;
// Centres from the body's left: four buttons, the bar, the time text's left, the open button
// 26 px from the right end.
constexpr int kButtonX[4] = {26, 70, 114, 158};
constexpr int kBarX = 310, kTimeX = 438, kOpenFromRight = 26;
constexpr uint32_t kTimeColour = 0xFFFFFF, kTipBack = 0xE1FFFF, kTipInk = 0, kTipBorder = 0x808080;
// The id the open-file dialog is started with and the only message ChooserWindow handles itself,
// so both uses must stay the same.
constexpr plat::UINT WM_REPLAY_FILE_CHOSEN = plat::WM_APP + 0x152;

}  // namespace

// Negative times count as 0 and fractions of a second are cut off: 59999 gives "00:59", 3725000
// gives "01:02:05".
std::string FormatDuration(int ms) {
    const int s = std::max(ms, 0) / 1000;
    if (s >= 3600) return FormatText("%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return FormatText("%02d:%02d", s / 60, s % 60);
}

// The window the open-file dialog answers to: the chosen path opens on the board.
class CReplayBoard::ChooserWindow : public plat::Window {
public:
    explicit ChooserWindow(CReplayBoard* board) : m_board(board) {}
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam,
                             plat::LPARAM lParam) override {
        if (message != WM_REPLAY_FILE_CHOSEN)
            return plat::Window::WindowProc(message, wParam, lParam);
        // wParam carries a heap string that this window now owns; the unique_ptr frees it on every
        // way out, also when the file fails to open. A null path changes nothing.
        std::unique_ptr<std::string> path(reinterpret_cast<std::string*>(wParam));
        if (path && m_board->OpenFile(*path)) m_board->Redraw();
        return 0;
    }

private:
    // Not owned. The board owns this window through m_chooser, so the pointer holds for as long as
    // the window does.
    CReplayBoard* m_board;
};

// Takes over the recording, which must not be null: the other methods use it without a check.
CReplayBoard::CReplayBoard(std::unique_ptr<ReplayRecording> recording)
    : m_recording(std::move(recording)) {}

// Defaulted here and not in the header, because the unique_ptr to ChooserWindow needs the complete
// class to delete it.
CReplayBoard::~CReplayBoard() = default;

// Needs m_body, which gives the depth and becomes the parent. Both hover events carry the button's
// object id as their first parameter, and ShowTip finds the text by that id.
PictureButton* CReplayBoard::MakeButton(const char* picture, int32_t code, int x, int y) {
    PictureButton* button = MakePanelButton(this, picture, code, m_body->GetZ() + 0.01);
    button->MoveTo(x, y);
    button->BindEventTo(EVT_HOVER, GetId(), CMD_REPLAY_TIP_SHOW, button->GetId(), 0);
    button->BindEventTo(EVT_HOVEREND, GetId(), CMD_REPLAY_TIP_HIDE, button->GetId(), 0);
    m_body->AddChild(button, LINK_PART);
    return button;
}

int CReplayBoard::OnCreate() {
    m_recording->SetIconSource(this);
    PictureView board;
    GetRes(&board, kBoardPicture, 0);
    // The picture's own size wins; the constants serve only when the resource gives no size. The
    // open button is placed from the right end, so it follows the width used here.
    const int w = board.width > 0 ? board.width : kBoardWidth;
    const int h = board.height > 0 ? board.height : kBoardHeight;
    m_body = CreateCanvas(w, h, 0xff00ff);
    // Without a canvas no control is made and the pointers stay null, which is why the later
    // methods check them before use.
    if (!m_body) return 1;
    Attach(m_body, LINK_PART);
    const int left = int(m_body->GetLeft()), cy = int(m_body->GetY());
    m_play = MakeButton(kPlayPicture, CMD_REPLAY_PLAY, left + kButtonX[0], cy);
    m_reset = MakeButton("Rep_btnReset", CMD_REPLAY_RESET, left + kButtonX[1], cy);
    m_prev = MakeButton("Rep_btnPreStep", CMD_REPLAY_PREV, left + kButtonX[2], cy);
    m_next = MakeButton("Rep_btnNextStep", CMD_REPLAY_NEXT, left + kButtonX[3], cy);

    PictureView back, fill, knob;
    GetRes(&back, kBarPicture, 0);
    GetRes(&fill, kBarPicture, 1);
    GetRes(&knob, kKnobPicture, 0);
    m_progress = new ProgressBar;
    AddObject(m_progress);
    m_progress->Create(back, fill, 0.0);
    if (knob.record) m_progress->SetKnobPicture(knob, GetId());
    m_progress->MoveTo(left + kBarX, cy);
    m_progress->SetZ(m_body->GetZ() + 0.01);
    m_body->AddChild(m_progress, LINK_PART);

    m_open = MakeButton("Rep_btnOpenFile", CMD_REPLAY_OPEN, left + w - kOpenFromRight, cy);
    // Runs once all the buttons exist. With no loaded recording it turns off play, reset and both
    // steps, while the open button is left alone.
    UpdateButtons();
    Redraw();
    return 1;
}

// ---- Commands ----

int CReplayBoard::OnEvent(EventRecord* event) {
    if (!event) return 1;
    switch (event->code) {
        case CMD_REPLAY_PLAY:
            TogglePlay();
            break;
        case CMD_REPLAY_NEXT_TICK:
            // A tick of a schedule that was stopped since (pause, reset, a step) is stale.
            if (!m_playing || uint32_t(event->param1) != m_generation) return 1;
            PlayAndSchedule();
            break;
        case CMD_REPLAY_RESET:
            Rewind();
            break;
        case CMD_REPLAY_PREV:
            PrevStep();
            break;
        case CMD_REPLAY_NEXT:
            NextStep();
            break;
        case CMD_REPLAY_OPEN:
            ChooseFile();
            break;
        // Nothing to do but the redraw after the switch, which the commands above share; the tip
        // commands return early because they change only m_tip.
        case EVT_SCROLL:
            break;
        case CMD_REPLAY_TIP_SHOW:
            ShowTip(int(event->param1));
            return 1;
        case CMD_REPLAY_TIP_HIDE:
            if (m_tip) m_tip->Hide();
            return 1;
        default:
            return AttachableObject::OnEvent(event);
    }
    Redraw();
    return 1;
}

// Answers true for any progress event, even with no packets to seek in, so the callers treat it as
// handled and do not pass it on to the base class.
bool CReplayBoard::TakeProgressEvent(EventRecord* event) {
    if (!event || event->code != EVT_PROGRESS_CHANGED) return false;
    if (HasPackets()) {
        // The event may carry a pointer to the new fraction; without one the bar's own value is
        // used. Clamped and multiplied by the duration, 0.25 of 60000 ms seeks to 15000.
        const double fraction = event->param1 ? *reinterpret_cast<const double*>(event->param1)
                                              : (m_progress ? m_progress->GetValue() : 0.0);
        SeekToTime(int(GetHeader().duration * std::clamp(fraction, 0.0, 1.0)));
        Redraw();
    }
    return true;
}

// ---- Files ----

int CReplayBoard::OpenFile(const std::string& path) {
    std::string data;
    if (!m_recording->ReadFile(path, data)) return 0;
    if (!LoadData(reinterpret_cast<const uint8_t*>(data.data()), data.size())) return 0;
    // Comes before Rewind, which already sends a packet to the handler: from here on BeginRecord
    // returns early, so the loaded buffer is not replaced by a new recording.
    if (CGameApp* app = GetGameApp()) app->SetReplayMode(1);
    Rewind();
    if (m_progress) m_progress->EnableDrag(1);
    return 1;
}

void CReplayBoard::SetReplayFile(const std::string& path) {
    if (path.empty() || path == m_replayFile) return;
    // Remembered before the attempt and kept even if it fails, so repeated calls with the same
    // path do not read the file again.
    m_replayFile = path;
    OpenFile(path);
    Redraw();
}

void CReplayBoard::ChooseFile() {
    // The answering window is made once and reused. If creating it fails it is dropped, so the
    // next call tries again.
    if (!m_chooser) {
        m_chooser = std::make_unique<ChooserWindow>(this);
        if (!m_chooser->CreateEx(0, nullptr, "replay file", plat::WS_POPUP, plat::RECT{0, 0, 1, 1},
                                 0, 0)) {
            m_chooser.reset();
            return;
        }
    }
    plat::OpenFileDialog dialog;
    dialog.initialFolder = ModulePath("replays\\");
    dialog.fileName = "Replay Name";
    dialog.filterName = "Rep file(*.kqrep)";
    dialog.pattern = "*.kqrep";
    plat::StartOpenFileDialog(dialog, m_chooser->GetSafeHwnd(), WM_REPLAY_FILE_CHOSEN);
}

// ---- Recording ----

void CReplayBoard::BeginRecord() {
    // A replayed game is not recorded again: its buffer is the one being played.
    CGameApp* app = GetGameApp();
    if (app && app->IsReplayMode()) return;
    m_recording->SetStateHolder(app ? app->GetGameStateHolder() : nullptr);
    m_recording->BeginRecord();
    m_recording->RecordTable();
}

void CReplayBoard::RecordTable() {
    // The buffer holds exactly the header only while no table has been written. After BeginRecord
    // it is longer, so a further call adds nothing.
    if (IsRecording() && m_recording->GetBuffer().GetSize() == int(m_recording->HeaderSize()))
        m_recording->RecordTable();
}

// The answer points into the recording's buffer and is good only until that buffer changes. A
// buffer too short for the whole table record gives null.
const uint8_t* CReplayBoard::GetTableRecord() {
    DataBuffer& b = m_recording->GetBuffer();
    const int at = int(m_recording->HeaderSize());
    if (b.GetSize() < at + int(m_recording->TableSize())) return nullptr;
    return b.GetAt(at);
}

const uint8_t* CReplayBoard::GetPlayerRecord(int index) {
    if (index < 0 || index >= m_recording->GetPlayerCount()) return nullptr;
    DataBuffer& b = m_recording->GetBuffer();
    const int size = int(m_recording->PlayerSize());
    // Player records follow the header and the table without gaps. With sizes of 100, 200 and 50,
    // player 2 starts at 400 and the buffer must reach 450.
    const int at = int(m_recording->HeaderSize() + m_recording->TableSize()) + index * size;
    return b.GetSize() >= at + size ? b.GetAt(at) : nullptr;
}

// ---- Playback ----

bool CReplayBoard::HasPackets() {
    return m_recording->HasRecording() && !m_recording->IsRecording();
}

int CReplayBoard::PacketCount() {
    return HasPackets() ? std::max(GetHeader().packetCount, 0) : 0;
}

// Both limits matter: the count stops at the last counted packet, and GetPacketAt refuses a
// position it cannot read. On false, *ms keeps its old value.
bool CReplayBoard::TimeAtReadPosition(int* ms) {
    ReplayPacketView p;
    if (m_step >= PacketCount() || !m_recording->GetPacketAt(m_readPos, p)) return false;
    *ms = p.head.ms;
    return true;
}

// Only moves the position and plays nothing. Callers then play forward from here to reach their
// target.
void CReplayBoard::RestartAtFirstPacket() {
    m_readPos = GetPacketsStart();
    m_step = 0;
    m_currentTime = 0;
    SkipSnapshot();
}

void CReplayBoard::SkipSnapshot() {
    // The snapshot stands among the packet records but is not counted as one of them; it is
    // played after its round info only.
    ReplayPacketView s;
    if (m_recording->GetSnapshot(s) && s.offset == m_readPos)
        m_readPos += int(ReplayPacketRecord::kSize) + s.head.length;
}

// Without an application or handler the packet is dropped, yet PlayStep still moves on, so the
// position does not depend on anyone listening.
void CReplayBoard::DispatchPacket(int code, const uint8_t* data, int length) {
    CGameApp* app = GetGameApp();
    CServerNotifyHandler* handler = app ? app->GetNotifyHandler() : nullptr;
    if (handler) handler->OnNotify(code, data, size_t(std::max(length, 0)));
}

// An answer of -1 has two meanings: nothing was left to play, or the packet just played was the
// last. Callers that must tell them apart compare m_step.
int CReplayBoard::PlayStep() {
    ReplayPacketView p;
    if (m_step >= PacketCount() || !m_recording->GetPacketAt(m_readPos, p)) return -1;
    // The handler gets copies: what it does may touch the board's buffer.
    const std::vector<uint8_t> bytes(p.data, p.data + p.head.length);
    std::vector<uint8_t> snapshot;
    int32_t snapshotCode = 0;
    ReplayPacketView s;
    // The snapshot is fetched by its own lookup, not from the read position, and copied now
    // because the first dispatch below may change the buffer. A code of 0 marks that there is none
    // to send.
    if (p.head.code == NTF_ROUND_INFO && m_recording->GetSnapshot(s)) {
        snapshot.assign(s.data, s.data + s.head.length);
        snapshotCode = s.head.code;
    }
    const int duration = GetHeader().duration;
    // Position, time and step move on before the dispatch, so a handler that asks the board sees
    // the packet as already played. The duration was read earlier for the same reason as the
    // copies.
    m_readPos += int(ReplayPacketRecord::kSize) + p.head.length;
    SkipSnapshot();
    m_currentTime = p.head.ms;
    ++m_step;
    DispatchPacket(p.head.code, bytes.data(), int(bytes.size()));
    if (snapshotCode) DispatchPacket(snapshotCode, snapshot.data(), int(snapshot.size()));
    // A zero duration would divide by zero, so the bar is then left as it is. At 30000 of 120000
    // ms it shows 0.25.
    if (duration != 0 && m_progress) m_progress->SetFraction(double(m_currentTime) / duration);
    int next = -1;
    return TimeAtReadPosition(&next) ? next : -1;
}

void CReplayBoard::StopSchedule() {
    StopAction(m_scheduled);
    m_scheduled = ActionHandle{};
    // Cancelling may come too late for a tick already on its way. Such a tick carries the old
    // number, and OnEvent drops it.
    ++m_generation;
}

// Plays packets until the next one lies later than m_lastTime, then books one tick for it. That
// tick comes back through OnEvent and calls this again, so at most one tick is current.
void CReplayBoard::PlayAndSchedule() {
    for (;;) {
        const int t = PlayStep();
        if (t < 0) return;
        // The same millisecond, or a time behind the last step: on at once.
        if (t <= m_lastTime) {
            // Following the time downwards too lets playback recover after a seek backwards: the
            // first packet resets the reference, and later pauses are measured from there.
            m_lastTime = t;
            continue;
        }
        // Must come before the tick is made, as it raises the generation; a tick built first would
        // carry the old number and be dropped on arrival.
        StopSchedule();
        EventRecord tick;
        MakeEventRecord(&tick, GetId(), CMD_REPLAY_NEXT_TICK, intptr_t(m_generation), 0);
        // The difference is above zero here because earlier times were handled above. From 30000
        // to 45000 with a limit of 10000 the wait is 10000 ms; from 30000 to 30800 it is 800.
        m_scheduled = ActionDelay(uint32_t(std::min(m_maxDelay, t - m_lastTime)), &tick);
        // Set to the recorded time of the waiting packet, not to the shortened wait, so the next
        // pause is again a difference of recorded times.
        m_lastTime = t;
        return;
    }
}

void CReplayBoard::ShowPlayPicture(const char* picture) {
    if (!m_play) return;
    PictureView v;
    GetRes(&v, picture, 0);
    // If the picture is not found, the button keeps the one it has.
    if (v.record) m_play->SetPicture(&v, false);
    m_play->Invalidate();
}

void CReplayBoard::StopPlaying() {
    StopSchedule();
    ShowPlayPicture(kPlayPicture);
    m_playing = 0;
}

// Stops the clock first, so no old tick plays into the restarted game. ApplyHeaderRecords restores
// the table and returns to step 0, then one packet is played, which leaves the board paused at
// step 1 if there is any packet.
void CReplayBoard::Rewind() {
    StopPlaying();
    if (HasPackets()) {
        ApplyHeaderRecords();
        m_lastTime = PlayStep();
    }
    UpdateButtons();
}

void CReplayBoard::TogglePlay() {
    if (m_playing) {
        StopPlaying();
        return;
    }
    // Pauses are measured from the packet last played, so time spent paused does not count. The
    // packet at the read position then plays at once, without a wait.
    m_lastTime = GetCurrentTime();
    ShowPlayPicture(kStopPicture);
    m_playing = 1;
    PlayAndSchedule();
}

void CReplayBoard::PrevStep() {
    if (m_playing) StopPlaying();
    StepBack();
    UpdateButtons();
}

void CReplayBoard::NextStep() {
    if (m_playing) StopPlaying();
    PlayStep();
    UpdateButtons();
}

// Packets cannot be undone, so going back from step 5 means starting over and playing 4 packets
// again, muted so that their sounds are not heard in a burst.
void CReplayBoard::StepBack() {
    if (m_step <= 0) return;
    SetSoundMute(true);
    SeekToStep(m_step - 1);
    SetSoundMute(false);
}

void CReplayBoard::SeekToStep(int step) {
    // Only a target behind the current step needs a restart; going forward plays on from where it
    // stands. With the target equal to the current step nothing is played.
    if (step < m_step) RestartAtFirstPacket();
    while (m_step < step && PlayStep() >= 0) {
    }
    // The last packet answers -1 as well: it was played.
}

// Plays every packet earlier than ms and stops before the first at or after it. With packets at 0,
// 500 and 1200, seeking to 1000 plays two; a later seek to 300 finds 1200 next, restarts and plays
// only the first.
void CReplayBoard::SeekToTime(int ms) {
    int at = 0;
    // At the end there is no record to read: the end lies after any time.
    if (!TimeAtReadPosition(&at) || at >= ms) RestartAtFirstPacket();
    SetSoundMute(true);
    while (TimeAtReadPosition(&at) && at < ms && PlayStep() >= 0) {
    }
    SetSoundMute(false);
}

// ---- Controls ----

void CReplayBoard::UpdateButtons() {
    const bool has = HasPackets();
    auto enable = [](PictureButton* button, bool on) {
        // The call is made only when the state really changes, since this runs after every step.
        if (button && button->IsEnabled() != on) button->EnableWithEvent(on);
    };
    enable(m_play, has);
    enable(m_reset, has);
    // Going back needs a step already played and no block from SetEnabled; going forward needs a
    // packet still unplayed.
    enable(m_prev, has && m_step != 0 && !m_disabled);
    enable(m_next, has && m_step < PacketCount());
}

void CReplayBoard::SetEnabled(int flag) {
    // Stored inverted, so the default of 0 means allowed. UpdateButtons reads it, which keeps the
    // previous button off through later steps.
    m_disabled = flag ? 0 : 1;
    if (m_prev && m_prev->IsEnabled() != bool(flag)) m_prev->EnableWithEvent(flag != 0);
}

void CReplayBoard::Redraw() {
    if (!m_body) return;
    RedrawPanelBody(this, m_body, kBoardPicture);
    m_timeText.clear();
    if (HasPackets()) {
        const int duration = GetHeader().duration;
        const double fraction = m_progress ? m_progress->GetValue() : 0.0;
        // The elapsed time comes from the bar and not from the last packet: a bar at 0.5 of 90000
        // ms reads "00:45/01:30".
        m_timeText = FormatDuration(int(duration * fraction)) + "/" + FormatDuration(duration);
        m_body->SetFont(10, 400, "宋体");
        m_body->SetPen(kTimeColour, 1.0);
        m_body->DrawTextAt(kTimeX, m_body->GetCanvasHeight() / 2 - 6, m_timeText.c_str());
    }
    m_body->Invalidate();
    Invalidate();
}

void CReplayBoard::ShowTip(int buttonId) {
    const struct {
        PictureButton* button;
        const char* text;
    } tips[] = {{m_play, "播放"},
                {m_reset, "停止"},
                {m_prev, "上一步"},
                {m_next, "下一步"},
                {m_open, "选择录像"}};
    for (const auto& tip : tips) {
        if (!tip.button || tip.button->GetId() != buttonId) continue;
        // strlen counts bytes, not characters: each byte takes 6 px, plus a margin of 6. A text of
        // four bytes gives 30.
        const int w = int(std::strlen(tip.text)) * 12 / 2 + 6, h = 18;
        // One canvas serves all the tips: created at first use, then resized, cleared and drawn
        // again for each button.
        if (!m_tip) {
            m_tip = CreateCanvas(w, h, 0xff00ff);
            if (!m_tip) return;
            m_tip->SetTopmost();
            m_tip->SetZ((m_body ? m_body->GetZ() : GetZ()) + 0.1);
        }
        m_tip->SetCanvasSize(w, h);
        m_tip->Clear();
        m_tip->SetPen(kTipBack, 1.0);
        m_tip->DrawRect(0, 0, w, h, true);
        m_tip->SetFont(12, 400, "宋体");
        m_tip->SetPen(kTipInk, 1.0);
        m_tip->DrawTextAt(3, 3, tip.text);
        m_tip->DrawBorder(kTipBorder, 1);
        // Above the board, over the button.
        const double top = m_body ? m_body->GetTop() : GetTop();
        // The position is the tip's centre. With the board's top at 500 and a height of 18 it is
        // 489, so the lower edge is at 498, leaving a gap of 2.
        m_tip->MoveTo(tip.button->GetX(), top - h / 2.0 - 2);
        m_tip->Show();
        m_tip->Invalidate();
        return;
    }
}

// ---- The two formats ----

CReplayBoardV1::CReplayBoardV1() : CReplayBoard(std::make_unique<ReplayRecordingV1>()) {}

// The bar's event is tried first because the base class has no case for it.
int CReplayBoardV1::OnEvent(EventRecord* event) {
    return TakeProgressEvent(event) ? 1 : CReplayBoard::OnEvent(event);
}

// Restores room values and seats before the frame refreshes, so the refresh sees the new data.
// Without a table record that part is skipped, but playback still returns to step 0, as Rewind
// relies on.
void CReplayBoardV1::ApplyHeaderRecords() {
    CGameApp* app = GetGameApp();
    if (app && GetTableRecord()) {
        ReplayRecording& rec = GetRecording();
        app->OnRoomValues(GetTableRecord(), rec.TableSize());
        // Ends at the first player record that is missing; a seat the application does not have is
        // passed over without ending the loop.
        for (int i = 0; const uint8_t* player = GetPlayerRecord(i); ++i)
            if (PlayerRecord* seat = app->GetSeat(i))
                app->LoadPlayerRecord(*seat, player, rec.PlayerSize());
        if (auto* frame = dynamic_cast<CGameFrame*>(app->GetGameFrame())) frame->RefreshMainGame();
    }
    RestartAtFirstPacket();
    SeekToStep(0);
}

CReplayBoardV2::CReplayBoardV2() : CReplayBoard(std::make_unique<ReplayRecordingV2>()) {}

int CReplayBoardV2::OnEvent(EventRecord* event) {
    return TakeProgressEvent(event) ? 1 : CReplayBoard::OnEvent(event);
}

// Unlike format 1, the table record is unpacked and its fields copied into the player table's head
// before the application is told of them; the seats are then built from the table players.
void CReplayBoardV2::ApplyHeaderRecords() {
    CGameApp* app = GetGameApp();
    ReplayTableRecord2 t;
    const uint8_t* table = GetTableRecord();
    if (app && table && plat::ReadRecord(t, table, ReplayTableRecord2::kSize)) {
        PlayerTable& players = app->GetPlayerTable();
        TableStateHead& s = players.stateHead;
        s.roomId = t.roomId;
        s.tableState = t.tableState;
        s.tableNo = t.tableNo;
        s.playerCount = t.playerCount;
        // The length is that of the destination, so the source field must be at least as large.
        std::memcpy(s.matchWords, t.matchWords, sizeof s.matchWords);
        std::memcpy(s.text144, t.text44, sizeof s.text144);
        std::memcpy(s.text160, t.text60, sizeof s.text160);
        app->UpdateTableInfo(s.roomId, s.tableNo, s.tableState, s.playerCount);
        for (int i = 0; i < kMaxSeats; ++i) {
            ReplayPlayerRecord2 r;
            const uint8_t* bytes = GetPlayerRecord(i);
            if (!bytes || !plat::ReadRecord(r, bytes, ReplayPlayerRecord2::kSize)) break;
            // The match record is filled even when there is no such seat; the seat's own record is
            // then derived from it.
            TablePlayerRecord& p = players.tablePlayers[i];
            CopyMatchPlayerFields(p, r);
            if (PlayerRecord* seat = app->GetSeat(i))
                app->TablePlayerToRecord(*seat, p, i, app->GetTableNo());
        }
        if (auto* frame = dynamic_cast<CGameFrame*>(app->GetGameFrame()))
            frame->ShowEliminationRound();
    }
    RestartAtFirstPacket();
    SeekToStep(0);
}

// ---- The frame scene's maker ----

namespace {

// Lets the frame scene create and set up boards through EntityBase alone. The setters ignore an
// entity that is not a replay board, null included.
class ReplayBoards : public ReplayBoardMaker {
public:
    EntityBase* MakeReplayBoard(EngineObject* owner, int format) override {
        if (!owner) return nullptr;
        // Any format other than 2 gives a format 1 board. The casts give both branches one common
        // type, which the conditional operator needs.
        CReplayBoard* board = format == 2 ? static_cast<CReplayBoard*>(new CReplayBoardV2)
                                          : static_cast<CReplayBoard*>(new CReplayBoardV1);
        owner->AddObject(board);
        return board;
    }
    void SetMaxDelay(EntityBase* board, int ms) override {
        if (auto* b = dynamic_cast<CReplayBoard*>(board)) b->SetMaxDelay(ms);
    }
    void SetReplayFile(EntityBase* board, const std::string& path) override {
        if (auto* b = dynamic_cast<CReplayBoard*>(board)) b->SetReplayFile(path);
    }
};

}  // namespace

void InstallReplayBoards() {
    InstallReplayBoardMaker(std::make_unique<ReplayBoards>());
}
