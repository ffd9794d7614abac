// The replay board: records the game being played into a replay recording and plays recorded
// games back through the application's notification handler, so a replay drives the same table
// code as a live game. It owns the recording (format 1 or 2, see replay_recording.h), the
// controls (play/stop, reset, previous and next step, the seek bar, open file) with their
// tooltips, and the playback clock: packets are replayed with the pauses they were recorded
// with, shortened to the longest delay (10 s unless set), and packets of the same millisecond
// play together.
//
//     auto* board = new CReplayBoardV1;  owner->AddObject(board);
//     board->BeginRecord();  board->RecordTable();  board->RecordPacket(code, data, length);
//     std::string path;  board->SaveFile(path, 1);
//     board->OpenFile(path);  board->TogglePlay();   // plays, the application in replay mode
//
// Reading past the last packet is never done: the end counts as later than any time, so
// seeking to the end stops there and playing on answers -1. The snapshot record, which the
// recording keeps among the packet records without counting it, plays only after its round
// info: the read position steps over it, so it neither plays twice nor pushes the last packet
// out of the count.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/attachable_object.h"
#include "engine/object_module.h"
#include "game/replay_recorder.h"
#include "services/replay_recording.h"

class CanvasEntity;
class PictureButton;
class ProgressBar;

enum : int32_t {
    CMD_REPLAY_PLAY = 80000001,
    CMD_REPLAY_NEXT_TICK = 80000002,  // param1: the schedule's generation
    CMD_REPLAY_RESET = 80000003,
    CMD_REPLAY_PREV = 80000004,
    CMD_REPLAY_NEXT = 80000005,
    CMD_REPLAY_OPEN = 80000006,
    CMD_REPLAY_TIP_SHOW = 80000007,  // param1: the button's object id
    CMD_REPLAY_TIP_HIDE = 80000008,
};

inline constexpr int kReplayDefaultMaxDelay = 10000;

// "mm:ss", or "hh:mm:ss" from one hour on, of a time in ms.
std::string FormatDuration(int ms);

// It is the card table view's recorder (ReplayRecorder): a recording begins with the table and
// its seats, as a file needs them to be played.
class CReplayBoard : public AttachableObject, public ReplayRecorder {
public:
    explicit CReplayBoard(std::unique_ptr<ReplayRecording> recording);
    ~CReplayBoard() override;

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;

    virtual void TogglePlay();
    virtual void PrevStep();
    virtual void NextStep();
    // 1 when the file was read and its recording loaded.
    virtual int OpenFile(const std::string& path);
    // The open-file dialog in the program folder's replays\; the chosen file is opened when
    // the dialog answers.
    virtual void ChooseFile();
    // The file the table view gives in replay mode (at every layout): opened when it is not
    // the one given before.
    void SetReplayFile(const std::string& path);
    virtual void Rewind();
    virtual void PlayAndSchedule();
    virtual void SetMaxDelay(int ms) { m_maxDelay = ms; }

    // Recording, on the owned recording; between BeginRecord and SaveFile only, so a loaded
    // replay is never written into or saved over (a replay is not recorded: BeginRecord does
    // nothing in replay mode).
    // A new recording with the table and its seats recorded at once.
    void BeginRecord() override;
    // The table and its seats, once per recording (BeginRecord has recorded them).
    virtual void RecordTable();
    virtual void RecordPlayer(int chair) {
        if (IsRecording()) m_recording->RecordPlayer(chair);
    }
    virtual void RecordPacket(int code, const void* data, int length) {
        if (IsRecording()) m_recording->RecordPacket(code, data, length);
    }
    void RecordPacket(int32_t code, const uint8_t* body, size_t length) override {
        if (IsRecording() && length <= size_t(kReplayMaxBodySize))
            m_recording->RecordPacket(int(code), body, int(length));
    }
    virtual void RecordSnapshot(const void* record, int length) {
        if (IsRecording()) m_recording->RecordSnapshot(record, length);
    }
    // 1 when the file was written; 0 without a recording.
    int SaveFile(std::string& path, int write) override {
        return IsRecording() ? m_recording->SaveFile(path, write) : 0;
    }
    virtual int LoadData(const uint8_t* bytes, size_t size) {
        return m_recording->LoadData(bytes, size);
    }
    // The table and player records back into the application, then the start of playback.
    virtual void ApplyHeaderRecords() = 0;

    virtual ReplayHeaderInfo GetHeader() { return m_recording->GetHeader(); }
    // The table record's bytes in the buffer, null without a recording.
    virtual const uint8_t* GetTableRecord();
    // Player `index`'s record bytes, null when index is not below the player count.
    virtual const uint8_t* GetPlayerRecord(int index);
    virtual std::string MakeFilePath() { return m_recording->MakeFilePath(); }
    virtual bool GetSnapshot(ReplayPacketView& packet) { return m_recording->GetSnapshot(packet); }
    virtual int GetPacketsStart() { return m_recording->GetPacketsStart(); }

    virtual void SeekToStep(int step);
    virtual void SeekToTime(int ms);
    // Plays the packet at the read position: answers the ms of the next one, or -1 at the end
    // (and then plays nothing).
    virtual int PlayStep();
    virtual void StepBack();
    virtual int GetCurrentTime() { return m_currentTime; }
    virtual void UpdateButtons();
    virtual void ReservedSlot() {}
    virtual void Redraw();
    virtual void ShowTip(int buttonId);
    virtual void DispatchPacket(int code, const uint8_t* data, int length);
    int IsRecording() override { return m_recording->IsRecording(); }
    virtual void SetEnabled(int flag);

    ReplayRecording& GetRecording() { return *m_recording; }
    int GetStep() const { return m_step; }
    int IsPlaying() const { return m_playing; }
    int GetMaxDelay() const { return m_maxDelay; }
    PictureButton* GetPlayButton() const { return m_play; }
    PictureButton* GetResetButton() const { return m_reset; }
    PictureButton* GetPrevButton() const { return m_prev; }
    PictureButton* GetNextButton() const { return m_next; }
    PictureButton* GetOpenButton() const { return m_open; }
    ProgressBar* GetProgressBar() const { return m_progress; }
    CanvasEntity* GetTip() const { return m_tip; }
    CanvasEntity* GetBoardCanvas() const { return m_body; }
    const std::string& GetTimeText() const { return m_timeText; }

protected:
    // The seek bar's new fraction (the formats' OnEvent): seeks there when a recording is held.
    bool TakeProgressEvent(EventRecord* event);
    // Where the playback starts over: step 0, time 0, the read position at the first packet.
    void RestartAtFirstPacket();
    // Moves the read position past the snapshot record when it stands there.
    void SkipSnapshot();

private:
    class ChooserWindow;

    PictureButton* MakeButton(const char* picture, int32_t code, int x, int y);
    void StopSchedule();
    void StopPlaying();
    void ShowPlayPicture(const char* picture);
    bool HasPackets();
    // The ms of the packet record at the read position; false at the end (or past the count).
    bool TimeAtReadPosition(int* ms);
    int PacketCount();

    std::unique_ptr<ReplayRecording> m_recording;
    std::unique_ptr<ChooserWindow> m_chooser;
    int m_maxDelay = kReplayDefaultMaxDelay;
    CanvasEntity* m_body = nullptr;
    PictureButton* m_play = nullptr;
    PictureButton* m_reset = nullptr;
    PictureButton* m_prev = nullptr;
    PictureButton* m_next = nullptr;
    PictureButton* m_open = nullptr;
    ProgressBar* m_progress = nullptr;
    CanvasEntity* m_tip = nullptr;
    ActionHandle m_scheduled{};
    uint32_t m_generation = 0;
    int m_lastTime = 0;
    int m_readPos = 0;
    int m_step = 0;
    int m_currentTime = 0;
    int m_playing = 0;
    int m_disabled = 0;
    std::string m_timeText;
    std::string m_replayFile;
};

// Format 1: ordinary tables.
class CReplayBoardV1 : public CReplayBoard {
public:
    CReplayBoardV1();
    int OnEvent(EventRecord* event) override;
    void ApplyHeaderRecords() override;
};

// Format 2: match tables.
class CReplayBoardV2 : public CReplayBoard {
public:
    CReplayBoardV2();
    int OnEvent(EventRecord* event) override;
    void ApplyHeaderRecords() override;
};

// Installs the frame scene's maker of the boards (once at start-up).
void InstallReplayBoards();
