// The window that hosts the engine: it owns the GameCore, loads the five engine modules on the
// scene, runs one engine frame per tick of its 5 ms timer while there is work (and sleeps until
// the next work is due or input arrives when there is none) and hands its window messages to the
// paint, object and input modules.
#pragma once
#include <cstdint>

#include "engine/game_core.h"
#include "platform/window.h"

class EntityBase;
class InputModule;
class RectPanel;

class CQuarzliteWnd : public plat::Window {
public:
    CQuarzliteWnd() = default;
    // Destroys a window still open while the core is alive, then the core unloads what is left.
    ~CQuarzliteWnd() override;

    // A top-level or child window of a class of its own (class style 0, no cursor or brush).
    virtual plat::BOOL Create(const char* title, uint32_t style, uint32_t exStyle,
                              const plat::RECT& rect, plat::HWND parent);
    // Loads the modules, adds the scene and starts the frame timer; answers SetTimer's result.
    // With no resource module given the window makes one; it owns the one given in any case.
    virtual plat::UINT_PTR StartEngine(EntityBase* scene, EngineModule* resourceModule);
    virtual void OnEngineResize();
    virtual void RunFrame();
    virtual int GetViewWidth() const { return m_width; }
    virtual int GetViewHeight() const { return m_height; }

    GameCore& GetCore() { return m_core; }
    EntityBase* GetScene() const { return m_scene; }
    plat::UINT_PTR GetTimerId() const { return m_timerId; }

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

protected:
    // Makes the module of this id for StartEngine, or nullptr when this build has none.
    virtual EngineModule* CreateModule(int id);
    void OnSize(plat::UINT type, int cx, int cy);
    void OnDestroy();

private:
    static void EngineTimerProc(plat::HWND hwnd, plat::UINT message, plat::UINT_PTR id,
                                plat::DWORD time);
    InputModule* Input();
    // The input module for a pointer message, once the events of the input before it are
    // delivered: a click that closed a dialog has closed it before the next move or press is
    // matched to what lies under the pointer (the messages of a quick click and the next one
    // may all come before a frame).
    InputModule* PointerInput();
    // Sets the frame timer after a frame: the full rate while there is work, else the time until
    // the next work is due, or none.
    void ScheduleFrame();
    // Work arrived between frames: the frame timer runs at the full rate again.
    void Wake();
    // The scene as the rect panel that lays out the screen and takes the hall's records.
    RectPanel* ScenePanel() const;

    EntityBase* m_scene = nullptr;  // not owned: the object module owns it once added
    plat::UINT_PTR m_timerId = 0;
    plat::UINT m_frameWait = 0;  // the frame timer's period, 0 while it is stopped
    uint32_t m_lastWork = 0;     // engine ms of the last frame that had work or was woken
    bool m_woken = false;
    int m_width = 0;
    int m_height = 0;
    GameCore m_core;
};
