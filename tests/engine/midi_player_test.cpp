// The MIDI player against a fake stream that the test drives: what it writes into the buffers,
// and how it moves through play, the end of a song, looping and stop.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/midi_player.h"
#include "platform/window.h"
#include "tests/support/queued_midi_stream.h"

namespace {

struct FakeStream;
// A borrowed pointer: the stream itself belongs to whoever received it from the factory. A test
// must read it again after anything that makes the player reopen its stream.
FakeStream* g_stream = nullptr;

// The stream the player opens last, reachable from the test.
struct FakeStream : QueuedMidiStream {
    FakeStream(plat::MidiStreamCallback c, uintptr_t i) : QueuedMidiStream(c, i) {
        g_stream = this;
    }
    ~FakeStream() override {
        // An older stream may be destroyed after a newer one has opened, and it must not wipe the
        // pointer to the newer one.
        if (g_stream == this) g_stream = nullptr;
    }
};

class MidiPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMidiStreamFactory([](plat::MidiStreamCallback cb, uintptr_t inst) {
            return std::unique_ptr<plat::MidiStream>(new FakeStream(cb, inst));
        });
    }
    void TearDown() override { plat::SetMidiStreamFactory(nullptr); }
};

using Bytes = std::vector<uint8_t>;

void Be32(Bytes& b, uint32_t v) {
    // The highest byte goes first, as MIDI files require: 6 becomes 00 00 00 06.
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

// The load test patches bytes by position, so the layout matters: header length at 4 to 7, format
// at 8, track count at 10, division at 12, first track chunk at 14 with its length at 18 to 21,
// and its events from 22. The count is written as one byte, which limits it to 255 tracks.
Bytes Smf(uint16_t format, uint16_t division, const std::vector<Bytes>& tracks) {
    Bytes f = {'M', 'T', 'h', 'd'};
    Be32(f, 6);
    f.insert(f.end(), {uint8_t(format >> 8), uint8_t(format), 0, uint8_t(tracks.size()),
                       uint8_t(division >> 8), uint8_t(division)});
    for (const Bytes& t : tracks) {
        f.insert(f.end(), {'M', 'T', 'r', 'k'});
        Be32(f, uint32_t(t.size()));
        f.insert(f.end(), t.begin(), t.end());
    }
    return f;
}

// A delta of 0 followed by the end-of-track meta event.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};
Bytes Track(Bytes events, bool end = true) {
    if (end) events.insert(events.end(), kEnd.begin(), kEnd.end());
    return events;
}

// Short messages of a buffer (tempo records left out), with their deltas.
std::vector<std::pair<uint32_t, uint32_t>> Shorts(const std::vector<plat::MIDIEVENT>& evs) {
    // Each pair is the delta and the packed message, with the status in the lowest byte: 90 3C 40
    // reads as 0x403C90.
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (auto& e : evs)
        if (plat::MevtEventType(e.dwEvent) == plat::MEVT_SHORTMSG)
            out.push_back({e.dwDeltaTime, e.dwEvent});
    return out;
}

TEST_F(MidiPlayerTest, LoadRefusesWhatIsNotAStandardMidiFile) {
    Bytes good = Smf(0, 96, {Track({0x00, 0x90, 0x3C, 0x40})});
    Bytes badMagic = good;
    badMagic[0] = 'X';
    Bytes badHeaderLength = good;
    // Position 7 is the low byte of the header length, which has to be 6.
    badHeaderLength[7] = 7;
    Bytes badChunk = good;
    badChunk[14] = 'X';
    Bytes overlong = good;
    // The track really holds 8 bytes, and this makes it claim 127.
    overlong[21] = 0x7F;  // the track says it is longer than the file
    // A delta time may take at most four bytes; here four bytes with the high bit set are followed
    // by a fifth.
    Bytes fiveByteDelta = Smf(0, 96, {Bytes{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x40}});
    Bytes missingTrack = Smf(0, 96, {Track({0x00, 0x90, 0x3C, 0x40})});
    missingTrack[11] = 2;  // two tracks announced, one present
    for (const Bytes* b :
         {&badMagic, &badHeaderLength, &badChunk, &overlong, &fiveByteDelta, &missingTrack}) {
        // A fresh player for each file, because one that has loaded a file refuses the next for
        // that reason alone.
        MidiPlayer p;
        EXPECT_EQ(p.Load(*b, 0), 0);
    }
    MidiPlayer p;
    ASSERT_EQ(p.Load(good, 0), 1);
    EXPECT_EQ(g_stream->division, 96u);
    EXPECT_EQ(p.Load(good, 0), 0) << "a player holds one file";
}

TEST_F(MidiPlayerTest, MergesTracksByTickWithRunningStatusAndCarriesDroppedEventTime) {
    // Track 0: the tempo, a note at 0, SysEx at 10, note 20 after the SysEx (tick 30).
    // Track 1: running status: 90 3E 40 at 5, then 3F 40 at 5 (delta 0).
    // Track 2: program change at 5 (ties go to the lower track first).
    Bytes t0 = Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 0x3C,
                      0x40, 0x0A, 0xF0, 0x02, 0x01, 0xF7, 0x14, 0x80, 0x3C, 0x00});
    Bytes t1 = Track({0x05, 0x90, 0x3E, 0x40, 0x00, 0x3F, 0x40});
    Bytes t2 = Track({0x05, 0xC1, 0x05});
    MidiPlayer p;
    ASSERT_EQ(p.Load(Smf(1, 96, {t0, t1, t2}), 0), 1);
    EXPECT_EQ(p.GetFormat(), 1);
    EXPECT_EQ(p.GetTrackCount(), 3);
    auto got = Shorts(g_stream->Peek(0));
    // The last delta is 25 because the SysEx at tick 10 is dropped but its time is kept: 10 - 5 =
    // 5 ticks are added to the 20 after it, which gives 30 - 5. The three events at tick 5 come in
    // track order, so the second and third have delta 0.
    std::vector<std::pair<uint32_t, uint32_t>> want = {
        {0, 0x403C90}, {5, 0x403E90}, {0, 0x403F90}, {0, 0x05C1}, {25, 0x3C80}};
    EXPECT_EQ(got, want);
}

TEST_F(MidiPlayerTest, TempoAndVolumeRecords) {
    // Tempo 500000, a tempo of 0 (ignored), a channel-volume change on channel 2.
    Bytes t = Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x51, 0x03, 0, 0, 0,
                     0x00, 0xB2, 0x07, 0x64});
    MidiPlayer p;
    ASSERT_EQ(p.Load(Smf(0, 480, {t}), 0), 1);
    auto evs = g_stream->Peek(0);
    // Three of the events set a tempo or a volume, but the zero tempo leaves no record, so two
    // remain.
    ASSERT_EQ(evs.size(), 2u);
    EXPECT_EQ(evs[0].dwEvent, (plat::MEVT_TEMPO << 24) | 500000u);
    EXPECT_EQ(evs[1].dwEvent, plat::MEVT_F_CALLBACK | 0x6407B2u);
    EXPECT_EQ(p.GetTempo(), 500000u);
    // The test plays the stream's part and reports a position itself. Records here are 12 bytes
    // long, so offset 12 is the second one, the volume change.
    p.OnPositionEvent(g_stream->queue[0], 12);
    // Volumes are kept in percent: 100 * 100 / 127 is 78 in whole numbers. A channel without a
    // volume event stays at 100.
    EXPECT_EQ(p.GetChannelVolume(2), 100 * 100 / 127);
    EXPECT_EQ(p.GetChannelVolume(3), 100);
}

TEST_F(MidiPlayerTest, VolumeChangesAreToldToTheNotifyWindow) {
    plat::Window w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "notify", 0, plat::RECT{0, 0, 10, 10}, 0, 0));
    Bytes t = Track({0x00, 0xB5, 0x07, 0x7F});
    MidiPlayer p;
    ASSERT_EQ(p.Load(Smf(0, 96, {t}), w.GetSafeHwnd()), 1);
    // There is no tempo record this time, so the volume change is the first record, at offset 0.
    p.OnPositionEvent(g_stream->queue[0], 0);
    plat::MSG msg;
    ASSERT_TRUE(
        plat::PeekMessage(&msg, w.GetSafeHwnd(), WM_MIDI_VOLUME_CHANGED, WM_MIDI_VOLUME_CHANGED));
    EXPECT_EQ(msg.wParam, reinterpret_cast<uintptr_t>(&p));
    // The high word is the volume in percent, 127 * 100 / 127 = 100, and the low word is the
    // channel, 5.
    EXPECT_EQ(msg.lParam, intptr_t(100) << 16 | 5);
}

TEST_F(MidiPlayerTest, AFullBufferOpensTheNext) {
    Bytes t;
    // The key number counts up with the note, so a message tells which note it is. The last check
    // uses this to show that the second buffer goes on exactly where the first ended, with no note
    // lost or repeated.
    for (int i = 0; i < 100; ++i) t.insert(t.end(), {0x00, 0x90, uint8_t(i), 0x40});
    MidiPlayer p;
    ASSERT_EQ(p.Load(Smf(0, 96, {Track(t)}), 0), 1);
    ASSERT_EQ(g_stream->queue.size(), 2u);
    EXPECT_EQ(g_stream->Peek(0).size(), MidiPlayer::kBufferSize / 12);
    auto second = Shorts(g_stream->Peek(1));
    ASSERT_EQ(second.size(), 100 - MidiPlayer::kBufferSize / 12);
    EXPECT_EQ(second.front().second, 0x90u | (MidiPlayer::kBufferSize / 12) << 8 | 0x40u << 16);
}

TEST_F(MidiPlayerTest, SongEndsOnTheGuiThreadAndPlaysAgainFromTheStart) {
    Bytes t = Track({0x00, 0x90, 0x3C, 0x40, 0x10, 0x80, 0x3C, 0x00});
    MidiPlayer p;
    ASSERT_EQ(p.Load(Smf(0, 96, {t}), 0), 1);
    ASSERT_EQ(p.Play(false), 1);
    EXPECT_TRUE(p.IsPlaying());
    // Kept for the comparison below. After Service this stream is closed, so from there on the
    // test goes through g_stream.
    FakeStream* first = g_stream;
    first->ReturnNext();  // buffer 0 played; the refill finds the song over
    // One buffer is still queued, so the player counts as playing until that one returns too.
    EXPECT_EQ(p.GetState(), MidiPlayer::STATE_ENDING);
    EXPECT_TRUE(p.IsPlaying());
    first->ReturnNext();  // the last buffer is back
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(g_stream, first) << "the callback must not close its own stream";
    p.Service();  // on the GUI thread: closed, reopened, primed at the start
    ASSERT_NE(g_stream, nullptr);
    EXPECT_EQ(Shorts(g_stream->Peek(0)).front().second, 0x403C90u);
    ASSERT_EQ(p.Play(false), 1);
    EXPECT_TRUE(p.IsPlaying());
}

TEST_F(MidiPlayerTest, LoopingRestartsWithoutStopping) {
    Bytes t = Track({0x00, 0x90, 0x3C, 0x40, 0x10, 0x80, 0x3C, 0x00});
    MidiPlayer p;
    ASSERT_EQ(p.Load(Smf(0, 96, {t}), 0), 1);
    ASSERT_EQ(p.Play(true), 1);
    // With two buffers in the queue, six returns send each of them round three times, so the song
    // restarts several times.
    for (int i = 0; i < 6; ++i) {
        auto evs = g_stream->ReturnNext();
        EXPECT_TRUE(p.IsPlaying());
        EXPECT_EQ(p.GetState(), MidiPlayer::STATE_PLAYING);
    }
    // Every buffer in flight still holds the song.
    EXPECT_EQ(Shorts(g_stream->Peek(0)).front().second, 0x403C90u);
}

TEST_F(MidiPlayerTest, PauseResumeAndStop) {
    Bytes t = Track({0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00});
    MidiPlayer p;
    ASSERT_EQ(p.Load(Smf(0, 96, {t}), 0), 1);
    p.Play(false);
    p.Pause();
    EXPECT_TRUE(p.IsPaused());
    EXPECT_EQ(p.Play(false), 1) << "play while paused resumes";
    EXPECT_FALSE(p.IsPaused());
    // Stop also reopens and refills the stream, so the checks below read g_stream anew.
    EXPECT_EQ(p.Stop(true), 1);
    EXPECT_FALSE(p.IsPlaying());
    ASSERT_NE(g_stream, nullptr);
    // Both buffers are queued even when the song needs just one; the second then goes in empty.
    ASSERT_EQ(g_stream->queue.size(), 2u) << "re-primed";
    EXPECT_EQ(Shorts(g_stream->Peek(0)).front().second, 0x403C90u) << "from the start";
    EXPECT_TRUE(g_stream->Peek(1).empty()) << "the whole song fits the first buffer";
}

}  // namespace
