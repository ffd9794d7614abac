// The MIDI stream device: a thread of its own walks the queued buffers, waits each event's delta
// in real time at the current tempo, sends short messages to the sink and hands every finished
// or dropped buffer back through the callback.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/audio.h"

namespace plat {
namespace {

using SteadyClock = std::chrono::steady_clock;

class TimedMidiStream : public MidiStream {
public:
    TimedMidiStream(std::shared_ptr<MidiSink> sink, MidiStreamCallback callback, uintptr_t instance)
        : m_sink(std::move(sink)), m_callback(callback), m_instance(instance) {
        m_thread = std::thread([this] { Loop(); });
        Notify(MOM_OPEN, 0, 0);
    }

    ~TimedMidiStream() override {
        Flush(false);
        {
            std::lock_guard<std::mutex> g(m_mutex);
            m_quit = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable()) {
            if (m_thread.get_id() == std::this_thread::get_id())
                m_thread.detach();  // closed from its own callback: let the loop end by itself
            else
                m_thread.join();
        }
        Notify(MOM_CLOSE, 0, 0);
    }

    uint32_t SetTimeDivision(uint32_t division) override {
        if (division == 0) return MMSYSERR_INVALPARAM;
        std::lock_guard<std::mutex> g(m_mutex);
        m_division = division;
        return MMSYSERR_NOERROR;
    }

    uint32_t PrepareHeader(MIDIHDR* header) override {
        if (!header || !header->lpData) return MMSYSERR_INVALPARAM;
        header->dwFlags |= MHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }

    uint32_t UnprepareHeader(MIDIHDR* header) override {
        if (!header) return MMSYSERR_INVALPARAM;
        if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
        header->dwFlags &= ~MHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }

    uint32_t Out(MIDIHDR* header) override {
        if (!header) return MMSYSERR_INVALPARAM;
        if (!(header->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
        if (header->dwBytesRecorded > header->dwBufferLength) return MMSYSERR_INVALPARAM;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            header->dwFlags = (header->dwFlags | MHDR_INQUEUE) & ~MHDR_DONE;
            m_queue.push_back(header);
        }
        m_cv.notify_all();
        return MMSYSERR_NOERROR;
    }

    uint32_t Restart() override {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            if (m_paused) {
                auto now = SteadyClock::now();
                if (m_started) {
                    // Resume where the music stood: move the time base by the pause.
                    m_lastEventTime += now - m_pausedAt;
                    m_due += now - m_pausedAt;
                } else {
                    m_lastEventTime = now;
                    m_started = true;
                }
                m_paused = false;
            }
        }
        m_cv.notify_all();
        return MMSYSERR_NOERROR;
    }

    uint32_t Pause() override {
        std::lock_guard<std::mutex> g(m_mutex);
        if (!m_paused) {
            m_paused = true;
            m_pausedAt = SteadyClock::now();
        }
        return MMSYSERR_NOERROR;
    }

    uint32_t Stop() override {
        Flush(false);
        return MMSYSERR_NOERROR;
    }

    uint32_t Reset() override {
        Flush(true);
        return MMSYSERR_NOERROR;
    }

private:
    void Notify(uint32_t message, uintptr_t p1, uintptr_t p2) {
        if (m_callback) m_callback(m_instance, message, p1, p2);
    }

    // Drops every queued buffer (returned through MOM_DONE on the device thread) and leaves the
    // stream stopped at its start.
    void Flush(bool notesOff) {
        if (std::this_thread::get_id() == m_thread.get_id()) {
            std::unique_lock<std::mutex> lock(m_mutex);
            ReturnAll(lock);
        } else {
            std::unique_lock<std::mutex> lock(m_mutex);
            uint64_t ticket = ++m_flushRequested;
            m_cv.notify_all();
            m_cv.wait_for(lock, std::chrono::seconds(2), [&] { return m_flushDone >= ticket; });
        }
        m_sink->AllNotesOff();
        (void)notesOff;  // a stop silences all notes as well; the sink has one way to do it
    }

    // Called with the lock held; releases it around each callback.
    void ReturnAll(std::unique_lock<std::mutex>& lock) {
        m_paused = true;
        m_started = false;
        m_offset = 0;
        m_eventPending = false;
        while (!m_queue.empty()) {
            MIDIHDR* h = m_queue.front();
            m_queue.pop_front();
            h->dwFlags = (h->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
            lock.unlock();
            Notify(MOM_DONE, reinterpret_cast<uintptr_t>(h), 0);
            lock.lock();
        }
    }

    std::chrono::nanoseconds TickLength() const {
        if (m_division & 0x8000) {
            // SMPTE: frames per second in the high byte (negative), ticks per frame in the low.
            int fps = -static_cast<int8_t>((m_division >> 8) & 0xFF);
            int perFrame = int(m_division & 0xFF);
            if (fps <= 0 || perFrame <= 0) return std::chrono::nanoseconds(0);
            return std::chrono::nanoseconds(1000000000LL / (int64_t(fps) * perFrame));
        }
        return std::chrono::nanoseconds(int64_t(m_tempo) * 1000 / m_division);
    }

    void Loop() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_quit) {
            if (m_flushDone < m_flushRequested) {
                uint64_t ticket = m_flushRequested;
                ReturnAll(lock);
                m_flushDone = ticket;
                m_cv.notify_all();
                continue;
            }
            if (m_paused || m_queue.empty()) {
                m_cv.wait(lock);
                continue;
            }
            MIDIHDR* head = m_queue.front();
            uint32_t used = head->dwBytesRecorded;
            if (m_offset + sizeof(MIDIEVENT) > used) {
                m_queue.pop_front();
                m_offset = 0;
                m_eventPending = false;
                head->dwFlags = (head->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
                lock.unlock();
                Notify(MOM_DONE, reinterpret_cast<uintptr_t>(head), 0);
                lock.lock();
                continue;
            }
            MIDIEVENT ev;
            std::memcpy(&ev, head->lpData + m_offset, sizeof ev);
            if (!m_eventPending) {
                auto now = SteadyClock::now();
                // After an underrun the music goes on from now rather than rushing to catch up.
                if (now - m_lastEventTime > std::chrono::milliseconds(200)) m_lastEventTime = now;
                m_due = m_lastEventTime + TickLength() * ev.dwDeltaTime;
                m_eventPending = true;
            }
            if (SteadyClock::now() < m_due) {
                m_cv.wait_until(lock, m_due);
                continue;
            }
            m_lastEventTime = m_due;
            m_eventPending = false;
            uint32_t at = m_offset;
            uint32_t type = MevtEventType(ev.dwEvent);
            uint32_t parm = MevtEventParm(ev.dwEvent);
            if (ev.dwEvent & 0x80000000u) {
                // A long event: parm bytes of data follow, padded to a whole word; not sounded.
                uint64_t next = uint64_t(m_offset) + sizeof ev + ((uint64_t(parm) + 3) & ~3ull);
                m_offset = next > used ? used : uint32_t(next);
            } else {
                m_offset += sizeof ev;
                if (type == MEVT_TEMPO && parm != 0) m_tempo = parm;
            }
            bool callback = (ev.dwEvent & MEVT_F_CALLBACK) != 0;
            lock.unlock();
            if (!(ev.dwEvent & 0x80000000u) && type == MEVT_SHORTMSG) m_sink->ShortMessage(parm);
            if (callback) Notify(MOM_POSITIONCB, reinterpret_cast<uintptr_t>(head), at);
            lock.lock();
        }
    }

    std::shared_ptr<MidiSink> m_sink;
    MidiStreamCallback m_callback;
    uintptr_t m_instance;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::thread m_thread;
    std::deque<MIDIHDR*> m_queue;
    bool m_quit = false;
    bool m_paused = true;
    bool m_started = false;
    uint64_t m_flushRequested = 0;
    uint64_t m_flushDone = 0;
    uint32_t m_division = 96;
    uint32_t m_tempo = 500000;  // microseconds per quarter note until a tempo event
    uint32_t m_offset = 0;
    bool m_eventPending = false;
    SteadyClock::time_point m_lastEventTime{};
    SteadyClock::time_point m_due{};
    SteadyClock::time_point m_pausedAt{};
};

}  // namespace

std::unique_ptr<MidiStream> MakeMidiStream(std::shared_ptr<MidiSink> sink,
                                           MidiStreamCallback callback, uintptr_t instance) {
    if (!sink) return nullptr;
    return std::make_unique<TimedMidiStream>(std::move(sink), callback, instance);
}

}  // namespace plat
