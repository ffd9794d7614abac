// The music module with a fake sound library and a fake MIDI stream: play counts and finished
// events, stop and stop-all, muting, MIDI players, and what a failed load leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "engine/engine_messages.h"
#include "engine/game_core.h"
#include "engine/music_module.h"
#include "engine/resource_module.h"
#include "platform/clock.h"
#include "tests/support/queued_midi_stream.h"
#include "tests/temp_dir.h"

namespace {

// Imitates the sound library with a map of channel states, so a test can end a sound whenever it
// likes. No channel ends by itself: it stays playing until a test marks it stopped or the module
// calls ChannelStop. The map and the counter belong to the fixture and are reached through raw
// pointers, so they must outlive this object.
struct FakeLibrary : plat::SoundLibrary {
    struct Channel {
        uint32_t state = plat::AUDIO_CHANNEL_STOPPED;
        int plays = 0;
    };
    std::map<uint32_t, Channel>* channels;
    int* suspends;  // closes of the output
    // Handles count up from 100 and so never collide with 0, which StreamCreateMemory returns for
    // failure. The same number serves as stream and as channel.
    uint32_t next = 100;
    FakeLibrary(std::map<uint32_t, Channel>* c, int* s) : channels(c), suspends(s) {}
    bool Init(int, uint32_t) override { return true; }
    bool Start() override { return true; }
    bool Stop() override { return true; }
    bool Free() override { return true; }
    float GetVolume() override { return 0.5f; }
    bool SetVolume(float) override { return true; }
    uint32_t StreamCreateMemory(const void* data, size_t n) override {
        // The length test comes first so that memcmp never reads past a block shorter than four
        // bytes.
        if (n < 4 || std::memcmp(data, "RIFF", 4) != 0) return 0;  // only "WAV" decodes
        (*channels)[next] = Channel{};
        return next++;
    }
    // True only for a stream still in the map; freeing the same handle twice gives false the
    // second time.
    bool StreamFree(uint32_t s) override { return channels->erase(s) == 1; }
    bool ChannelPlay(uint32_t ch, bool) override {
        auto& c = (*channels)[ch];
        c.state = plat::AUDIO_CHANNEL_PLAYING;
        ++c.plays;
        return true;
    }
    bool ChannelPause(uint32_t ch) override {
        (*channels)[ch].state = plat::AUDIO_CHANNEL_PAUSED;
        return true;
    }
    bool ChannelStop(uint32_t ch) override {
        (*channels)[ch].state = plat::AUDIO_CHANNEL_STOPPED;
        return true;
    }
    // Indexing the map inserts a missing handle, so an unknown channel reads as stopped rather
    // than as an error.
    uint32_t ChannelIsActive(uint32_t ch) override { return (*channels)[ch].state; }
    // Refuses while a channel is playing or paused, and counts only the closes that succeed.
    bool Suspend() override {
        for (const auto& [ch, c] : *channels)
            if (c.state != plat::AUDIO_CHANNEL_STOPPED) return false;
        ++*suspends;
        return true;
    }
};

// Stands in for the object module: records the finished events it is sent.
class EventSink : public EngineModule {
public:
    explicit EventSink(std::vector<EventRecord>* got) : m_got(got) {}
    int GetID() const override { return MOD_OBJECT; }
    const char* GetName() const override { return "EventSink"; }
    int OnMessage(int32_t code, intptr_t param, intptr_t) override {
        if (code == MSG_SEND_EVENT_FREE) {
            // The message carries a heap record that the receiver must delete, so a copy is kept
            // for the test first.
            auto* e = reinterpret_cast<EventRecord*>(param);
            m_got->push_back(*e);
            delete e;
        }
        return RESULT_OK;
    }
    // Frees the record of a message that is discarded without reaching OnMessage, which would
    // otherwise leak.
    void ReleaseMessage(const ModuleMessage& m) override {
        if (m.code == MSG_SEND_EVENT_FREE) delete reinterpret_cast<EventRecord*>(m.param);
    }

private:
    std::vector<EventRecord>* m_got;
};

const uint8_t kWav[] = {'R', 'I', 'F', 'F', 1, 2, 3, 4};
const uint8_t kBad[] = {'O', 'g', 'g', '?', 1, 2, 3, 4};
const uint8_t kMidi[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0,    0,  0,  1, 0,    96,   'M',
                         'T', 'r', 'k', 0,   0, 0, 8, 0, 0x90, 60, 64, 0, 0xFF, 0x2F, 0};

class MusicModuleTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        UseAsProgramDir();  // the run log
        // Both factories must be in place before the music module is loaded, because loading fails
        // without a sound library.
        plat::SetSoundLibraryFactory(
            [this] { return std::make_unique<FakeLibrary>(&m_channels, &m_suspends); });
        plat::SetMidiStreamFactory([](plat::MidiStreamCallback cb, uintptr_t inst) {
            return std::unique_ptr<plat::MidiStream>(new QueuedMidiStream(cb, inst));
        });
        m_core.Start(0);
        m_res = new ResourceModule;
        ASSERT_EQ(m_core.LoadModule(m_res, true, false), RESULT_OK);
        ASSERT_EQ(m_core.LoadModule(new EventSink(&m_events), true, false), RESULT_OK);
        Add("sounds\\Click.wav", kWav, sizeof kWav);
        Add("Bell.wav", kWav, sizeof kWav);
        Add("Broken.ogg", kBad, sizeof kBad);
        Add("Song.mid", kMidi, sizeof kMidi);
        Add("Tune.mid", kMidi, sizeof kMidi);
        m_music = new MusicModule;
        ASSERT_EQ(m_core.LoadModule(m_music, true, false), RESULT_OK);
    }
    // The factories are global and the first one captures this fixture, so they are cleared before
    // a later test could call into a destroyed object.
    void TearDown() override {
        plat::SetSoundLibraryFactory(nullptr);
        plat::SetMidiStreamFactory(nullptr);
        TempDirTest::TearDown();
    }
    // Passes the resource module a heap copy, so the constant arrays are never handed over
    // themselves. The copy is not deleted here.
    void Add(const char* name, const uint8_t* bytes, size_t n) {
        auto* block = new uint8_t[n];
        std::memcpy(block, bytes, n);
        m_res->AddMemoryResource(name, block, uint32_t(n));
    }
    // Runs the music module, then lets the frames deliver what it posted.
    void Run() {
        // The direct call lets the module notice ended channels at once, whatever its interval.
        // The two frames then move the clock by 400 ms in total, which also counts towards the
        // quiet time of the output.
        m_music->Run();
        for (int i = 0; i < 2; ++i) {
            m_clock.Advance(200);
            m_core.Run();
        }
    }
    // Plays the part of a sound reaching its end. The module learns of it only when it next looks
    // at the channel.
    void Finish(uint32_t ch) { m_channels[ch].state = plat::AUDIO_CHANNEL_STOPPED; }

    // Installed before the core is made, so that the engine clock follows it.
    struct InstalledClock : plat::FakeClock {
        InstalledClock() { Install(); }
    } m_clock;
    // The map, the counter and the events are declared before the core, so they are destroyed
    // after it; the fake library and the sink keep pointers to them.
    std::map<uint32_t, FakeLibrary::Channel> m_channels;
    int m_suspends = 0;
    std::vector<EventRecord> m_events;
    GameCore m_core;
    ResourceModule* m_res = nullptr;
    MusicModule* m_music = nullptr;
};

EventRecord Ev(int32_t target, int32_t code) {
    return EventRecord{target, code, 0, 0};
}

TEST_F(MusicModuleTest, PlayCountsAndTheFinishedEvent) {
    EXPECT_EQ(m_music->GetInterval(), 100);
    EXPECT_FLOAT_EQ(m_music->GetVolume(), 0.5f);
    EventRecord once = Ev(7, 80000001);
    // The resource was added as sounds\Click.wav, and other tests ask for plain Click, so neither
    // the folder nor the extension has to match.
    uint32_t ch = m_music->PlayByName("C:\\game\\sounds\\Click.wav", 1, &once);
    ASSERT_NE(ch, 0u);
    Run();
    EXPECT_TRUE(m_events.empty()) << "still playing";
    Finish(ch);
    Run();
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].targetId, 7);
    EXPECT_EQ(m_music->PlayingCount(), 0u);

    EventRecord twice = Ev(8, 80000002);
    // With a count of 2, the first Finish makes the module play the channel again, giving plays ==
    // 2 and no new event. The second Finish uses up the count and sends the event.
    ch = m_music->PlayByName("Bell", 2, &twice);
    Finish(ch);
    Run();
    EXPECT_EQ(m_channels[ch].plays, 2) << "started again from its beginning";
    EXPECT_EQ(m_events.size(), 1u);
    Finish(ch);
    Run();
    ASSERT_EQ(m_events.size(), 2u);
    EXPECT_EQ(m_events[1].targetId, 8);
}

TEST_F(MusicModuleTest, TheOutputClosesAfterTheLastSoundAndTheNextSoundOpensIt) {
    // The start is quiet: the output closes after the quiet time.
    EXPECT_TRUE(m_music->IsOutputOpen());
    // WorkDueIn gives the milliseconds left until the output closes, 0 while a sound needs
    // watching, and -1 once the output is closed and nothing is pending.
    EXPECT_GT(m_music->WorkDueIn(m_core.Now()), 0);
    // Twenty frames of 200 ms make 4000 ms of silence, enough to pass the quiet time.
    for (int i = 0; i < 20; ++i) {
        m_clock.Advance(200);
        m_core.Run();
    }
    EXPECT_EQ(m_suspends, 1);
    EXPECT_FALSE(m_music->IsOutputOpen());
    EXPECT_EQ(m_music->WorkDueIn(m_core.Now()), -1);
    const uint32_t ch = m_music->PlayByName("Click", 1, nullptr);
    EXPECT_TRUE(m_music->IsOutputOpen());
    EXPECT_EQ(m_music->WorkDueIn(m_core.Now()), 0);
    Finish(ch);
    Run();
    EXPECT_EQ(m_music->PlayingCount(), 0u);
    const int64_t due = m_music->WorkDueIn(m_core.Now());
    EXPECT_GT(due, 2000);  // a few quiet seconds first, so a run of sounds keeps it open
    EXPECT_LE(due, int64_t(MusicModule::kQuietCloseMs));
    // Stops one millisecond short of the deadline, where the output must still be open; the next
    // 200 ms carry the clock past it.
    m_clock.Advance(uint32_t(due) - 1);
    m_core.Run();
    EXPECT_TRUE(m_music->IsOutputOpen());
    m_clock.Advance(200);
    m_core.Run();
    EXPECT_FALSE(m_music->IsOutputOpen());
    EXPECT_EQ(m_suspends, 2);
    EXPECT_EQ(m_music->WorkDueIn(m_core.Now()), -1);
    m_music->PlayByName("Bell", 1, nullptr);
    EXPECT_TRUE(m_music->IsOutputOpen());
}

TEST_F(MusicModuleTest, StopAndStopAllDeliverAtOnce) {
    EventRecord a = Ev(1, 80000001), b = Ev(2, 80000001), c = Ev(3, 80000001);
    uint32_t ca = m_music->PlayByName("Click", 0, &a);  // repeats until stopped
    m_music->PlayByName("Bell", 0, &b);
    // Click is already loaded, so this node shares the stream and the channel of ca.
    m_music->PlayByName("Click", 5, &c);
    // Ends only the first Click node, so only event 1 arrives. The node with count 5 then finds
    // the shared channel stopped and plays it again during Run.
    m_music->Stop(ca);
    EXPECT_EQ(m_channels[ca].state, plat::AUDIO_CHANNEL_STOPPED);
    Run();
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].targetId, 1);
    EXPECT_EQ(m_channels[ca].state, plat::AUDIO_CHANNEL_PLAYING)
        << "the other node on the same stream starts it again";
    // The two remaining nodes report in the order they were played: Bell with target 2, then Click
    // with target 3.
    m_music->StopAll();
    Run();
    ASSERT_EQ(m_events.size(), 3u);
    EXPECT_EQ(m_events[1].targetId, 2);
    EXPECT_EQ(m_events[2].targetId, 3);
    EXPECT_EQ(m_music->PlayingCount(), 0u);
}

TEST_F(MusicModuleTest, MutedIgnoresNamesButPlaysKeys) {
    m_music->SetMuted(1);
    EXPECT_EQ(m_music->PlayByName("Click", 1, nullptr), 0u);
    EXPECT_NE(m_music->PlayByKey(MakeResourceKey("Click.sound"), 1, nullptr), 0u);
    EXPECT_EQ(m_music->LoadedSoundCount(), 1u);
    // Freeing by name is ignored while muted too, so the sound loaded through its key stays until
    // muting ends.
    m_music->FreeSound("Click");
    EXPECT_EQ(m_music->LoadedSoundCount(), 1u);
    m_music->SetMuted(0);
    m_music->FreeSound("Click");
    EXPECT_EQ(m_music->LoadedSoundCount(), 0u);
    EXPECT_NE(m_music->PlayByName("Click", 1, nullptr), 0u)
        << "a sound held only in memory can be loaded again after it was freed";
}

TEST_F(MusicModuleTest, ASoundThatDoesNotDecodeStoresNothing) {
    EventRecord e = Ev(4, 80000001);
    // The resource exists, but the fake returns stream 0 for its bytes. Channel 0 is also how the
    // MIDI player is addressed, so a node stored under it would be mistaken for a song.
    EXPECT_EQ(m_music->PlayByName("Broken", 1, &e), 0u);
    EXPECT_EQ(m_music->LoadedSoundCount(), 0u);
    EXPECT_EQ(m_music->PlayingCount(), 0u) << "nothing may land on the MIDI player's channel";
    EXPECT_EQ(m_music->PlayByName("Missing", 1, &e), 0u);
}

TEST_F(MusicModuleTest, MidiResourcesPlayThroughOnePlayer) {
    // A song that starts correctly also returns 0, so success shows in GetMidiPlayer and
    // IsPlaying(0), not in the return value.
    EXPECT_EQ(m_music->PlayByName("Song.mid", 1, nullptr), 0u);
    MidiPlayer* first = m_music->GetMidiPlayer();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_EQ(m_music->IsPlaying(0), 1u);
    EXPECT_EQ(m_music->PlayByName("Tune.mid", 1, nullptr), 0u);
    EXPECT_NE(m_music->GetMidiPlayer(), nullptr);
    // Freeing a name that was never loaded still discards the MIDI player and ends the song.
    m_music->FreeSound("NeverLoaded");
    EXPECT_EQ(m_music->GetMidiPlayer(), nullptr);
    EXPECT_EQ(m_music->IsPlaying(0), 0u);
}

TEST_F(MusicModuleTest, AStoppedSongStaysStoppedWhateverItsCount) {
    for (const int count : {0, -1, 3}) {
        EventRecord e = Ev(9, 80000001);
        // Cleared in each round, so the final size of 1 means one finished event for this count
        // alone.
        m_events.clear();
        m_music->PlayByName("Song.mid", count, &e);
        ASSERT_NE(m_music->GetMidiPlayer(), nullptr);
        Run();
        m_music->Stop(0);
        // Three runs move the clock by 1200 ms, giving a wrongly repeated song time to start again
        // or send a second event.
        for (int i = 0; i < 3; ++i) Run();
        EXPECT_FALSE(m_music->GetMidiPlayer()->IsPlaying()) << count;
        EXPECT_EQ(m_music->PlayingCount(), 0u) << count;
        EXPECT_EQ(m_events.size(), 1u) << count;
    }
}

TEST(MusicModuleStart, WithoutTheSoundLibraryTheCoreRefusesTheModule) {
    // Tests run with the null backend: the library is absent.
    GameCore core;
    core.Start(0);
    // With the resource module present, the absent sound library is what makes the load fail.
    core.LoadModule(new ResourceModule, true, false);
    EXPECT_EQ(core.LoadModule(new MusicModule, true, false), QUARZLITE_RETURN_MODULE_INITIAL_FAILD);
    EXPECT_EQ(core.GetModule(MOD_MUSIC), nullptr);
    GameCore bare;
    plat::SetSoundLibraryFactory([] { return std::unique_ptr<plat::SoundLibrary>(); });
    EXPECT_EQ(bare.LoadModule(new MusicModule, true, false), QUARZLITE_RETURN_MODULE_INITIAL_FAILD)
        << "no resource module";
    // The factory is global, so the one returning null must not stay behind for later tests.
    plat::SetSoundLibraryFactory(nullptr);
}

}  // namespace

TEST_F(MusicModuleTest, ASoundThePacksLackIsWrittenToTheRunLogAsAMissingPictureIs) {
    EXPECT_EQ(m_music->PlayByName("Nowhere", 1, nullptr), 0u);
    // These two sounds exist, and the log must not mention them: only a failed lookup is written.
    m_music->PlayByName("Bell", 1, nullptr);
    m_music->PlayByName("sounds\\Click.wav", 1, nullptr);
    const std::string log = ReadNative("GameRun.log");
    EXPECT_NE(log.find("sound \"Nowhere\" does not exists!"), std::string::npos) << log;
    EXPECT_EQ(log.find("Bell"), std::string::npos);
    EXPECT_EQ(log.find("Click"), std::string::npos);
}
