// The heart of the engine: the loaded modules in load order, the frame that ticks them, the
// messages routed between them, the engine clock and the two settings tables.
#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_module.h"
#include "engine/message_ring.h"
#include "engine/perf_clock.h"
#include "platform/sync.h"
#include "platform/window.h"

class GameCore {
public:
    GameCore();  // starts the clock
    virtual ~GameCore();
    GameCore(const GameCore&) = delete;
    GameCore& operator=(const GameCore&) = delete;

    // Fills the default settings, keeps the engine window and starts the run log.
    void Start(plat::HWND window);
    // Stores the default integer and string settings; a derived core may replace them.
    virtual void LoadDefaultSettings();

    // Takes ownership of the module in every case. RESULT_OK, QUARZLITE_RETURN_MODULE_CRASH when
    // a module with the same id is loaded (the new one is destroyed) or
    // QUARZLITE_RETURN_MODULE_INITIAL_FAILD when Init fails (destroyed without Release).
    int LoadModule(EngineModule* module, bool enable, bool protect);
    int LoadModule(std::unique_ptr<EngineModule> module, bool enable, bool protect) {
        return LoadModule(module.release(), enable, protect);
    }
    // RESULT_OK or ERR_MODULE_NOT_FOUND.
    int UnloadModule(int id);
    void UnloadAllModules();
    EngineModule* GetModule(int id) const;
    int ModuleCount() const { return int(m_modules.size()); }

    // One frame: ticks every module in load order, then carries out the core operations posted.
    void Run();
    void RunModule(EngineModule* module, uint32_t now);
    // Between frames, the messages posted to the module are handed to it and delivered now,
    // in their order (nothing inside a frame, or for a module not loaded and enabled). The
    // window uses it so that input is met by a scene the earlier input has acted on.
    void DeliverPosted(int id);
    // Engine milliseconds, the low 32 bits of the clock.
    uint32_t Now();
    // Milliseconds from now until a frame has work: a posted message for the core or a loaded
    // module, or a module's own work, counted to the module's next run (its interval); -1 when
    // nothing is due until a message, a call or input arrives.
    int64_t WorkDueIn(uint32_t now) const;
    // Called when work arrives between frames (a message, a change to draw, an action), so that
    // the engine window can wake a frame timer that sleeps.
    void SetWakeHandler(std::function<void()> wake) { m_wake = std::move(wake); }
    void RequestFrame() {
        if (!m_inFrame && m_wake) m_wake();
    }

    // Delivers at once; true when the module answered RESULT_OK (always true for the core).
    bool SendMessage(int32_t target, int32_t code, intptr_t param, intptr_t extra = 0);
    // Queues for delivery in a later tick of the target; never fails.
    void PostMessage(int32_t target, int32_t code, intptr_t param, intptr_t extra = 0);
    virtual void OnCoreMessage(int32_t code, intptr_t param, intptr_t extra);
    size_t PostedCount() const { return m_posted.size(); }
    // Frames a message to an id that no loaded module has waits for that module before it is
    // dropped (about a second at the window's frame rate).
    static constexpr uint32_t kUnclaimedFrames = 200;

    void SetIntSetting(int32_t key, int32_t value) { m_intSettings[key] = value; }
    int32_t GetIntSetting(int32_t key) const;  // -1 when absent
    void SetStringSetting(int32_t key, const char* text);
    const char* GetStringSetting(int32_t key) const;  // null when absent

    // The core lock, held for a whole frame and re-entrant for the owning thread.
    void Lock();
    void Unlock();

    plat::HWND GetWindow() const { return m_window; }

private:
    class FrameScope;

    bool IsLoaded(const EngineModule* module) const;
    void DestroyModule(EngineModule* module, bool release);
    void ReportModuleFault(EngineModule* module);
    void DropUnclaimedMessages();

    std::unique_ptr<PerfClock> m_clock;
    std::vector<EngineModule*> m_modules;  // load order
    std::list<ModuleMessage> m_posted;
    uint32_t m_frameCount = 0;
    plat::CriticalSection m_lock;
    int m_lockHeld = 0;
    std::map<int32_t, int32_t> m_intSettings;
    std::map<int32_t, std::string> m_stringSettings;
    plat::HWND m_window = 0;
    std::function<void()> m_wake;

    // A frame walks a copy of the module list, and modules unloaded while it runs are destroyed
    // when it ends, so a module may unload itself or another from inside its own run.
    bool m_inFrame = false;
    std::vector<EngineModule*> m_frameModules;
    std::vector<EngineModule*> m_doomed;
};
