// The MIDI stream device on a recording sink: order, tempo, callbacks, stop.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio.h"

namespace {

// Stands in for the synthesizer. The locks are there because the stream may call these methods
// while the test thread reads, so a test takes m before it looks at messages or notesOff.
struct Recorder : plat::MidiSink {
    std::mutex m;
    std::vector<uint32_t> messages;
    int notesOff = 0;
    void ShortMessage(uint32_t msg) override {
        std::lock_guard<std::mutex> g(m);
        messages.push_back(msg);
    }
    void AllNotesOff() override {
        std::lock_guard<std::mutex> g(m);
        ++notesOff;
    }
};

struct Callbacks {
    std::mutex m;
    std::condition_variable cv;
    std::vector<uint32_t> kinds;
    std::vector<uintptr_t> done;
    std::vector<uintptr_t> positions;
    // inst carries the address of a Callbacks object, handed over when the stream is made, so that
    // object has to outlive the stream. In both tests cb is declared before stream and is
    // therefore destroyed after it, which leaves it alive for the close callback.
    static void Fn(uintptr_t inst, uint32_t msg, uintptr_t p1, uintptr_t p2) {
        auto* self = reinterpret_cast<Callbacks*>(inst);
        std::lock_guard<std::mutex> g(self->m);
        self->kinds.push_back(msg);
        if (msg == plat::MOM_DONE) self->done.push_back(p1);
        if (msg == plat::MOM_POSITIONCB) self->positions.push_back(p2);
        self->cv.notify_all();
    }
    // n is the total number of buffers returned so far, not the number still to come. The
    // predicate is checked before the first wait, so buffers that came back earlier count at once;
    // after five seconds without enough of them the result is false.
    bool WaitDone(size_t n) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::seconds(5), [&] { return done.size() >= n; });
    }
};

struct Buffer {
    std::vector<plat::MIDIEVENT> events;
    plat::MIDIHDR hdr;
    // The header points into the storage of events, so events must not grow or be reassigned
    // between Fill and the buffer's return.
    void Fill() {
        hdr.lpData = reinterpret_cast<char*>(events.data());
        hdr.dwBufferLength = hdr.dwBytesRecorded =
            uint32_t(events.size() * sizeof(plat::MIDIEVENT));
    }
};

TEST(MidiStream, PlaysBuffersInOrderAndReturnsThem) {
    auto sink = std::make_shared<Recorder>();
    Callbacks cb;
    auto stream = plat::MakeMidiStream(sink, &Callbacks::Fn, reinterpret_cast<uintptr_t>(&cb));
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->SetTimeDivision(480), plat::MMSYSERR_NOERROR);
    Buffer a, b;
    // With 480 ticks to a quarter of 20 ms, the 48 ticks before the third event last 2 ms and the
    // 96 ticks in b last 4 ms.
    a.events = {{0, 0, (plat::MEVT_TEMPO << 24) | 20000},  // fast: 20 ms a quarter
                {0, 0, 0x403C90},
                {48, 0, plat::MEVT_F_CALLBACK | 0x6407B0}};
    b.events = {{96, 0, 0x003C80}};
    a.Fill();
    b.Fill();
    // The refused buffer must not be queued either: the exact lists below would show it twice.
    EXPECT_EQ(stream->Out(&a.hdr), plat::MIDIERR_UNPREPARED);
    stream->PrepareHeader(&a.hdr);
    stream->PrepareHeader(&b.hdr);
    ASSERT_EQ(stream->Out(&a.hdr), plat::MMSYSERR_NOERROR);
    ASSERT_EQ(stream->Out(&b.hdr), plat::MMSYSERR_NOERROR);
    // Both buffers together play for about 6 ms, so a stream that did not start paused would have
    // sent its messages within this sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        std::lock_guard<std::mutex> g(sink->m);
        EXPECT_TRUE(sink->messages.empty()) << "a stream starts paused";
    }
    stream->Restart();
    ASSERT_TRUE(cb.WaitDone(2));
    {
        std::lock_guard<std::mutex> g(sink->m);
        // Three messages for four events: the tempo event steers the stream and never reaches the
        // sink, while the event flagged for a callback is still sent.
        EXPECT_EQ(sink->messages, (std::vector<uint32_t>{0x403C90, 0x6407B0, 0x003C80}));
    }
    std::lock_guard<std::mutex> g(cb.m);
    EXPECT_EQ(cb.done, (std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(&a.hdr),
                                               reinterpret_cast<uintptr_t>(&b.hdr)}));
    // The position is the byte offset of the flagged event in its buffer: two events of 12 bytes
    // come before it.
    EXPECT_EQ(cb.positions, (std::vector<uintptr_t>{24}));
    EXPECT_TRUE(a.hdr.dwFlags & plat::MHDR_DONE);
    EXPECT_EQ(stream->UnprepareHeader(&a.hdr), plat::MMSYSERR_NOERROR);
}

TEST(MidiStream, StopReturnsQueuedBuffersAndCloseReportsIt) {
    auto sink = std::make_shared<Recorder>();
    Callbacks cb;
    auto stream = plat::MakeMidiStream(sink, &Callbacks::Fn, reinterpret_cast<uintptr_t>(&cb));
    stream->SetTimeDivision(96);
    Buffer slow;
    // The second event is 1000 quarters away at division 96, so the buffer cannot finish by itself
    // within the waits of this test.
    slow.events = {{0, 0, 0x403C90}, {96 * 1000, 0, 0x003C80}};  // the second note far away
    slow.Fill();
    stream->PrepareHeader(&slow.hdr);
    stream->Out(&slow.hdr);
    stream->Restart();
    // Leaves time for the first note, due at tick 0, to reach the sink before the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(stream->UnprepareHeader(&slow.hdr), plat::MIDIERR_STILLPLAYING);
    stream->Stop();
    ASSERT_TRUE(cb.WaitDone(1));
    // Closing has to come before cb.m is locked, because the close callback takes the same mutex
    // in Fn.
    stream.reset();
    std::lock_guard<std::mutex> g(cb.m);
    EXPECT_EQ(cb.kinds.front(), plat::MOM_OPEN);
    EXPECT_EQ(cb.kinds.back(), plat::MOM_CLOSE);
    std::lock_guard<std::mutex> g2(sink->m);
    EXPECT_EQ(sink->messages, (std::vector<uint32_t>{0x403C90}));
    // The sounding note never gets its own note-off, so the sink has to be silenced; more than one
    // such call is accepted.
    EXPECT_GE(sink->notesOff, 1);
}

TEST(Audio, NullBackendAnswersLikeAnAbsentLibrary) {
    // Tests run with QSJP_AUDIO=null.
    EXPECT_EQ(plat::LoadSoundLibrary(), nullptr);
    std::unique_ptr<plat::MidiStream> s;
    // Any error code will do, but the output pointer must stay null on failure.
    EXPECT_NE(plat::OpenMidiStream(-1, nullptr, 0, &s), plat::MMSYSERR_NOERROR);
    EXPECT_EQ(s, nullptr);
}

}  // namespace
