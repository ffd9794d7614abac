// The abstract drawing module of the engine (module 1003): what the engine window calls on
// whichever paint module is loaded.
#pragma once
#include "engine/engine_messages.h"
#include "engine/engine_module.h"

class PaintModule : public EngineModule {
public:
    int GetID() const override { return MOD_PAINT; }
    const char* GetName() const override { return "PaintModule"; }
    int GetQueueLimit() const override { return 999999; }

    // Makes the surfaces width x height; the window calls it on every size change.
    virtual void Resize(int width, int height) = 0;
};
