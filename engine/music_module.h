// Engine module MOD_MUSIC: plays the sound resources. Sampled sounds (".wav", ".ogg", ".mp3")
// play as memory streams of the sound library; MIDI files play through the one MidiPlayer. Every
// sound started can carry an EventRecord that reaches its object when the sound has finished,
// and a play count (1 once, n times, 0 or less until stopped).
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string_view>

#include "engine/engine_module.h"
#include "engine/event_record.h"
#include "engine/midi_player.h"
#include "engine/resource_key.h"
#include "platform/audio.h"

class ResourceModule;

class MusicModule : public EngineModule {
public:
    MusicModule();
    ~MusicModule() override;

    // Fails (0) without the resource module or without the sound library: the core then does not
    // keep the module and the program runs silent.
    int Init() override;
    int Release() override;
    int Run() override;
    int GetID() const override;
    const char* GetName() const override { return "MusicModule"; }
    int OnMessage(int32_t code, intptr_t param, intptr_t extra) override;
    int GetQueueLimit() const override { return 8096; }

    virtual void SetMuted(int flag) { m_muted = flag; }
    virtual uint32_t PlayByKey(const ResourceKey& key, int count, const EventRecord* event);
    // The sound is found by the file title of `name` with ".sound"; 0 when muted or silent.
    virtual uint32_t PlayByName(std::string_view name, int count, const EventRecord* event);
    virtual void SetVolume(float volume);
    virtual float GetVolume();
    virtual void FreeSound(std::string_view name);
    // Channel 0 stands for the MIDI player.
    virtual void Pause(uint32_t channel);
    virtual void Stop(uint32_t channel);
    virtual void Resume(uint32_t channel, bool restart);
    virtual void StopAll();
    virtual uint32_t IsPlaying(uint32_t channel);
    virtual int LoadSound(const ResourceKey& key, uint32_t* channel);
    virtual uint32_t PlayChannel(uint32_t channel, int count, const EventRecord* event);
    virtual int PlayMidi(int count, const EventRecord* event);
    virtual void SendFinished(const EventRecord& event);

    int IsMuted() const { return m_muted; }
    MidiPlayer* GetMidiPlayer() const { return m_midi.get(); }
    size_t PlayingCount() const { return m_playing.size(); }
    // Work is due at each run while sounds play (their ends and repeats) or a song needs its
    // player serviced.
    int64_t WorkDueIn(uint32_t now) const override;
    size_t LoadedSoundCount() const { return m_sounds.size(); }

    // The resource name under which a sound file is registered.
    static std::string SoundNameOf(std::string_view name);
    // The sound output is closed this long after the last sound ended (or the start, when none
    // has played), and opened again by the next one.
    static constexpr uint32_t kQuietCloseMs = 3000;
    bool IsOutputOpen() const { return m_outputOpen; }

private:
    struct PlayingNode {
        uint32_t channel;  // 0: the MIDI player
        int32_t count;
        EventRecord event;
    };
    struct Sound {
        uint32_t stream = 0;
        std::unique_ptr<uint8_t[]> data;  // the stream plays from these bytes
    };

    void DestroyMidiPlayer();
    bool Sounding() const;
    void MarkSounding();

    int m_muted = 0;
    float m_volume = 1.0f;
    std::unique_ptr<plat::SoundLibrary> m_library;
    std::list<PlayingNode> m_playing;  // in start order
    std::map<ResourceKey, Sound, ResourceKeyLess> m_sounds;
    ResourceModule* m_resources = nullptr;
    std::unique_ptr<MidiPlayer> m_midi;
    bool m_outputOpen = false;  // the library's device may be open
    uint32_t m_lastSound = 0;   // engine ms when a sound last played
};
