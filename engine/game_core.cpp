// GameCore: loading and unloading modules, the frame, message routing, settings and the lock.
#include "engine/game_core.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "engine/engine_messages.h"
#include "engine/engine_util.h"
#include "platform/message_box.h"

namespace {

// The box of a faulty module: owned by the engine window, captioned with the program's name.
void CoreFaultBox(plat::HWND owner, const std::string& text) {
    plat::MessageBox(intptr_t(owner), text.c_str(), program_invocation_short_name, plat::MB_OK);
}

struct IntDefault {
    int32_t key;
    int32_t value;
};

// In the order they are stored; key 11 is stored twice.
constexpr IntDefault kIntDefaults[] = {
    {CFG_FONT_SIZE_XLARGE, 22},    {CFG_FONT_SIZE_LARGE, 16},
    {CFG_FONT_SIZE_NORMAL, 14},    {CFG_FONT_SIZE_SMALL, 12},
    {CFG_BOX_METRIC, 40},          {CFG_NOTICE_TARGET, 0},
    {CFG_NOTICE_EVENT, 19840388},  {CFG_NOTE_TEXT_COLOR, 0xFFFFFF},
    {CFG_NOTE_BACK_COLOR, 0x8000}, {CFG_NOTE_FRAME, 0},
    {CFG_SPARE_COLOR, 0xFF0080},   {CFG_SPARE_COLOR, 0xFF0080},
};

struct StringDefault {
    int32_t key;
    const char* text;
};

constexpr StringDefault kStringDefaults[] = {
    {CFG_SCROLLBAR_VERT_BACK, "ScrollBar_VertBack"},
    {CFG_SCROLLBAR_VERT_BTN, "ScrollBar_VertBtn"},
    {CFG_SCROLLBAR_VERT_PATTERN, "ScrollBar_VertPattern"},
    {CFG_SCROLLBAR_VERT_UP, "ScrollBar_VertUpBtn"},
    {CFG_SCROLLBAR_VERT_DOWN, "ScrollBar_VertDownBtn"},
    {CFG_SCROLLBAR_HORZ_BACK, "ScrollBar_HorzBack"},
    {CFG_SCROLLBAR_HORZ_BTN, "ScrollBar_HorzBtn"},
    {CFG_SCROLLBAR_HORZ_PATTERN, "ScrollBar_HorzPattern"},
    {CFG_SCROLLBAR_HORZ_LEFT, "ScrollBar_HorzLeftBtn"},
    {CFG_SCROLLBAR_HORZ_RIGHT, "ScrollBar_HorzRightBtn"},
};

constexpr double kEngineVersion = 1.0;
constexpr const char* kBuildDate = "Jul 11 2016";
constexpr const char* kBuildTime = "12:58:52";

int ModuleIdAt(intptr_t param) {
    return param ? *reinterpret_cast<const int*>(param) : 0;
}

}  // namespace

// Marks the frame and releases the core lock (taken by Run) when the frame ends, also when an
// unguarded module throws out of it; modules unloaded meanwhile are destroyed then.
class GameCore::FrameScope {
public:
    explicit FrameScope(GameCore& core) : m_core(core) { m_core.m_inFrame = true; }
    ~FrameScope() {
        m_core.m_inFrame = false;
        std::vector<EngineModule*> doomed;
        doomed.swap(m_core.m_doomed);
        for (EngineModule* module : doomed) m_core.DestroyModule(module, true);
        m_core.Unlock();
    }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    GameCore& m_core;
};

GameCore::GameCore() : m_clock(std::make_unique<PerfClock>()) {
    m_frameModules.reserve(8);
}

GameCore::~GameCore() {
    // Undelivered messages go back to the modules they were meant for, which free what they
    // carry; messages to ids nobody loaded carry nothing anyone owns.
    for (const ModuleMessage& message : m_posted)
        if (EngineModule* target = GetModule(message.target)) target->ReleaseMessage(message);
    m_posted.clear();
    UnloadAllModules();
}

void GameCore::Start(plat::HWND window) {
    LoadDefaultSettings();
    m_window = window;
    StartRunLog();
    RunLog("QuarzliteVesion:%f", kEngineVersion);
    RunLog("QuarzliteLastBulid:<%s>,<%s>", kBuildDate, kBuildTime);
}

void GameCore::LoadDefaultSettings() {
    for (const IntDefault& d : kIntDefaults) SetIntSetting(d.key, d.value);
    for (const StringDefault& d : kStringDefaults) SetStringSetting(d.key, d.text);
}

int GameCore::LoadModule(EngineModule* module, bool enable, bool protect) {
    if (!module) return QUARZLITE_RETURN_MODULE_INITIAL_FAILD;
    int id = module->GetID();
    if (GetModule(id)) {
        if (!SendMessage(MOD_ERROR_SINK, MSG_NOTE_DUPLICATE_MODULE,
                         reinterpret_cast<intptr_t>(&id)))
            DailyLog("GameCore::LoadModule---->QUARZLITE_RETURN_MODULE_CRASH");
        delete module;
        return QUARZLITE_RETURN_MODULE_CRASH;
    }
    module->Attach(this);
    if (!(module->GetFlags() & MODF_SKIP_INIT) && module->Init() == 0) {
        if (!SendMessage(MOD_ERROR_SINK, MSG_NOTE_INIT_FAILED, reinterpret_cast<intptr_t>(&id))) {
            DailyLog("GameCore::LoadModule---->QUARZLITE_RETURN_MODULE_INITIAL_FAILD");
            DailyLog("ErrorModule%s", module->GetName());
        }
        DestroyModule(module, false);
        return QUARZLITE_RETURN_MODULE_INITIAL_FAILD;
    }
    if (enable) module->Enable();
    module->SetProtected(protect);
    m_modules.push_back(module);
    return RESULT_OK;
}

int GameCore::UnloadModule(int id) {
    auto it = std::find_if(m_modules.begin(), m_modules.end(),
                           [id](const EngineModule* m) { return m->GetID() == id; });
    if (it == m_modules.end()) return ERR_MODULE_NOT_FOUND;
    EngineModule* module = *it;
    m_modules.erase(it);
    if (module->Detach() == 0) {
        if (m_inFrame)
            m_doomed.push_back(module);
        else
            DestroyModule(module, true);
    }
    return RESULT_OK;
}

void GameCore::UnloadAllModules() {
    while (!m_modules.empty()) UnloadModule(m_modules.front()->GetID());
}

EngineModule* GameCore::GetModule(int id) const {
    for (EngineModule* module : m_modules)
        if (module->GetID() == id) return module;
    return nullptr;
}

bool GameCore::IsLoaded(const EngineModule* module) const {
    return std::find(m_modules.begin(), m_modules.end(), module) != m_modules.end();
}

void GameCore::DestroyModule(EngineModule* module, bool release) {
    module->DropQueuedMessages();
    if (release) module->Release();
    delete module;
}

void GameCore::Run() {
    // A message box shown during a frame runs a nested message loop whose timer would start
    // another frame inside this one; frames never nest, so that one is skipped.
    Lock();
    if (m_inFrame) {
        Unlock();
        return;
    }
    FrameScope scope(*this);
    const uint32_t now = Now();

    m_frameModules.assign(m_modules.begin(), m_modules.end());
    for (EngineModule* module : m_frameModules) {
        if (!IsLoaded(module)) continue;  // unloaded earlier in this frame
        if (!module->IsProtected()) {
            RunModule(module, now);
            continue;
        }
        try {
            RunModule(module, now);
        } catch (...) {
            ReportModuleFault(module);
        }
    }
    m_frameModules.clear();

    // Core operations posted so far are carried out now; those they post wait for the next frame.
    std::list<ModuleMessage> ops;
    for (auto it = m_posted.begin(); it != m_posted.end();) {
        auto next = std::next(it);
        if (it->target == MOD_CORE) ops.splice(ops.end(), m_posted, it);
        it = next;
    }
    for (const ModuleMessage& op : ops) OnCoreMessage(op.code, op.param, op.extra);
    DropUnclaimedMessages();
    ++m_frameCount;
}

// A message to an id nobody loads (the object module's notices to an error sink that this
// program does not have) would otherwise stay in the list for good. It carries nothing its
// module could free, so it is dropped as it stands.
void GameCore::DropUnclaimedMessages() {
    for (auto it = m_posted.begin(); it != m_posted.end();) {
        const bool unclaimed = it->target != MOD_CORE && !GetModule(it->target) &&
                               m_frameCount - it->postedFrame >= kUnclaimedFrames;
        it = unclaimed ? m_posted.erase(it) : std::next(it);
    }
}

void GameCore::ReportModuleFault(EngineModule* module) {
    module->Disable();
    int id = module->GetID();
    if (SendMessage(MOD_ERROR_SINK, MSG_NOTE_ERROR, reinterpret_cast<intptr_t>(&id))) return;
    const std::string text = std::string("模块:<") + module->GetName() + ">因故障关闭!";
    CoreFaultBox(m_window, text);
    DailyLog("%s", text.c_str());
}

void GameCore::DeliverPosted(int id) {
    Lock();
    if (m_inFrame) {
        Unlock();
        return;
    }
    FrameScope scope(*this);  // as a frame: a box shown meanwhile runs no frame inside it
    EngineModule* module = GetModule(id);
    if (!module || !(module->GetFlags() & MODF_ENABLED)) return;
    module->CollectMessages(m_posted);
    module->DispatchMessages();
}

void GameCore::RunModule(EngineModule* module, uint32_t now) {
    module->CollectMessages(m_posted);
    module->Tick(now);
}

uint32_t GameCore::Now() {
    return m_clock ? uint32_t(m_clock->GetTime()) : 0;
}

int64_t GameCore::WorkDueIn(uint32_t now) const {
    for (const ModuleMessage& message : m_posted)
        if (message.target == MOD_CORE || GetModule(message.target)) return 0;
    int64_t due = -1;
    for (const EngineModule* module : m_modules) {
        if (!(module->GetFlags() & MODF_ENABLED)) continue;
        int64_t d = module->WorkDueIn(now);
        if (d < 0) continue;
        // A module runs once more than its interval has passed since its last run.
        const int64_t next =
            int64_t(module->GetInterval()) + 1 - int64_t(uint32_t(now - module->GetLastRunTime()));
        d = std::max(d, next);
        if (due < 0 || d < due) due = d;
    }
    return due;
}

bool GameCore::SendMessage(int32_t target, int32_t code, intptr_t param, intptr_t extra) {
    if (target == MOD_CORE) {
        OnCoreMessage(code, param, extra);
        return true;
    }
    EngineModule* module = GetModule(target);
    if (!module) return false;
    return module->OnMessage(code, param, extra) == RESULT_OK;
}

void GameCore::PostMessage(int32_t target, int32_t code, intptr_t param, intptr_t extra) {
    m_posted.push_back(ModuleMessage{target, code, param, extra, m_frameCount});
    RequestFrame();
}

void GameCore::OnCoreMessage(int32_t code, intptr_t param, intptr_t) {
    switch (code) {
        case MSG_CORE_ENABLE_MODULE:
            if (EngineModule* m = GetModule(ModuleIdAt(param))) m->Enable();
            break;
        case MSG_CORE_DISABLE_MODULE:
            if (EngineModule* m = GetModule(ModuleIdAt(param))) m->Disable();
            break;
        case MSG_CORE_LOAD_MODULE:
            if (param) LoadModule(reinterpret_cast<EngineModule*>(param), false, true);
            break;
        case MSG_CORE_UNLOAD_MODULE:
            if (param) UnloadModule(ModuleIdAt(param));
            break;
        default:
            break;
    }
}

int32_t GameCore::GetIntSetting(int32_t key) const {
    auto it = m_intSettings.find(key);
    return it == m_intSettings.end() ? -1 : it->second;
}

void GameCore::SetStringSetting(int32_t key, const char* text) {
    m_stringSettings[key] = text ? text : "";
}

const char* GameCore::GetStringSetting(int32_t key) const {
    auto it = m_stringSettings.find(key);
    return it == m_stringSettings.end() ? nullptr : it->second.c_str();
}

void GameCore::Lock() {
    m_lock.Enter();
    ++m_lockHeld;
}

void GameCore::Unlock() {
    --m_lockHeld;
    m_lock.Leave();
}
