// Reads arbitrary bytes as an emoticon index and fills a picker with it, then pages and hovers
// over every cell: every face has a name and the code "#" + name, no name holds the separator,
// and the picker survives any count of faces.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/object_engine.h"
#include "side_panel/face_picker.h"
#include "side_panel/side_panel_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzObjectEngine* engine = new FuzzObjectEngine;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<FaceEntry> faces = ParseFaceIndex(text);
    if (faces.size() > text.size()) abort();
    auto* picker = new CFacePicker;
    engine->objects->AddObject(picker, nullptr);
    picker->Create(4, 3, 8, 1);
    picker->MoveTo(100, 100);
    picker->Show();
    for (const FaceEntry& f : faces) {
        if (f.name.empty() || f.name.find('|') != std::string::npos) abort();
        if (f.code != "#" + f.name) abort();
        picker->AddFace(f.name, f.code, f.number);
    }
    picker->DrawPage();
    for (int turn = 0; turn < 2; ++turn) {
        for (int y = 0; y < 30; y += 5)
            for (int x = 0; x < 40; x += 5) picker->OnHover(x, y);
        EventRecord next;
        MakeEventRecord(&next, picker->GetId(), CMD_FACE_PAGE_NEXT, 0, 0);
        picker->OnEvent(&next);
    }
    engine->objects->RemoveObject(picker->GetId());
    engine->Frames(4);  // the deferred removals run
    return 0;
}
