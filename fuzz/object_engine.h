// The engine the object fuzzers drive: a core with the object module on a fake clock, a 400 x 300
// view and the fake glyphs, with the shell's opener replaced by a recorder that starts nothing.
#pragma once
#include <string>
#include <vector>

#include "engine/game_core.h"
#include "engine/object_module.h"
#include "platform/clock.h"
#include "platform/font.h"
#include "platform/shell.h"

struct FuzzObjectEngine {
    FuzzObjectEngine() : clock(1000) {
        clock.Install();
        plat::UseFakeGlyphs(true);
        plat::SetShellRecorder([](const std::vector<std::string>&) {});
        objects = new ObjectModule;
        core.LoadModule(objects, true, false);
        objects->SetViewCenter(200, 150);
        objects->SetViewSize(400, 300);
        objects->GetFontRenderer();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(11);
            core.Run();
        }
    }
    plat::FakeClock clock;
    GameCore core;
    ObjectModule* objects = nullptr;
};
