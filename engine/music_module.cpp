// The music module: sound resources loaded into library streams on first use, the list of
// playing sounds walked every 100 ms for their ends and repeats, and the finished events.
#include "engine/music_module.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/engine_messages.h"
#include "engine/engine_util.h"
#include "engine/game_core.h"
#include "engine/resource_module.h"

MusicModule::MusicModule() = default;

MusicModule::~MusicModule() {
    DestroyMidiPlayer();
    if (m_library) Release();
}

int MusicModule::GetID() const {
    return MOD_MUSIC;
}

int MusicModule::OnMessage(int32_t, intptr_t, intptr_t) {
    return 1;
}

int MusicModule::Init() {
    m_resources = dynamic_cast<ResourceModule*>(GetModule(MOD_RESOURCE));
    if (!m_resources) return 0;
    m_library = plat::LoadSoundLibrary();
    if (!m_library) return 0;
    // The library's own answers do not decide: a machine whose output cannot start plays nothing
    // but runs like any other.
    m_library->Init(-1, 44100);
    m_library->Start();
    m_volume = m_library->GetVolume();
    SetInterval(100);
    // The output the library opened closes once the start has been quiet for a while, so that
    // the first sounds of a start do not wait for it to open again.
    m_outputOpen = true;
    m_lastSound = GetCore() ? GetCore()->Now() : 0;
    return 1;
}

int MusicModule::Release() {
    if (!m_library) return 1;
    m_library->Stop();
    for (auto& [key, sound] : m_sounds) m_library->StreamFree(sound.stream);
    m_sounds.clear();
    m_library->Free();
    m_library.reset();
    return 1;
}

std::string MusicModule::SoundNameOf(std::string_view name) {
    return GetFileTitle(name) + ".sound";
}

int64_t MusicModule::WorkDueIn(uint32_t now) const {
    if (Sounding() || (m_midi && m_midi->NeedsService())) return 0;
    const int64_t base = EngineModule::WorkDueIn(now);
    if (!m_outputOpen || base == 0) return base;
    return std::max<int64_t>(int64_t(kQuietCloseMs) - int32_t(now - m_lastSound), 0);
}

bool MusicModule::Sounding() const {
    return !m_playing.empty() || (m_midi && m_midi->IsPlaying());
}

void MusicModule::MarkSounding() {
    m_outputOpen = true;
    if (GameCore* core = GetCore()) {
        m_lastSound = core->Now();
        core->RequestFrame();  // its end is watched
    }
}

int MusicModule::Run() {
    EngineModule::Run();
    const uint32_t now = GetLastRunTime();
    if (m_midi) m_midi->Service();
    for (auto it = m_playing.begin(); it != m_playing.end();) {
        if (IsPlaying(it->channel)) {
            ++it;
            continue;
        }
        int32_t count = it->count--;
        if (count == 1) {
            EventRecord event = it->event;
            it = m_playing.erase(it);
            SendFinished(event);
        } else {
            Resume(it->channel, true);
            ++it;
        }
    }
    if (Sounding())
        m_lastSound = now;
    else if (m_outputOpen && m_library && int32_t(now - m_lastSound) >= int32_t(kQuietCloseMs))
        m_outputOpen = !m_library->Suspend();
    return 1;
}

int MusicModule::LoadSound(const ResourceKey& key, uint32_t* channel) {
    if (!m_resources || !m_library || !m_resources->HasResource(key)) return 0;
    const uint8_t* bytes = m_resources->GetResourceData(key);
    ResourceEntry* entry = m_resources->GetResource(key);
    if (!bytes || !entry || !entry->data) return 0;
    const uint32_t length = entry->length;
    // Bytes that the resource module can read again (from a file or a pack file) are taken from
    // the entry; bytes that exist only in memory are copied, so that a sound freed with
    // FreeSound can be loaded again.
    const bool rereadable = entry->file != nullptr || !entry->path.empty();
    std::unique_ptr<uint8_t[]> data;
    if (rereadable) {
        data = std::move(entry->data);
    } else {
        data.reset(new uint8_t[size_t(length) + 1]);
        std::memcpy(data.get(), bytes, length);  // memory resources carry no trailing zero
        data[length] = 0;
    }
    if (entry->extensionHash == ExtensionHash(".mid") ||
        entry->extensionHash == ExtensionHash(".midi")) {
        DestroyMidiPlayer();
        m_midi = std::make_unique<MidiPlayer>();
        if (!m_midi->Load(std::vector<uint8_t>(data.get(), data.get() + length), 0)) {
            m_midi.reset();
            return 0;
        }
        return 1;
    }
    uint32_t stream = m_library->StreamCreateMemory(data.get(), length);
    MarkSounding();  // making the stream opened the output
    // A sound that does not decode stores nothing: a stream of 0 would stand for the MIDI
    // player on every later call.
    if (stream == 0) return 0;
    if (channel) *channel = stream;
    Sound& s = m_sounds[key];
    if (s.stream) m_library->StreamFree(s.stream);
    s.stream = stream;
    s.data = std::move(data);
    return 1;
}

uint32_t MusicModule::PlayByKey(const ResourceKey& key, int count, const EventRecord* event) {
    auto it = m_sounds.find(key);
    if (it != m_sounds.end()) return PlayChannel(it->second.stream, count, event);
    uint32_t channel = 0;
    if (!LoadSound(key, &channel)) return 0;
    if (channel) return PlayChannel(channel, count, event);
    PlayMidi(count, event);
    return 0;
}

uint32_t MusicModule::PlayByName(std::string_view name, int count, const EventRecord* event) {
    const ResourceKey key = MakeResourceKey(SoundNameOf(name));
    // Written as a missing picture is, and with or without a sound device, so that a sound the
    // packs lack shows in the run log even where nothing is heard.
    if (m_resources && !m_resources->HasResource(key))
        RunLog("sound \"%s\" does not exists!", std::string(name).c_str());
    if (!m_library || m_muted) return 0;
    return PlayByKey(key, count, event);
}

uint32_t MusicModule::PlayChannel(uint32_t channel, int count, const EventRecord* event) {
    if (m_library) m_library->ChannelPlay(channel, false);
    m_playing.push_back(PlayingNode{channel, count, event ? *event : EventRecord{}});
    MarkSounding();
    return channel;
}

int MusicModule::PlayMidi(int count, const EventRecord* event) {
    if (!m_midi) return 0;
    m_midi->Play(false);
    m_playing.push_back(PlayingNode{0, count, event ? *event : EventRecord{}});
    MarkSounding();
    return 1;
}

void MusicModule::SetVolume(float volume) {
    m_volume = volume;
    if (m_library) m_library->SetVolume(volume);
}

float MusicModule::GetVolume() {
    return m_library ? m_library->GetVolume() : m_volume;
}

void MusicModule::FreeSound(std::string_view name) {
    if (!m_library || m_muted) return;
    auto it = m_sounds.find(MakeResourceKey(SoundNameOf(name)));
    if (it == m_sounds.end()) {
        // Not a sampled sound: taken to be the music the MIDI player holds.
        DestroyMidiPlayer();
        return;
    }
    m_library->StreamFree(it->second.stream);
    m_sounds.erase(it);
}

void MusicModule::Pause(uint32_t channel) {
    if (channel == 0) {
        if (m_midi) m_midi->Pause();
    } else if (m_library) {
        m_library->ChannelPause(channel);
    }
}

void MusicModule::Stop(uint32_t channel) {
    if (channel == 0) {
        if (m_midi) m_midi->Stop(true);
        // Its node ends at the next run: even a song played with a count of 0 or less, which
        // that run would otherwise start again.
        for (PlayingNode& node : m_playing)
            if (node.channel == 0) node.count = 1;
        return;
    }
    for (auto it = m_playing.begin(); it != m_playing.end(); ++it) {
        if (it->channel == channel) {
            EventRecord event = it->event;
            m_playing.erase(it);
            SendFinished(event);
            break;
        }
    }
    if (m_library) m_library->ChannelStop(channel);
}

void MusicModule::Resume(uint32_t channel, bool restart) {
    if (channel == 0) {
        if (m_midi) m_midi->Play(false);
    } else if (m_library) {
        m_library->ChannelPlay(channel, restart);
        MarkSounding();  // a closed output opens again for it
    }
}

void MusicModule::StopAll() {
    while (!m_playing.empty()) {
        PlayingNode node = m_playing.front();
        m_playing.pop_front();
        if (node.channel == 0) {
            if (m_midi) m_midi->Stop(true);
        } else if (m_library) {
            m_library->ChannelStop(node.channel);
        }
        SendFinished(node.event);
    }
}

uint32_t MusicModule::IsPlaying(uint32_t channel) {
    if (channel == 0) return m_midi && m_midi->IsPlaying() ? 1 : 0;
    return m_library ? m_library->ChannelIsActive(channel) : 0;
}

void MusicModule::SendFinished(const EventRecord& event) {
    // The object module delivers the copy and frees it; without one nobody would free it.
    if (event.code == 0 || !GetModule(MOD_OBJECT)) return;
    auto* copy = new EventRecord(event);
    PostMessage(MOD_OBJECT, MSG_SEND_EVENT_FREE, reinterpret_cast<intptr_t>(copy), 0);
}

void MusicModule::DestroyMidiPlayer() {
    m_midi.reset();
}
