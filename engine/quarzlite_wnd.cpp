// The engine window: module loading, the frame timer, resizes and the message forwards.
#include "engine/quarzlite_wnd.h"

#include <algorithm>
#include <atomic>

#include "engine/engine_messages.h"
#include "engine/entity_base.h"
#include "engine/gdi_paint_module.h"
#include "engine/input_module.h"
#include "engine/music_module.h"
#include "engine/object_module.h"
#include "engine/paint_module.h"
#include "engine/rect_panel.h"
#include "engine/resource_module.h"
#include "platform/display.h"

using namespace plat;

namespace {
// Every engine window of the process gets a timer id of its own.
std::atomic<UINT_PTR> g_nextTimerId{19840323};
constexpr UINT kFrameMs = 5;
// After work arrives from outside the engine the frames run at the full rate this long, so that
// every module runs at least once after it whatever it keeps to itself.
constexpr uint32_t kAwakeMs = 200;
}  // namespace

CQuarzliteWnd::~CQuarzliteWnd() {
    if (m_hWnd) DestroyWindow();
}

BOOL CQuarzliteWnd::Create(const char* title, uint32_t style, uint32_t exStyle, const RECT& rect,
                           HWND parent) {
    InitDisplay();  // the display hears of the window only when it is there first
    const std::string cls = RegisterWndClass(0);
    return CreateEx(exStyle, cls.c_str(), title, style, rect, parent, 0) ? 1 : 0;
}

EngineModule* CQuarzliteWnd::CreateModule(int id) {
    switch (id) {
        case MOD_RESOURCE:
            return new ResourceModule;
        case MOD_OBJECT:
            return new ObjectModule;
        case MOD_PAINT:
            return new GdiPaintModule;
        case MOD_MUSIC:
            return new MusicModule;  // refused by the core on a machine without sound output
        case MOD_INPUT:
            return new InputModule;
        default:
            return nullptr;
    }
}

UINT_PTR CQuarzliteWnd::StartEngine(EntityBase* scene, EngineModule* resourceModule) {
    if (!resourceModule) resourceModule = CreateModule(MOD_RESOURCE);
    EngineModule* objects = CreateModule(MOD_OBJECT);
    EngineModule* paint = CreateModule(MOD_PAINT);
    EngineModule* music = CreateModule(MOD_MUSIC);
    EngineModule* input = CreateModule(MOD_INPUT);
    m_core.Start(m_hWnd);
    // A module whose load fails is destroyed by the core; its result changes nothing here.
    if (resourceModule) m_core.LoadModule(resourceModule, true, true);
    if (objects) m_core.LoadModule(objects, true, false);
    if (paint) m_core.LoadModule(paint, true, true);
    if (music) m_core.LoadModule(music, true, false);
    if (input) m_core.LoadModule(input, true, true);
    // The pointers above may be gone by now: what is loaded is asked of the core.
    auto* paintModule = dynamic_cast<PaintModule*>(m_core.GetModule(MOD_PAINT));
    auto* objectModule = dynamic_cast<ObjectModule*>(m_core.GetModule(MOD_OBJECT));
    if (paintModule && objectModule) {
        paintModule->Resize(m_width, m_height);
        objectModule->SetViewCenter(m_width / 2, m_height / 2);
        objectModule->SetViewSize(m_width, m_height);
        m_scene = scene;
        if (scene) objectModule->AddObject(scene, nullptr);
        if (RectPanel* panel = ScenePanel()) panel->Layout();
        objectModule->RedrawAll();
    }
    const UINT_PTR id = g_nextTimerId.fetch_add(1);
    m_timerId = SetTimer(m_hWnd, id, kFrameMs, &CQuarzliteWnd::EngineTimerProc);
    m_frameWait = m_timerId ? kFrameMs : 0;
    m_lastWork = m_core.Now();
    m_core.SetWakeHandler([this] { Wake(); });
    return m_timerId;
}

void CQuarzliteWnd::RunFrame() {
    m_core.Run();
    ScheduleFrame();
}

void CQuarzliteWnd::ScheduleFrame() {
    if (!m_timerId) return;
    const uint32_t now = m_core.Now();
    const int64_t due = m_core.WorkDueIn(now);
    if (due == 0 || m_woken) m_lastWork = now;
    m_woken = false;
    // While nothing moves the timer sleeps until the next action step, timeout, hover or sound
    // is due, or for good until input or a message wakes it.
    UINT wait = kFrameMs;
    if (uint32_t(now - m_lastWork) >= kAwakeMs)
        wait = due < 0 ? 0 : UINT(std::clamp<int64_t>(due, kFrameMs, INT32_MAX));
    if (wait == m_frameWait) return;
    m_frameWait = wait;
    if (wait)
        SetTimer(m_hWnd, m_timerId, wait, &CQuarzliteWnd::EngineTimerProc);
    else
        KillTimer(m_hWnd, m_timerId);
}

void CQuarzliteWnd::Wake() {
    m_woken = true;
    if (!m_timerId || m_frameWait == kFrameMs) return;
    m_frameWait = kFrameMs;
    SetTimer(m_hWnd, m_timerId, kFrameMs, &CQuarzliteWnd::EngineTimerProc);
}

void CQuarzliteWnd::EngineTimerProc(HWND hwnd, UINT, UINT_PTR, DWORD) {
    if (auto* wnd = dynamic_cast<CQuarzliteWnd*>(Window::FromHandle(hwnd))) wnd->RunFrame();
}

InputModule* CQuarzliteWnd::Input() {
    return dynamic_cast<InputModule*>(m_core.GetModule(MOD_INPUT));
}

InputModule* CQuarzliteWnd::PointerInput() {
    InputModule* input = Input();
    if (input) m_core.DeliverPosted(MOD_OBJECT);
    return input;
}

void CQuarzliteWnd::OnSize(UINT, int cx, int cy) {
    // A minimised window (size 0) keeps its last size.
    if (!cx || !cy || (cx == m_width && cy == m_height)) return;
    m_width = cx;
    m_height = cy;
    OnEngineResize();
}

void CQuarzliteWnd::OnEngineResize() {
    if (auto* paint = dynamic_cast<PaintModule*>(m_core.GetModule(MOD_PAINT)))
        paint->Resize(m_width, m_height);
    if (auto* objects = dynamic_cast<ObjectModule*>(m_core.GetModule(MOD_OBJECT))) {
        objects->SetViewCenter(m_width / 2, m_height / 2);
        objects->SetViewSize(m_width, m_height);
        if (RectPanel* panel = ScenePanel()) panel->Layout();
        objects->RedrawAll();
    }
}

RectPanel* CQuarzliteWnd::ScenePanel() const {
    return dynamic_cast<RectPanel*>(m_scene);
}

void CQuarzliteWnd::OnDestroy() {
    m_core.SetWakeHandler(nullptr);
    m_core.UnloadAllModules();
    m_scene = nullptr;
    if (m_timerId) KillTimer(m_hWnd, m_timerId);
    m_timerId = 0;
}

LRESULT CQuarzliteWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    const auto keys = uint32_t(wParam);
    // Input and the other window messages may give the engine work. Painting only shows what is
    // drawn, and a timer of the window's own that changes the scene reaches the core, which
    // wakes the frames then.
    if (message != WM_PAINT && message != WM_ERASEBKGND && message != WM_TIMER) Wake();
    switch (message) {
        case WM_PAINT:
            m_core.SendMessage(MOD_PAINT, MSG_PAINT_PRESENT, 0);
            return Default();
        case WM_ERASEBKGND:
            return 1;
        case WM_COPYDATA:
            if (RectPanel* panel = ScenePanel())
                panel->OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
            return Default();
        case WM_SIZE: {
            LRESULT r = Default();
            OnSize(UINT(wParam), LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam)));
            return r;
        }
        case WM_DESTROY:
            OnDestroy();
            return Default();
        case WM_SETCURSOR:
            if (InputModule* input = Input()) input->UpdateCursor();
            return 0;
        case WM_MOUSEMOVE:
            if (InputModule* input = PointerInput()) input->OnMouseMove(x, y, keys);
            return 0;
        case WM_LBUTTONDOWN:
            if (InputModule* input = PointerInput()) {
                SetFocus(m_hWnd);
                SetCapture(m_hWnd);
                input->OnLButtonDown(x, y, keys);
            }
            return 0;
        case WM_LBUTTONUP:
            if (InputModule* input = PointerInput()) {
                ReleaseCapture();
                input->OnLButtonUp(x, y, keys);
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            if (InputModule* input = PointerInput()) input->OnLButtonDblClk(x, y, keys);
            return 0;
        case WM_RBUTTONDOWN:
            if (InputModule* input = PointerInput()) {
                SetCapture(m_hWnd);
                input->OnRButtonDown(x, y, keys);
            }
            return 0;
        case WM_RBUTTONUP:
            if (InputModule* input = PointerInput()) {
                ReleaseCapture();
                input->OnRButtonUp(x, y, keys);
            }
            return 0;
        case WM_MBUTTONDOWN:
            if (InputModule* input = PointerInput()) input->OnMButtonDown(x, y, keys);
            return 0;
        case WM_MBUTTONUP:
            if (InputModule* input = PointerInput()) input->OnMButtonUp(x, y, keys);
            return 0;
        case WM_MOUSEWHEEL:
            if (InputModule* input = PointerInput()) {
                // The wheel message carries the cursor on the screen.
                POINT p{x, y};
                ScreenToClient(m_hWnd, &p);
                input->OnMouseWheel(p.x, p.y, int16_t(HIWORD(wParam)), LOWORD(wParam));
            }
            return 0;
        case WM_KEYDOWN:
            if (InputModule* input = Input())
                input->OnKeyDown(int(wParam), LOWORD(uintptr_t(lParam)), uint32_t(lParam));
            return 0;
        case WM_KEYUP:
            if (InputModule* input = Input())
                input->OnKeyUp(int(wParam), LOWORD(uintptr_t(lParam)), uint32_t(lParam));
            return 0;
        case WM_CHAR:
            if (InputModule* input = Input())
                input->OnChar(int(wParam), LOWORD(uintptr_t(lParam)), uint32_t(lParam));
            return 0;
        case WM_KILLFOCUS:
            if (InputModule* input = Input()) input->OnKillFocus();
            return Default();
        case WM_SETFOCUS:
            if (InputModule* input = Input()) input->OnSetFocus();
            return Default();
        default:
            return Window::WindowProc(message, wParam, lParam);
    }
}
