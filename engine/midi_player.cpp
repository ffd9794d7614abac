// Standard MIDI file reading, the merge of its tracks into stream buffers, and the play, pause
// and stop state machine shared with the device's callback thread.
#include "engine/midi_player.h"

#include <cstring>

#include "platform/window.h"

namespace {

// Checks a MIDI file held in memory, merges its tracks by tick and feeds the result to the device
// through two alternating buffers. Load finds the tracks and primes both buffers; once Play
// restarts the stream, each buffer the device returns is refilled by Convert and queued again. The
// device thread and the callers share the state, the track positions and the count of buffers in
// flight under a recursive lock. At the song's end the callback only leaves a mark, so Service
// must be called regularly on the owning thread to close and re-prime the stream.
uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}
uint16_t Be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

const char kSysExTruncated[] = "SysEx event truncated";
const char kSysExLengthTruncated[] = "SysEx event truncated (length)";
const char kMetaTruncated[] = "Meta event truncated";
const char kMetaLengthTruncated[] = "Meta event truncated (length)";
const char kNoRunningStatus[] = "Reference to missing running status.";

}  // namespace

MidiPlayer::MidiPlayer() {
    for (int& v : m_channelVolume) v = 100;
}

// Stop returns early when the device reports an error, leaving the stream open, so CloseStream is
// called again here; with no stream left it only resets the buffers.
MidiPlayer::~MidiPlayer() {
    Stop(false);
    CloseStream();
}

// The device knows only a plain function, so Prime passes the player's address as the instance
// value and it is turned back into the object here. The player must therefore outlive the stream.
void MidiPlayer::StreamCallback(uintptr_t instance, uint32_t message, uintptr_t p1, uintptr_t p2) {
    auto* self = reinterpret_cast<MidiPlayer*>(instance);
    switch (message) {
        case plat::MOM_OPEN:
            self->OnStreamOpen();
            break;
        case plat::MOM_CLOSE:
            self->OnStreamClose();
            break;
        case plat::MOM_DONE:
            self->OnBufferDone(reinterpret_cast<plat::MIDIHDR*>(p1));
            break;
        case plat::MOM_POSITIONCB:
            self->OnPositionEvent(reinterpret_cast<plat::MIDIHDR*>(p1), uint32_t(p2));
            break;
        default:
            break;
    }
}

// Returns 0 for a malformed file and also when a file is already loaded. The chunks are walked
// with a local track list, and m_file is set only after all of them fit, so a file refused during
// the walk leaves the player free for another Load.
int MidiPlayer::Load(std::vector<uint8_t> data, uint32_t notifyWindow) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (!m_file.empty()) return 0;
    const size_t n = data.size();
    if (n < 14 || std::memcmp(data.data(), "MThd", 4) != 0 || Be32(&data[4]) != 6) return 0;
    m_format = Be16(&data[8]);
    m_trackCount = Be16(&data[10]);
    m_division = Be16(&data[12]);
    if (m_division == 0) return 0;
    std::vector<Track> tracks(m_trackCount);
    size_t at = 14;
    for (Track& t : tracks) {
        // A track chunk must lie whole inside the file: a file that announces more than it holds
        // is refused rather than played from bytes that are not there.
        if (at + 8 > n || std::memcmp(&data[at], "MTrk", 4) != 0) return 0;
        uint32_t len = Be32(&data[at + 4]);
        // The check above guarantees at + 8 <= n, so this subtraction cannot wrap, and comparing
        // this way avoids overflow from a huge announced length.
        if (len > n - at - 8) return 0;
        t.start = uint32_t(at + 8);
        t.length = len;
        at += 8 + size_t(len);
    }
    m_file = std::move(data);
    m_tracks = std::move(tracks);
    // Each track begins with the delta time of its first event. Reading it now sets t.tick to the
    // moment that event is due and leaves t.pos on its status byte, which is the state
    // GetNextEvent expects.
    for (Track& t : m_tracks) {
        t.pos = t.start;
        if (t.length == 0) {
            t.flags |= TRACK_ENDED;
        } else if (!ReadVarLen(t, t.tick)) {
            m_file.clear();
            m_tracks.clear();
            return 0;
        }
    }
    m_notifyWindow = notifyWindow;
    return Prime();
}

// Seven bits per byte, high group first, with the top bit set on all but the last: 0x81 0x48 gives
// 1 * 128 + 72 = 200. On failure value is unchanged, but t.pos has already moved.
bool MidiPlayer::ReadVarLen(Track& t, uint32_t& value) {
    // At most four bytes, and never past the track's end.
    uint32_t v = 0;
    const uint32_t end = t.start + t.length;
    for (int i = 0; i < 4; ++i) {
        if (t.pos >= end) return false;
        uint8_t b = m_file[t.pos++];
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
            value = v;
            return true;
        }
    }
    return false;
}

// Returns 1 with an event, 0 when the track has ended and -1 when its bytes cannot be read.
// Between calls t.tick is the due time of the event at t.pos, so the event takes that tick first
// and the delta behind it is then added for the next one.
int MidiPlayer::GetNextEvent(int index, Event& ev) {
    Track& t = m_tracks[size_t(index)];
    if (t.flags & TRACK_ENDED) return 0;
    const uint32_t end = t.start + t.length;
    if (t.pos >= end) {
        t.flags |= TRACK_ENDED;
        return 0;
    }
    ev = Event();
    ev.tick = t.tick;
    uint8_t b = m_file[t.pos];
    if (b & 0x80) {
        ++t.pos;
        ev.status = b;
        if (b < 0xF0) {
            t.runningStatus = b;
            if (t.pos >= end) return -1;
            ev.data1 = m_file[t.pos++];
            // Program change (0xC0) and channel pressure (0xD0) carry one data byte; the other
            // channel messages carry two.
            if (!((b & 0xF0) == 0xC0 || (b & 0xF0) == 0xD0)) {
                if (t.pos >= end) return -1;
                ev.data2 = m_file[t.pos++];
            }
        } else if (b == 0xF0 || b == 0xF7) {
            uint32_t len = 0;
            if (!ReadVarLen(t, len)) {
                OnParseError(index, kSysExLengthTruncated);
                return -1;
            }
            // ReadVarLen never moves t.pos beyond end, so the difference cannot wrap and the copy
            // below stays inside the track.
            if (len > end - t.pos) {
                OnParseError(index, kSysExTruncated);
                return -1;
            }
            ev.length = len;
            ev.data.assign(m_file.begin() + t.pos, m_file.begin() + t.pos + len);
            t.pos += len;
        } else if (b == 0xFF) {
            if (t.pos >= end) {
                OnParseError(index, kMetaTruncated);
                return -1;
            }
            ev.data1 = m_file[t.pos++];  // the meta type
            uint32_t len = 0;
            if (!ReadVarLen(t, len)) {
                OnParseError(index, kMetaLengthTruncated);
                return -1;
            }
            if (len > end - t.pos) {
                OnParseError(index, kMetaTruncated);
                return -1;
            }
            ev.length = len;
            ev.data.assign(m_file.begin() + t.pos, m_file.begin() + t.pos + len);
            t.pos += len;
            // End of track: no delta follows it, and the flag keeps the code below from looking
            // for one.
            if (ev.data1 == 0x2F) t.flags |= TRACK_ENDED;
        } else {
            return -1;
        }
    } else {
        // A byte below 0x80 is already the first data byte of an event that reuses the last
        // channel status. That is why t.pos has not been advanced yet and the byte is read again
        // as data1.
        if (!t.runningStatus) {
            OnParseError(index, kNoRunningStatus);
            return -1;
        }
        ev.status = t.runningStatus;
        ev.data1 = m_file[t.pos++];
        if (!((ev.status & 0xF0) == 0xC0 || (ev.status & 0xF0) == 0xD0)) {
            if (t.pos >= end) return -1;
            ev.data2 = m_file[t.pos++];
        }
    }
    if (!(t.flags & TRACK_ENDED)) {
        uint32_t delta = 0;
        if (t.pos >= end) {
            t.flags |= TRACK_ENDED;  // the track stops without an end-of-track event
        } else if (!ReadVarLen(t, delta)) {
            return -1;
        } else {
            t.tick += delta;
        }
    }
    return 1;
}

// The storage is allocated only when its size is wrong, so a buffer in use keeps its address while
// the device has its header prepared. dwFlags is left alone for the same reason: it still says
// whether the header is prepared.
void MidiPlayer::ResetBuffer(StreamBuffer& b) {
    if (b.bytes.size() != kBufferSize) b.bytes.assign(kBufferSize, 0);
    b.capacity = kBufferSize;
    b.filled = 0;
    b.start = 0;
    b.firstTick = 0;
    b.budgetMark = false;
    b.header.lpData = b.bytes.data();
    b.header.dwBufferLength = kBufferSize;
    b.header.dwBytesRecorded = 0;
}

// Does not check for room; AddEvent has to do that before it calls.
void MidiPlayer::WriteRecord(StreamBuffer& b, uint32_t delta, uint32_t event) {
    plat::MIDIEVENT rec{delta, 0, event};
    std::memcpy(b.bytes.data() + b.start + b.filled, &rec, sizeof rec);
    b.filled += sizeof rec;
}

// False means the event did not go in and the caller must offer it again with the next buffer. All
// refusals come before m_lastTick and the tempo are changed, so the second attempt computes the
// same delta.
bool MidiPlayer::AddEvent(const Event& ev, StreamBuffer& b) {
    const bool channel = ev.status >= 0x80 && ev.status < 0xF0;
    const bool tempo = ev.status == 0xFF && ev.data1 == 0x51 && ev.length >= 3;
    uint32_t newTempo = 0;
    if (tempo) newTempo = uint32_t(ev.data[0]) << 16 | ev.data[1] << 8 | ev.data[2];
    // A tempo of 0 would stop time (and divide by zero): it is dropped like other meta events.
    const bool writes = channel || (tempo && newTempo != 0);
    // With the last written event at tick 100, one dropped at 150 and the next written at 200, the
    // delta becomes 100.
    if (!writes) return true;  // dropped: its time stays with the next written event

    if (b.filled == 0) b.firstTick = m_lastTick;
    // Limits how much time one buffer covers. The first event that finds the budget exceeded is
    // still written and sets the mark; the next one is refused. An empty buffer has just taken
    // m_lastTick as its start, so its difference is 0 and the budget cannot refuse its first
    // event.
    if (uint32_t(m_lastTick - b.firstTick) > m_tickBudget) {
        if (!b.budgetMark) {
            b.budgetMark = true;
        } else {
            b.budgetMark = false;
            return false;
        }
    }
    const bool resend = m_resendTempo && m_tempo != 0;
    // A pending tempo goes in front of the event, so both records must fit or neither is written.
    const uint32_t need = uint32_t(sizeof(plat::MIDIEVENT)) * (resend ? 2 : 1);
    if (b.capacity - b.filled < need) return false;

    const uint32_t delta = ev.tick - m_lastTick;
    m_lastTick = ev.tick;
    // The current tempo is repeated with delta 0, so it takes effect just before the event without
    // shifting it.
    if (m_resendTempo) {
        m_resendTempo = false;
        if (m_tempo != 0)
            WriteRecord(b, 0,
                        plat::MEVT_TEMPO << 24 |
                            uint32_t(uint64_t(m_tempo) * 100 / m_tempoScale & 0xFFFFFF));
    }
    if (channel) {
        uint32_t word = ev.status | uint32_t(ev.data1) << 8 | uint32_t(ev.data2) << 16;
        // Channel volume changes are flagged so that the device calls back when it reaches them;
        // OnPositionEvent then reports the volume as it is heard, not when it is buffered.
        if ((ev.status & 0xF0) == 0xB0 && ev.data1 == 7) word |= plat::MEVT_F_CALLBACK;
        WriteRecord(b, delta, word);
    } else {
        // The unscaled tempo is kept and the scale applied only to the written record: at scale
        // 200, 500000 microseconds per quarter note is written as 250000, twice as fast.
        m_tempo = newTempo;
        WriteRecord(
            b, delta,
            plat::MEVT_TEMPO << 24 | uint32_t(uint64_t(m_tempo) * 100 / m_tempoScale & 0xFFFFFF));
        // The ticks in about 60 milliseconds: division 480 and tempo 500000 give 480 * 60000 /
        // 500000 = 57.
        m_tickBudget = uint32_t(uint64_t(m_division) * 60000 / m_tempo);
    }
    return true;
}

// Fills one buffer, keeping its place in the flags and m_waiting between calls. The call that runs
// out of events still returns MIDI_CONVERT_OK, because its buffer may hold the last notes; the
// next call reports the end or, when looping, rewinds and continues.
int MidiPlayer::Convert(bool reset, StreamBuffer& b) {
    if (reset) {
        m_convFlags = 0;
        m_waiting = Event();
    }
    if (m_convFlags & CONV_ALL_DONE) {
        if (!m_looping) return MIDI_CONVERT_SONG_OVER;
        Rewind();
        m_convFlags &= ~CONV_ALL_DONE;
    }
    if (m_convFlags & CONV_READ_ERROR) return MIDI_CONVERT_AFTER_ERROR;
    // The event that did not fit last time precedes anything still in the tracks, so it must go in
    // first to keep time order.
    if (m_convFlags & CONV_WAITING) {
        if (!AddEvent(m_waiting, b)) return MIDI_CONVERT_OK;
        m_convFlags &= ~CONV_WAITING;
        m_waiting = Event();
    }
    for (;;) {
        int best = -1;
        for (size_t i = 0; i < m_tracks.size(); ++i) {
            const Track& t = m_tracks[i];
            if (t.flags & TRACK_ENDED) continue;
            // The strict comparison lets the lower track win a tie: with tracks due at 96, 48 and
            // 48, the second is read first.
            if (best < 0 || t.tick < m_tracks[size_t(best)].tick) best = int(i);
        }
        if (best < 0) {
            m_convFlags |= CONV_ALL_DONE;
            return MIDI_CONVERT_OK;
        }
        Event ev;
        int r = GetNextEvent(best, ev);
        if (r < 0) {
            m_convFlags |= CONV_READ_ERROR;
            return MIDI_CONVERT_READ_FAILED;
        }
        // GetNextEvent has flagged that track as ended, so the next search passes over it and the
        // loop comes to an end.
        if (r == 0) continue;
        if (ev.status == 0xFF && ev.data1 == 0x2F) continue;
        if (!AddEvent(ev, b)) {
            m_waiting = std::move(ev);
            m_convFlags |= CONV_WAITING;
            return MIDI_CONVERT_OK;
        }
    }
}

// Opens the stream if needed and queues both buffers; a return of 1 means Play has only to restart
// it. The lock is recursive because Load already holds it here.
int MidiPlayer::Prime() {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (!m_stream) {
        std::unique_ptr<plat::MidiStream> s;
        uint32_t r = plat::OpenMidiStream(-1, &MidiPlayer::StreamCallback,
                                          reinterpret_cast<uintptr_t>(this), &s);
        if (r != plat::MMSYSERR_NOERROR || !s) {
            OnMmError(r);
            return 0;
        }
        m_stream = std::move(s);
    }
    // Set before any buffer is queued, since the deltas in the records are counted in these ticks.
    if (uint32_t r = m_stream->SetTimeDivision(m_division); r != plat::MMSYSERR_NOERROR) {
        OnMmError(r);
        return 0;
    }
    bool songOver = false;
    for (int i = 0; i < 2 && !songOver; ++i) {
        StreamBuffer& b = m_buffers[i];
        ResetBuffer(b);
        // Only the first buffer resets the conversion; the second continues where it stopped. If a
        // short song fits in the first, the second gets MIDI_CONVERT_SONG_OVER and is queued with
        // 0 bytes.
        int r = Convert(i == 0, b);
        if (r == MIDI_CONVERT_SONG_OVER)
            songOver = true;
        else if (r < 0)
            return 0;
        b.header.dwBytesRecorded = b.filled;
        if (!(b.header.dwFlags & plat::MHDR_PREPARED)) m_stream->PrepareHeader(&b.header);
        if (uint32_t e = m_stream->Out(&b.header); e != plat::MMSYSERR_NOERROR) {
            OnMmError(e);
            return 0;
        }
        ++m_inFlight;
    }
    // Buffers come back in the order they were queued, so buffer 0 is the first to refill.
    m_bufferIndex = 0;
    m_headersPrepared = true;
    return 1;
}

// An ended song is handled first, so that its stream is primed again before it is restarted. A
// paused song just continues, and the loop argument is then not applied.
int MidiPlayer::Play(bool loop) {
    Service();
    if (m_paused) {
        Resume();
        return 1;
    }
    if (m_playing) Stop(true);
    if (!m_stream) return 0;
    {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        m_state = STATE_PLAYING;
        if (!m_looping) m_resendTempo = true;
    }
    if (uint32_t r = m_stream->Restart(); r != plat::MMSYSERR_NOERROR) {
        OnMmError(r);
        return 0;
    }
    m_looping = loop;
    m_playing = true;
    return 1;
}

void MidiPlayer::Pause() {
    if (m_playing && !m_paused && m_stream) {
        m_stream->Pause();
        m_paused = true;
    }
}

void MidiPlayer::Resume() {
    if (m_paused && m_playing && m_stream) {
        m_stream->Restart();
        m_paused = false;
    }
}

// Halts the device, waits for its buffers, closes the stream and, with reprime, prepares it for
// the next Play. It must not run on the device's callback thread, which has to stay free to return
// the buffers.
int MidiPlayer::Stop(bool reprime) {
    if (m_playing || m_state != STATE_STOPPED) {
        m_paused = false;
        m_playing = false;
        {
            std::lock_guard<std::recursive_mutex> g(m_lock);
            // An ending song keeps its state, because FinishEnding completes it when the last
            // buffer returns.
            if (m_state != STATE_STOPPED && m_state != STATE_ENDING) m_state = STATE_STOPPING;
            if (m_inFlight == 0) m_state = STATE_STOPPED;
            // Reset before the device is stopped; afterwards it could erase the signal of a buffer
            // that had already come back.
            m_bufferReturn.Reset();
        }
        if (m_stream) {
            // The device hands the buffers back from its own thread; the lock is not held here
            // so that its callback can run.
            uint32_t r = m_stream->Stop();
            if (r == plat::MMSYSERR_NOERROR) r = m_stream->Reset();
            if (r != plat::MMSYSERR_NOERROR) {
                OnMmError(r);
                return 0;
            }
            // After two seconds without the last buffer the state is forced to stopped, and
            // OnBufferDone then ignores late returns.
            if (m_state != STATE_STOPPED && m_bufferReturn.Wait(2000) != plat::WAIT_OBJECT_0)
                m_state = STATE_STOPPED;
        } else {
            m_state = STATE_STOPPED;
        }
        if (m_state != STATE_STOPPED) return 1;
    }
    // This call does the work an ended song would have left to Service, so the mark is cleared to
    // avoid a second restart.
    m_endPending = false;
    // Closed in the stopped state, so a buffer the device still returns is only counted.
    CloseStream();
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_state = STATE_PLAYING;
    if (!reprime || m_file.empty()) return 1;
    // A song that is not looping starts over at its beginning; the tracks are rewound before
    // priming so that the first buffers hold the start of the song.
    if (!m_looping) {
        Rewind();
        m_total = 0;
        m_convFlags = 0;
    }
    return Prime() ? 1 : 0;
}

// Taking the stream out of m_stream under the lock makes a callback that arrives meanwhile find
// none and queue nothing more.
void MidiPlayer::CloseStream() {
    std::unique_ptr<plat::MidiStream> stream;
    {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        stream = std::move(m_stream);
    }
    // Outside the lock: closing waits for the device thread, whose callback takes the lock.
    if (stream) {
        stream->Reset();
        for (StreamBuffer& b : m_buffers)
            if (b.header.dwFlags & plat::MHDR_PREPARED) stream->UnprepareHeader(&b.header);
        stream.reset();
    }
    std::lock_guard<std::recursive_mutex> g(m_lock);
    // The bytes are released only now, when the stream no longer holds pointers to them. Fresh
    // headers have no prepared flag, so the next Prime allocates and prepares again.
    for (StreamBuffer& b : m_buffers) {
        b.bytes.clear();
        b.header = plat::MIDIHDR();
    }
    m_headersPrepared = false;
    m_inFlight = 0;
}

// Restores the positions Load set up, but a track whose first delta cannot be read is marked ended
// instead of failing the call. m_lastTick returns to 0 with the tracks, or the first delta would
// be taken against the old song position.
int MidiPlayer::Rewind() {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    for (Track& t : m_tracks) {
        t.pos = t.start;
        t.runningStatus = 0;
        t.tick = 0;
        t.flags = 0;
        if (t.length == 0 || !ReadVarLen(t, t.tick)) t.flags |= TRACK_ENDED;
    }
    m_lastTick = 0;
    return 1;
}

// Called with the lock held. Setting the event also wakes a Stop that is waiting for the same last
// buffer.
void MidiPlayer::FinishEnding() {
    // The song is over and every buffer is back. Closing and re-priming the stream from here
    // would close the device under its own callback, so the GUI thread does it in Service.
    m_state = STATE_STOPPED;
    m_playing = false;
    m_endPending = true;
    m_bufferReturn.Set();
}

// Runs on the device thread. The header only supplies the byte count; the buffer to refill is
// chosen by m_bufferIndex.
void MidiPlayer::OnBufferDone(plat::MIDIHDR* header) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (m_state == STATE_STOPPED) return;
    if (m_inFlight > 0) --m_inFlight;
    if (m_state == STATE_ENDING) {
        if (m_inFlight == 0) FinishEnding();
        return;
    }
    if (m_state == STATE_STOPPING) {
        if (m_inFlight == 0) {
            m_state = STATE_STOPPED;
            m_bufferReturn.Set();
        }
        return;
    }
    m_total += header ? header->dwBytesRecorded : 0;
    if (!m_playing || !m_stream) return;
    StreamBuffer& b = m_buffers[m_bufferIndex];
    ResetBuffer(b);
    int r = Convert(false, b);
    if (r < 0) {
        // The song is over, or its remaining events cannot be read: it ends early either way.
        m_state = STATE_ENDING;
        // Normally the other buffer is still playing: the first return leaves one in flight and
        // enters STATE_ENDING, and the second brings the count to 0 and finishes the song.
        if (m_inFlight == 0) FinishEnding();
        return;
    }
    b.header.dwBytesRecorded = b.filled;
    if (m_stream->Out(&b.header) == plat::MMSYSERR_NOERROR) ++m_inFlight;
    m_bufferIndex = (m_bufferIndex + 1) % 2;
}

// The offset locates the flagged record inside the buffer, and it must lie wholly within the
// recorded bytes before it is copied out.
void MidiPlayer::OnPositionEvent(plat::MIDIHDR* header, uint32_t offset) {
    if (!header || !header->lpData || offset + sizeof(plat::MIDIEVENT) > header->dwBytesRecorded)
        return;
    plat::MIDIEVENT ev;
    std::memcpy(&ev, header->lpData + offset, sizeof ev);
    uint32_t msg = plat::MevtEventParm(ev.dwEvent);
    uint8_t status = uint8_t(msg & 0xFF);
    if ((status & 0xF0) != 0xB0 || ((msg >> 8) & 0xFF) != 7) return;
    int channel = status & 0x0F;
    // Scales 0..127 to 0..100, rounding down: 127 gives 100 and 64 gives 50.
    int volume = int(((msg >> 16) & 0x7F) * 100 / 127);
    m_channelVolume[channel] = volume;
    PostVolumeChange(channel, volume);
}

void MidiPlayer::Service() {
    // The exchange reads and clears the mark in one step, so one ending causes one restart. The
    // state is already stopped then, so Stop skips the waiting and goes straight to closing and
    // priming.
    if (m_endPending.exchange(false)) Stop(true);
}

// Posting does not wait for the window, so the device thread is not held up. Volume goes in the
// high part and channel in the low 16 bits: volume 50 on channel 3 is 0x320003.
void MidiPlayer::PostVolumeChange(int channel, int volume) {
    if (m_notifyWindow)
        plat::PostMessage(m_notifyWindow, WM_MIDI_VOLUME_CHANGED, reinterpret_cast<uintptr_t>(this),
                          intptr_t(volume) << 16 | channel);
}
