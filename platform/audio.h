// Sound output: the sampled-sound library that the music module loads (memory streams with
// play, pause, stop, the active test and a master volume) and the MIDI stream device that plays
// queued buffers of timed MIDI events. Backends: SDL2_mixer for samples and FluidSynth for MIDI;
// the null backend answers like a machine without the library, so the music module does not
// start and the program runs silent. QSJP_AUDIO=null|sdl picks one (tests run with null); by
// default the real backend is used when the machine has an audio output.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace plat {

// ---- Sampled sounds ----

// Answers of SoundLibrary::ChannelIsActive.
inline constexpr uint32_t AUDIO_CHANNEL_STOPPED = 0;
inline constexpr uint32_t AUDIO_CHANNEL_PLAYING = 1;
inline constexpr uint32_t AUDIO_CHANNEL_STALLED = 2;
inline constexpr uint32_t AUDIO_CHANNEL_PAUSED = 3;

class SoundLibrary {
public:
    virtual ~SoundLibrary() = default;
    virtual bool Init(int device, uint32_t frequency) = 0;
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    virtual bool Free() = 0;
    virtual float GetVolume() = 0;
    virtual bool SetVolume(float volume) = 0;  // 0.0 .. 1.0
    // A stream over bytes that the caller keeps alive until StreamFree; 0 when they do not
    // decode as WAV, OGG or MP3.
    virtual uint32_t StreamCreateMemory(const void* data, size_t length) = 0;
    virtual bool StreamFree(uint32_t stream) = 0;
    virtual bool ChannelPlay(uint32_t channel, bool restart) = 0;
    virtual bool ChannelPause(uint32_t channel) = 0;
    virtual bool ChannelStop(uint32_t channel) = 0;
    virtual uint32_t ChannelIsActive(uint32_t channel) = 0;  // AUDIO_CHANNEL_...
    // Closes the output device while no channel plays or is paused, so that no device thread
    // runs for silence; the streams stay, and the next stream made or channel played opens the
    // device again. Answers whether the device is closed now.
    virtual bool Suspend() { return false; }
};

// The sound library of the selected backend; null when it is absent.
std::unique_ptr<SoundLibrary> LoadSoundLibrary();

// ---- Short sounds (sndPlaySound) ----

inline constexpr uint32_t SND_SYNC = 0x0000;
inline constexpr uint32_t SND_ASYNC = 0x0001;
inline constexpr uint32_t SND_NODEFAULT = 0x0002;
inline constexpr uint32_t SND_MEMORY = 0x0004;
inline constexpr uint32_t SND_NOSTOP = 0x0010;

// Plays one sound at a time on the sound library, made on first use. With SND_MEMORY the sound
// is length bytes of a WAV file in memory (copied, so the caller may free them at once),
// otherwise a program path to such a file. A new sound stops the one playing, unless
// SND_NOSTOP asks to leave it, which answers 0. SND_SYNC returns when the sound has finished.
// A null sound stops the sound playing and answers 1.
// Answers 0 without a sound library or when the bytes do not decode; nothing plays then (there
// is no default sound to fall back on).
int sndPlaySound(const void* sound, size_t length, uint32_t flags);
// Stops the sound and lets the library go (tests that change the factory call it).
void ReleaseShortSounds();

// ---- MIDI streams ----

struct MIDIHDR {
    char* lpData = nullptr;
    uint32_t dwBufferLength = 0;
    uint32_t dwBytesRecorded = 0;
    uintptr_t dwUser = 0;
    uint32_t dwFlags = 0;
};
inline constexpr uint32_t MHDR_DONE = 0x1;
inline constexpr uint32_t MHDR_PREPARED = 0x2;
inline constexpr uint32_t MHDR_INQUEUE = 0x4;

// A short stream event as the buffers hold it: delta ticks, stream id, event word. The event
// word's top byte is the event type, with MEVT_F_CALLBACK asking for a position callback.
struct MIDIEVENT {
    uint32_t dwDeltaTime;
    uint32_t dwStreamID;
    uint32_t dwEvent;
};
static_assert(sizeof(MIDIEVENT) == 12);
inline constexpr uint32_t MEVT_F_CALLBACK = 0x40000000;
inline constexpr uint32_t MEVT_SHORTMSG = 0x00;
inline constexpr uint32_t MEVT_TEMPO = 0x01;
inline constexpr uint32_t MEVT_NOP = 0x02;
inline constexpr uint32_t MevtEventType(uint32_t event) {
    return (event >> 24) & 0x3F;
}
inline constexpr uint32_t MevtEventParm(uint32_t event) {
    return event & 0x00FFFFFF;
}

// Callback messages; param1 is the MIDIHDR* for MOM_DONE and MOM_POSITIONCB, param2 the byte
// offset of the event in the buffer for MOM_POSITIONCB.
inline constexpr uint32_t MOM_OPEN = 0x3C7;
inline constexpr uint32_t MOM_CLOSE = 0x3C8;
inline constexpr uint32_t MOM_DONE = 0x3C9;
inline constexpr uint32_t MOM_POSITIONCB = 0x3CA;

inline constexpr uint32_t MMSYSERR_NOERROR = 0;
inline constexpr uint32_t MMSYSERR_ERROR = 1;
inline constexpr uint32_t MMSYSERR_BADDEVICEID = 2;
inline constexpr uint32_t MMSYSERR_INVALPARAM = 11;
inline constexpr uint32_t MIDIERR_UNPREPARED = 64;
inline constexpr uint32_t MIDIERR_STILLPLAYING = 65;

using MidiStreamCallback = void (*)(uintptr_t instance, uint32_t message, uintptr_t param1,
                                    uintptr_t param2);

// An open MIDI stream. It starts paused. Buffers queued with Out play in order; each comes back
// through MOM_DONE, from the device's own thread, when played or when Stop/Reset drops it.
// Destroying the stream closes it (MOM_CLOSE).
class MidiStream {
public:
    virtual ~MidiStream() = default;
    virtual uint32_t SetTimeDivision(uint32_t division) = 0;
    virtual uint32_t PrepareHeader(MIDIHDR* header) = 0;
    virtual uint32_t UnprepareHeader(MIDIHDR* header) = 0;
    virtual uint32_t Out(MIDIHDR* header) = 0;
    virtual uint32_t Restart() = 0;
    virtual uint32_t Pause() = 0;
    virtual uint32_t Stop() = 0;   // silences and returns every queued buffer
    virtual uint32_t Reset() = 0;  // the same, with all notes off on every channel
};

// Opens a stream on device (-1: the default output). MMSYSERR_NOERROR and the stream, or an
// error code and null when there is no MIDI output.
uint32_t OpenMidiStream(int device, MidiStreamCallback callback, uintptr_t instance,
                        std::unique_ptr<MidiStream>* out);

// Where a stream's MIDI messages sound. The FluidSynth sink plays them with a General MIDI
// sound font; tests use their own.
class MidiSink {
public:
    virtual ~MidiSink() = default;
    virtual void ShortMessage(uint32_t message) = 0;  // status | data1 << 8 | data2 << 16
    virtual void AllNotesOff() = 0;
};
// A stream that plays on the given sink with real time, as OpenMidiStream's do.
std::unique_ptr<MidiStream> MakeMidiStream(std::shared_ptr<MidiSink> sink,
                                           MidiStreamCallback callback, uintptr_t instance);

// Tests replace the backends; an empty function restores the selected one.
void SetSoundLibraryFactory(std::function<std::unique_ptr<SoundLibrary>()> factory);
void SetMidiStreamFactory(
    std::function<std::unique_ptr<MidiStream>(MidiStreamCallback, uintptr_t)> factory);

}  // namespace plat
