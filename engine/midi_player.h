// Plays one standard MIDI file held in memory through a MIDI stream: the tracks are merged in
// time order into two small stream buffers that the device plays while the player refills them
// from the device's callback.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio.h"
#include "platform/sync.h"

// Results of the converter.
inline constexpr int MIDI_CONVERT_OK = 0;
inline constexpr int MIDI_CONVERT_READ_FAILED = -101;
inline constexpr int MIDI_CONVERT_AFTER_ERROR = -102;
inline constexpr int MIDI_CONVERT_SONG_OVER = -103;

// Message posted to the notify window when a channel's volume changes:
// first parameter the player, second (volume << 16) | channel.
inline constexpr uint32_t WM_MIDI_VOLUME_CHANGED = 1047;

class MidiPlayer {
public:
    // Player states.
    enum : int { STATE_PLAYING = 0, STATE_STOPPING = 100, STATE_STOPPED = 200, STATE_ENDING = 300 };
    static constexpr uint32_t kBufferSize = 1024;

    MidiPlayer();
    virtual ~MidiPlayer();
    MidiPlayer(const MidiPlayer&) = delete;
    MidiPlayer& operator=(const MidiPlayer&) = delete;

    virtual void OnMmError(uint32_t /*result*/) {}
    virtual void OnParseError(int /*track*/, const char* /*text*/) {}
    virtual void OnStreamOpen() {}
    virtual void OnStreamClose() {}
    virtual void OnBufferDone(plat::MIDIHDR* header);
    virtual void OnPositionEvent(plat::MIDIHDR* header, uint32_t offset);

    // Takes the file's bytes; 1 when they are a standard MIDI file and the stream is primed.
    // notifyWindow (0 for none) is told of channel-volume changes.
    int Load(std::vector<uint8_t> data, uint32_t notifyWindow);
    int Play(bool loop);
    int Stop(bool reprime);
    void Pause();
    void Resume();
    int Rewind();

    // Finishes, on the calling (GUI) thread, what the device's callback could not do itself: at
    // the end of a song the stream is closed, reopened and primed at the start. The owner calls
    // it regularly; Play calls it too.
    void Service();
    // Whether the device's callback left an end of song for Service.
    bool NeedsService() const { return m_endPending.load(); }

    bool IsPlaying() const { return m_playing.load(); }
    bool IsPaused() const { return m_paused; }
    bool IsLooping() const { return m_looping; }
    int GetState() const { return m_state.load(); }
    int GetChannelVolume(int channel) const {
        return channel >= 0 && channel < 16 ? m_channelVolume[channel] : 0;
    }
    uint16_t GetFormat() const { return m_format; }
    uint16_t GetTrackCount() const { return m_trackCount; }
    uint16_t GetDivision() const { return m_division; }
    uint32_t GetTempo() const { return m_tempo; }
    void SetTempoScale(uint32_t percent) { m_tempoScale = percent ? percent : 100; }

private:
    struct Track {
        uint32_t flags = 0;  // TRACK_ENDED
        uint32_t length = 0;
        uint32_t start = 0;  // offsets into the file data
        uint32_t pos = 0;
        uint32_t tick = 0;  // absolute tick of the next event
        uint8_t runningStatus = 0;
    };
    static constexpr uint32_t TRACK_ENDED = 0x1;

    struct Event {
        uint32_t tick = 0;
        uint8_t status = 0;
        uint8_t data1 = 0;
        uint8_t data2 = 0;
        uint32_t length = 0;
        std::vector<uint8_t> data;  // SysEx and meta bytes
    };

    struct StreamBuffer {
        plat::MIDIHDR header;
        std::vector<char> bytes;
        uint32_t start = 0;
        uint32_t capacity = kBufferSize;
        uint32_t filled = 0;
        uint32_t firstTick = 0;
        bool budgetMark = false;
    };

    static constexpr uint32_t CONV_ALL_DONE = 0x1;
    static constexpr uint32_t CONV_READ_ERROR = 0x2;
    static constexpr uint32_t CONV_WAITING = 0x4;

    static void StreamCallback(uintptr_t instance, uint32_t message, uintptr_t p1, uintptr_t p2);

    int Prime();
    int Convert(bool reset, StreamBuffer& buffer);
    bool AddEvent(const Event& ev, StreamBuffer& buffer);  // false: the buffer is full
    void WriteRecord(StreamBuffer& buffer, uint32_t delta, uint32_t event);
    // 1 an event, 0 the track has ended, -1 a read error.
    int GetNextEvent(int trackIndex, Event& ev);
    bool ReadVarLen(Track& t, uint32_t& value);
    void ResetBuffer(StreamBuffer& b);
    void CloseStream();
    void FinishEnding();  // with m_lock held, on the device thread
    void PostVolumeChange(int channel, int volume);

    std::vector<uint8_t> m_file;
    uint16_t m_format = 0;
    uint16_t m_trackCount = 0;
    uint16_t m_division = 0;
    std::atomic<bool> m_playing{false};
    std::unique_ptr<plat::MidiStream> m_stream;
    uint64_t m_total = 0;
    bool m_looping = false;
    uint32_t m_lastTick = 0;
    uint32_t m_tickBudget = 0;
    uint32_t m_tempo = 0;
    uint32_t m_tempoScale = 100;
    bool m_resendTempo = false;
    bool m_headersPrepared = false;
    int m_bufferIndex = 0;
    int m_inFlight = 0;  // buffers queued on the stream and not yet returned
    bool m_paused = false;
    std::atomic<int> m_state{STATE_PLAYING};
    std::atomic<bool> m_endPending{false};
    plat::Event m_bufferReturn{false, false};
    uint32_t m_notifyWindow = 0;
    std::vector<Track> m_tracks;
    int m_channelVolume[16];
    StreamBuffer m_buffers[2];

    // converter state
    uint32_t m_convFlags = 0;
    Event m_waiting;

    std::recursive_mutex m_lock;  // the converter and the buffers, shared with the callback
};
