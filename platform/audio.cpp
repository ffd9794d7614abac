// Backend selection, the SDL2_mixer sound library and the FluidSynth MIDI sink.
#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace plat {
namespace {

// Picks the backend for sampled sound and MIDI on each open request: a factory that was set comes
// first, then the null choice from the environment, then SDL2_mixer or FluidSynth. The
// sampled-sound library maps stream handles to decoded chunks and notes the mixer channel each was
// last started on. Its output device can close while nothing plays and reopens when a stream is
// made or played. MIDI streams all feed a single synthesizer that is created once and then shared.
// This mutex guards the two factories and is held while a factory runs, so a factory must not call
// the setters below.
std::mutex g_factoryLock;
std::function<std::unique_ptr<SoundLibrary>()> g_soundFactory;
std::function<std::unique_ptr<MidiStream>(MidiStreamCallback, uintptr_t)> g_midiFactory;

// Only the exact value "null" selects the null backend; an unset variable or any other text leaves
// the real one in use.
bool NullBackendSelected() {
    const char* e = std::getenv("QSJP_AUDIO");
    return e && std::strcmp(e, "null") == 0;
}

// ---- SDL2_mixer ----

class SdlSoundLibrary : public SoundLibrary {
public:
    // After a successful Init, Free has already given the subsystem back through CloseDevice. The
    // second line covers a library whose Init never succeeded, where Free returns early.
    ~SdlSoundLibrary() override {
        Free();
        if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Init(int /*device*/, uint32_t frequency) override {
        if (m_open) return true;
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
        // Stored before OpenDevice, which reads it now and again at each reopening.
        m_frequency = frequency;
        if (!OpenDevice()) return false;
        m_open = true;
        return true;
    }
    bool Start() override {
        if (m_device) Mix_Resume(-1);
        return m_open;
    }
    bool Stop() override {
        if (m_device) Mix_HaltChannel(-1);
        return m_open;
    }
    // Channels are halted before their chunks are freed, and the device closes after that. A later
    // Init can start again, as OpenDevice takes a new subsystem reference.
    bool Free() override {
        if (!m_open) return false;
        if (m_device) Mix_HaltChannel(-1);
        for (auto& [h, s] : m_streams) Mix_FreeChunk(s.chunk);
        m_streams.clear();
        CloseDevice();
        Mix_Quit();
        m_open = false;
        return true;
    }
    bool Suspend() override {
        // Mix_Playing counts paused channels too, so a paused sound also keeps the device open and
        // can still be resumed.
        if (m_device && Mix_Playing(-1) != 0) return false;
        // The level has to be read while the mixer is open; OpenDevice applies it again.
        if (m_device) m_volume = GetVolume();
        for (auto& [h, s] : m_streams) s.channel = -1;
        CloseDevice();  // also when the device never opened: the subsystem is let go
        return true;
    }
    float GetVolume() override {
        // Passing -1 only queries the level. The mixer works in steps of 1/128, so a volume set to
        // 0.3 becomes int(38.4 + 0.5) = 38 and reads back as 0.296875.
        return m_device ? float(Mix_MasterVolume(-1)) / MIX_MAX_VOLUME : m_volume;
    }
    bool SetVolume(float volume) override {
        if (volume < 0) volume = 0;
        if (volume > 1) volume = 1;
        m_volume = volume;
        if (m_device) Mix_MasterVolume(int(volume * MIX_MAX_VOLUME + 0.5f));
        return true;
    }
    uint32_t StreamCreateMemory(const void* data, size_t length) override {
        // SDL takes the size as an int, hence the upper limit. Handles count up from 1, which
        // leaves 0 free to mean failure.
        if (!m_open || !data || length == 0 || length > 0x7FFFFFFF) return 0;
        if (!OpenDevice()) return 0;  // the chunk is made in the device's format
        SDL_RWops* rw = SDL_RWFromConstMem(data, int(length));
        if (!rw) return 0;
        // The 1 makes the loader close rw itself, even when decoding fails, so no path here has to
        // free it.
        Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
        if (!chunk) return 0;
        uint32_t handle = m_next++;
        m_streams[handle] = Stream{chunk, -1};
        return handle;
    }
    bool StreamFree(uint32_t stream) override {
        auto it = m_streams.find(stream);
        if (it == m_streams.end()) return false;
        // The channel must stop before the chunk is freed, and only if it still holds this
        // stream's chunk; otherwise another stream's sound would be cut off.
        if (Owns(it->second)) Mix_HaltChannel(it->second.channel);
        Mix_FreeChunk(it->second.chunk);
        m_streams.erase(it);
        return true;
    }
    bool ChannelPlay(uint32_t channel, bool restart) override {
        auto it = m_streams.find(channel);
        if (it == m_streams.end() || !OpenDevice()) return false;
        Stream& s = it->second;
        if (Owns(s) && !restart) {
            if (Mix_Paused(s.channel)) Mix_Resume(s.channel);
            return true;
        }
        // Without this halt a restarted stream would sound on two channels at once, with the older
        // one no longer tracked.
        if (Owns(s)) Mix_HaltChannel(s.channel);
        // Plays once on the first free channel. With all 32 busy the result is -1, which Owns
        // treats as no channel.
        s.channel = Mix_PlayChannel(-1, s.chunk, 0);
        return s.channel >= 0;
    }
    bool ChannelPause(uint32_t channel) override {
        auto it = m_streams.find(channel);
        if (it == m_streams.end() || !Owns(it->second)) return false;
        Mix_Pause(it->second.channel);
        return true;
    }
    bool ChannelStop(uint32_t channel) override {
        auto it = m_streams.find(channel);
        if (it == m_streams.end()) return false;
        if (Owns(it->second)) Mix_HaltChannel(it->second.channel);
        it->second.channel = -1;
        return true;
    }
    uint32_t ChannelIsActive(uint32_t channel) override {
        auto it = m_streams.find(channel);
        if (it == m_streams.end() || !Owns(it->second)) return AUDIO_CHANNEL_STOPPED;
        int ch = it->second.channel;
        // Owning the channel is not enough, because the mixer remembers a chunk after it has
        // ended. Paused is tested second since a paused channel also counts as playing.
        if (!Mix_Playing(ch)) return AUDIO_CHANNEL_STOPPED;
        return Mix_Paused(ch) ? AUDIO_CHANNEL_PAUSED : AUDIO_CHANNEL_PLAYING;
    }

private:
    struct Stream {
        Mix_Chunk* chunk;
        int channel;  // the mixer channel it last played on, -1 for none
    };
    // The device is opened with the same request each time, so the chunks made for it before a
    // close play the same after it. While it is closed the audio subsystem is let go too, and
    // with it the threads that watch for devices.
    bool OpenDevice() {
        if (m_device) return true;
        if (!m_subsystem && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        // Set before the device is tried: if Mix_OpenAudio fails, the reference is still held, and
        // the next attempt does not take a second one.
        m_subsystem = true;
        if (Mix_OpenAudio(int(m_frequency), MIX_DEFAULT_FORMAT, 2, 1024) != 0) return false;
        Mix_AllocateChannels(32);
        Mix_MasterVolume(int(m_volume * MIX_MAX_VOLUME + 0.5f));
        m_device = true;
        return true;
    }
    void CloseDevice() {
        if (m_device) Mix_CloseAudio();
        m_device = false;
        if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystem = false;
    }
    // A mixer channel is reused by later sounds; a stream owns it only while it holds its chunk.
    bool Owns(const Stream& s) const {
        // Example: stream A ends on channel 3 and stream B then starts there. Channel 3 now holds
        // B's chunk, so stopping A leaves B alone.
        return s.channel >= 0 && Mix_GetChunk(s.channel) == s.chunk;
    }

    bool m_open = false;      // Init succeeded and Free has not been called
    bool m_device = false;    // the output device is open
    // Starts true because LoadSoundLibrary takes the reference before it constructs the object.
    bool m_subsystem = true;  // holds a reference on SDL's audio subsystem
    uint32_t m_frequency = 44100;
    // The volume to apply at the next opening, and the one reported while the device is closed.
    float m_volume = 1.0f;
    uint32_t m_next = 1;
    std::map<uint32_t, Stream> m_streams;
};

// ---- FluidSynth ----

const char* SoundFontPath() {
    // The environment's path is returned unchecked; a file that cannot be loaded makes Create fail
    // later.
    if (const char* e = std::getenv("QSJP_SOUNDFONT")) return e;
    static const char* const candidates[] = {"/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                             "/usr/share/sounds/sf2/default-GM.sf2"};
    for (const char* c : candidates)
        if (FILE* f = std::fopen(c, "rb")) {
            std::fclose(f);
            return c;
        }
    return nullptr;
}

class FluidSink : public MidiSink {
public:
    // Returns null if any step fails. The half-built sink is then destroyed, and its destructor
    // skips the parts not yet made. Settings must be filled in before the synthesizer and driver
    // that are built from them.
    static std::shared_ptr<FluidSink> Create() {
        const char* font = SoundFontPath();
        if (!font) return nullptr;
        auto sink = std::shared_ptr<FluidSink>(new FluidSink);
        sink->m_settings = new_fluid_settings();
        if (!sink->m_settings) return nullptr;
        // QSJP_MIDI_FILE renders the music into a WAV file instead of the sound card.
        if (const char* file = std::getenv("QSJP_MIDI_FILE")) {
            fluid_settings_setstr(sink->m_settings, "audio.driver", "file");
            fluid_settings_setstr(sink->m_settings, "audio.file.name", file);
        }
        sink->m_synth = new_fluid_synth(sink->m_settings);
        if (!sink->m_synth || fluid_synth_sfload(sink->m_synth, font, 1) == FLUID_FAILED)
            return nullptr;
        sink->m_driver = new_fluid_audio_driver(sink->m_settings, sink->m_synth);
        if (!sink->m_driver) return nullptr;
        return sink;
    }
    // Reverse order of creation: the driver renders from the synthesizer, so it has to go first.
    ~FluidSink() override {
        if (m_driver) delete_fluid_audio_driver(m_driver);
        if (m_synth) delete_fluid_synth(m_synth);
        if (m_settings) delete_fluid_settings(m_settings);
    }
    // Unpacks status, data1 and data2 from the low three bytes. For example 0x403C90 gives status
    // 0x90 on channel 0, key 60, velocity 64: a note on. System messages (0xF0 and up) are
    // dropped.
    void ShortMessage(uint32_t message) override {
        int status = int(message & 0xFF);
        int ch = status & 0x0F;
        int d1 = int((message >> 8) & 0x7F);
        int d2 = int((message >> 16) & 0x7F);
        switch (status & 0xF0) {
            case 0x80:
                fluid_synth_noteoff(m_synth, ch, d1);
                break;
            case 0x90:
                // By MIDI convention a note on with velocity 0 is a note off.
                if (d2 == 0)
                    fluid_synth_noteoff(m_synth, ch, d1);
                else
                    fluid_synth_noteon(m_synth, ch, d1, d2);
                break;
            case 0xA0:
                fluid_synth_key_pressure(m_synth, ch, d1, d2);
                break;
            case 0xB0:
                fluid_synth_cc(m_synth, ch, d1, d2);
                break;
            case 0xC0:
                fluid_synth_program_change(m_synth, ch, d1);
                break;
            case 0xD0:
                fluid_synth_channel_pressure(m_synth, ch, d1);
                break;
            case 0xE0:
                // The two 7-bit halves form a 14-bit value, low half first: d1 = 0 and d2 = 64
                // give 8192, the centre position.
                fluid_synth_pitch_bend(m_synth, ch, d1 | (d2 << 7));
                break;
            default:
                break;
        }
    }
    void AllNotesOff() override {
        for (int ch = 0; ch < 16; ++ch) fluid_synth_all_notes_off(m_synth, ch);
    }

private:
    FluidSink() = default;
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    fluid_audio_driver_t* m_driver = nullptr;
};

}  // namespace

std::unique_ptr<SoundLibrary> LoadSoundLibrary() {
    {
        std::lock_guard<std::mutex> g(g_factoryLock);
        if (g_soundFactory) return g_soundFactory();
    }
    if (NullBackendSelected()) return nullptr;
    // This reference passes to the new object, which releases it in CloseDevice or its destructor.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    return std::make_unique<SdlSoundLibrary>();
}

uint32_t OpenMidiStream(int /*device*/, MidiStreamCallback callback, uintptr_t instance,
                        std::unique_ptr<MidiStream>* out) {
    if (!out) return MMSYSERR_INVALPARAM;
    // Destroys any stream the caller still had in out, so every failure below leaves it null.
    out->reset();
    {
        std::lock_guard<std::mutex> g(g_factoryLock);
        if (g_midiFactory) {
            *out = g_midiFactory(callback, instance);
            return *out ? MMSYSERR_NOERROR : MMSYSERR_BADDEVICEID;
        }
    }
    if (NullBackendSelected()) return MMSYSERR_BADDEVICEID;
    // One synthesizer serves every stream of the process; it is made on first use.
    static std::mutex sinkLock;
    static std::shared_ptr<FluidSink> sink;
    {
        std::lock_guard<std::mutex> g(sinkLock);
        // A failed creation leaves sink null, so the next call tries again. Once made, it is kept
        // until the process ends, and its 16 MIDI channels are shared by all streams.
        if (!sink) sink = FluidSink::Create();
        if (!sink) return MMSYSERR_BADDEVICEID;
    }
    *out = MakeMidiStream(sink, callback, instance);
    return MMSYSERR_NOERROR;
}

// Affects later loads only; a library already handed out stays as it is.
void SetSoundLibraryFactory(std::function<std::unique_ptr<SoundLibrary>()> factory) {
    std::lock_guard<std::mutex> g(g_factoryLock);
    g_soundFactory = std::move(factory);
}

void SetMidiStreamFactory(
    std::function<std::unique_ptr<MidiStream>(MidiStreamCallback, uintptr_t)> factory) {
    std::lock_guard<std::mutex> g(g_factoryLock);
    g_midiFactory = std::move(factory);
}

}  // namespace plat
