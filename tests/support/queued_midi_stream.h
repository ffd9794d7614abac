// A MIDI stream for tests and fuzzing: it keeps the buffers it is given and plays one to its
// end only when told (ReturnNext), handing it back as the device thread would; a stop or reset
// hands back every buffer at once.
#pragma once
#include <cstring>
#include <deque>
#include <vector>

#include "platform/audio.h"

struct QueuedMidiStream : plat::MidiStream {
    plat::MidiStreamCallback cb;
    uintptr_t inst;
    uint32_t division = 0;
    std::deque<plat::MIDIHDR*> queue;
    int restarts = 0, pauses = 0;
    QueuedMidiStream(plat::MidiStreamCallback c, uintptr_t i) : cb(c), inst(i) {}
    uint32_t SetTimeDivision(uint32_t d) override {
        division = d;
        return 0;
    }
    uint32_t PrepareHeader(plat::MIDIHDR* h) override {
        h->dwFlags |= plat::MHDR_PREPARED;
        return 0;
    }
    uint32_t UnprepareHeader(plat::MIDIHDR* h) override {
        h->dwFlags &= ~plat::MHDR_PREPARED;
        return 0;
    }
    uint32_t Out(plat::MIDIHDR* h) override {
        queue.push_back(h);
        return 0;
    }
    uint32_t Restart() override {
        ++restarts;
        return 0;
    }
    uint32_t Pause() override {
        ++pauses;
        return 0;
    }
    uint32_t Stop() override {
        while (!queue.empty()) ReturnNext();
        return 0;
    }
    uint32_t Reset() override { return Stop(); }
    // Plays the oldest buffer to its end, as the device thread would.
    std::vector<plat::MIDIEVENT> ReturnNext() {
        plat::MIDIHDR* h = queue.front();
        queue.pop_front();
        std::vector<plat::MIDIEVENT> evs = Events(h);
        cb(inst, plat::MOM_DONE, reinterpret_cast<uintptr_t>(h), 0);
        return evs;
    }
    // The events of queued buffer i.
    std::vector<plat::MIDIEVENT> Peek(size_t i) const { return Events(queue.at(i)); }

    static std::vector<plat::MIDIEVENT> Events(const plat::MIDIHDR* h) {
        std::vector<plat::MIDIEVENT> evs(h->dwBytesRecorded / sizeof(plat::MIDIEVENT));
        if (!evs.empty()) std::memcpy(evs.data(), h->lpData, evs.size() * sizeof(plat::MIDIEVENT));
        return evs;
    }
};
