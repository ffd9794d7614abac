// Replay files as a user may open them: the first byte chooses the format and whether the rest
// is a file as stored or a header followed by a clear body that is compressed here first, so
// that the checks of the body's records are reached. A file that loads is walked record by
// record, then played on a replay board: rewound, seeked to the middle and past the end,
// stepped back and on.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_util.h"
#include "framework/game_app.h"
#include "services/replay_board.h"
#include "services/replay_recording.h"

namespace {

class FuzzApp : public CGameApp {
public:
    FuzzApp() : CGameApp("qsjp", 21686, 4, 4) {}
    int GetPlayerCount() override { return 3; }
    void ShowMessageBox2(const std::string&, int, int, const std::string&) override {}
};

void Walk(ReplayRecording& rec) {
    const int count = rec.GetHeader().packetCount;
    int at = rec.GetPacketsStart();
    ReplayPacketView packet;
    for (int step = 0; step < count && rec.GetPacketAt(at, packet); ++step)
        at += int(ReplayPacketRecord::kSize) + packet.head.length;
    rec.GetSnapshot(packet);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QSJP_DISPLAY", "headless", 1);
    setenv("QSJP_AUDIO", "null", 1);
    setenv("QSJP_SYSTEM_DIR", "/nonexistent/qsjp-fuzz", 1);
    static char dir[] = "/tmp/qsjp_fuzz_replay_XXXXXX";
    if (mkdtemp(dir)) setenv("QSJP_PROGRAM_DIR", dir, 1);  // the error log goes there
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzApp* app = new FuzzApp;
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    std::unique_ptr<CReplayBoard> board;
    if (mode & 1)
        board = std::make_unique<CReplayBoardV2>();
    else
        board = std::make_unique<CReplayBoardV1>();
    ReplayRecording* rec = &board->GetRecording();
    std::vector<uint8_t> file(data, data + size);
    if ((mode & 2) && size >= rec->HeaderSize()) {
        uint32_t packed = 0;
        const size_t head = rec->HeaderSize();
        std::unique_ptr<uint8_t[]> body =
            ZlibCompressBlock(packed, data + head, uint32_t(size - head));
        file.resize(head);
        if (body) file.insert(file.end(), body.get(), body.get() + packed);
    }
    app->SetReplayMode(0);
    if (!board->LoadData(file.data(), file.size())) return 0;
    Walk(*rec);
    board->Rewind();
    const int duration = board->GetHeader().duration;
    board->SeekToTime(duration / 2);
    board->StepBack();
    // Past the end; the file's duration may be INT_MAX already.
    board->SeekToTime(duration < INT_MAX ? duration + 1 : duration);
    board->PlayStep();
    board->SeekToStep(board->GetHeader().packetCount);
    board->SeekToTime(0);
    board->NextStep();
    return 0;
}
