// A sound library for tests: it keeps the bytes of every stream made (only bytes that begin with
// "RIFF" decode) and plays each stream until it is stopped.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/audio.h"

struct RecordingSoundLibrary : plat::SoundLibrary {
    struct Log {
        std::vector<std::string> played;
        std::map<uint32_t, bool> active;
        int frees = 0;
    };
    explicit RecordingSoundLibrary(Log* log) : log(log) {}
    bool Init(int, uint32_t) override { return true; }
    bool Start() override { return true; }
    bool Stop() override { return true; }
    bool Free() override { return true; }
    float GetVolume() override { return 1; }
    bool SetVolume(float) override { return true; }
    uint32_t StreamCreateMemory(const void* data, size_t length) override {
        std::string bytes(static_cast<const char*>(data), length);
        if (bytes.rfind("RIFF", 0) != 0) return 0;
        log->played.push_back(bytes);
        log->active[++next] = true;
        return next;
    }
    bool StreamFree(uint32_t) override { return ++log->frees, true; }
    bool ChannelPlay(uint32_t, bool) override { return true; }
    bool ChannelPause(uint32_t) override { return true; }
    bool ChannelStop(uint32_t s) override { return log->active[s] = false, true; }
    uint32_t ChannelIsActive(uint32_t s) override {
        return log->active[s] ? plat::AUDIO_CHANNEL_PLAYING : plat::AUDIO_CHANNEL_STOPPED;
    }
    Log* log;
    uint32_t next = 0;
};
