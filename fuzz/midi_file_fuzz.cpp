// Feeds arbitrary bytes to the MIDI player as a file and plays it to its end on a stream that
// returns every buffer at once.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/midi_player.h"

namespace {

struct InstantStream : plat::MidiStream {
    plat::MidiStreamCallback cb;
    uintptr_t inst;
    std::deque<plat::MIDIHDR*> queue;
    InstantStream(plat::MidiStreamCallback c, uintptr_t i) : cb(c), inst(i) {}
    uint32_t SetTimeDivision(uint32_t) override { return 0; }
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
    uint32_t Restart() override { return 0; }
    uint32_t Pause() override { return 0; }
    uint32_t Stop() override {
        while (ReturnOne()) {
        }
        return 0;
    }
    uint32_t Reset() override { return Stop(); }
    bool ReturnOne() {
        if (queue.empty()) return false;
        plat::MIDIHDR* h = queue.front();
        queue.pop_front();
        cb(inst, plat::MOM_DONE, reinterpret_cast<uintptr_t>(h), 0);
        return true;
    }
};

InstantStream* g_stream = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::SetMidiStreamFactory([](plat::MidiStreamCallback cb, uintptr_t inst) {
        auto s = std::make_unique<InstantStream>(cb, inst);
        g_stream = s.get();
        return std::unique_ptr<plat::MidiStream>(std::move(s));
    });
    {
        MidiPlayer player;
        if (player.Load(std::vector<uint8_t>(data, data + size), 0) && player.Play(false)) {
            for (int i = 0; i < 10000 && player.IsPlaying() && g_stream; ++i) g_stream->ReturnOne();
        }
    }
    g_stream = nullptr;
    return 0;
}
