// Feeds arbitrary bytes to the MIDI player as a file and plays it to its end, one buffer at a
// time, on a stream that hands each back at once.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/midi_player.h"
#include "tests/support/queued_midi_stream.h"

namespace {

QueuedMidiStream* g_stream = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::SetMidiStreamFactory([](plat::MidiStreamCallback cb, uintptr_t inst) {
        auto s = std::make_unique<QueuedMidiStream>(cb, inst);
        g_stream = s.get();
        return std::unique_ptr<plat::MidiStream>(std::move(s));
    });
    {
        MidiPlayer player;
        if (player.Load(std::vector<uint8_t>(data, data + size), 0) && player.Play(false)) {
            for (int i = 0; i < 10000 && player.IsPlaying() && !g_stream->queue.empty(); ++i)
                g_stream->ReturnNext();
        }
    }
    g_stream = nullptr;
    return 0;
}
