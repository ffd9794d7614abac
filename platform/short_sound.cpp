// sndPlaySound on the sound library: one sound at a time, its bytes kept until it is replaced.
#include <mutex>
#include <string>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/fs.h"

namespace plat {
namespace {

struct ShortSounds {
    std::mutex lock;
    bool tried = false;  // the library is looked for once
    std::unique_ptr<SoundLibrary> library;
    uint32_t stream = 0;
    std::string bytes;  // what the stream plays; alive until the stream is freed

    SoundLibrary* Library() {
        if (!tried) {
            tried = true;
            library = LoadSoundLibrary();
            if (library && !(library->Init(-1, 44100) && library->Start())) library.reset();
        }
        return library.get();
    }
    bool Playing() {
        return stream && library && library->ChannelIsActive(stream) == AUDIO_CHANNEL_PLAYING;
    }
    void StopCurrent() {
        if (stream && library) {
            library->ChannelStop(stream);
            library->StreamFree(stream);
        }
        stream = 0;
        bytes.clear();
    }
};

ShortSounds& Sounds() {
    static ShortSounds* sounds = new ShortSounds;  // threads may play while the process ends
    return *sounds;
}

}  // namespace

int sndPlaySound(const void* sound, size_t length, uint32_t flags) {
    ShortSounds& s = Sounds();
    std::unique_lock<std::mutex> hold(s.lock);
    if (!sound) {
        s.StopCurrent();
        return 1;
    }
    SoundLibrary* library = s.Library();
    if (!library) return 0;
    if ((flags & SND_NOSTOP) && s.Playing()) return 0;
    s.StopCurrent();
    std::string bytes;
    if (flags & SND_MEMORY) {
        bytes.assign(static_cast<const char*>(sound), length);
    } else if (!ReadFileBytes(static_cast<const char*>(sound), bytes)) {
        return 0;
    }
    s.bytes = std::move(bytes);
    s.stream = library->StreamCreateMemory(s.bytes.data(), s.bytes.size());
    if (!s.stream || !library->ChannelPlay(s.stream, true)) {
        s.StopCurrent();
        return 0;
    }
    if (flags & SND_ASYNC) return 1;
    const uint32_t stream = s.stream;
    while (s.stream == stream && s.Playing()) {
        hold.unlock();
        Sleep(10);
        hold.lock();
    }
    return 1;
}

void ReleaseShortSounds() {
    ShortSounds& s = Sounds();
    std::lock_guard<std::mutex> hold(s.lock);
    s.StopCurrent();
    s.library.reset();
    s.tried = false;
}

}  // namespace plat
