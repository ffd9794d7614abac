// Module base: ticking by interval, collecting and dispatching the module's messages.
#include "engine/engine_module.h"

#include "engine/engine_messages.h"
#include "engine/game_core.h"

// Carries posted messages from a shared list into the module's own ring and from there to
// OnMessage. CollectMessages fills the ring; a Tick that finds the interval passed calls Run,
// which empties it through DispatchMessages. Sends, posts and module lookups go through the core
// set by Attach, and without one they do nothing or answer false or null.
int EngineModule::Run() {
    DispatchMessages();
    return 1;
}

int EngineModule::Tick(uint32_t now) {
    if (!(m_flags & MODF_ENABLED)) return 0;
    // Unsigned difference, so a wrapped clock still gives the time since the last run.
    if (uint32_t(now - m_lastRun) > uint32_t(m_interval)) {
        // The interval must be exceeded, not just reached: with 10 and a last run at 100, a tick
        // at 110 does nothing and one at 111 runs.
        m_lastRun = now;
        Run();
    }
    return 1;
}

int64_t EngineModule::WorkDueIn(uint32_t) const {
    return m_ring.Count() > 0 ? 0 : -1;
}

void EngineModule::ReleaseMessage(const ModuleMessage&) {}

void EngineModule::SetProtected(bool on) {
    if (on)
        m_flags |= MODF_PROTECTED;
    else
        m_flags &= ~uint32_t(MODF_PROTECTED);
}

void EngineModule::SetSkipInit(bool on) {
    if (on)
        m_flags |= MODF_SKIP_INIT;
    else
        m_flags &= ~uint32_t(MODF_SKIP_INIT);
}

void EngineModule::Attach(GameCore* core) {
    m_core = core;
    ++m_refCount;
}

int EngineModule::Detach() {
    return --m_refCount;
}

void EngineModule::CollectMessages(std::list<ModuleMessage>& posted) {
    // Checked before the new messages move in, so one large batch can take the ring past the limit
    // until the next call.
    if (GetQueueLimit() < m_ring.Count()) {
        SendMessage(MOD_ERROR_SINK, MSG_NOTE_QUEUE_OVERFLOW, GetID(), 0);
        DropQueuedMessages();
    }
    const int32_t id = GetID();
    for (auto it = posted.begin(); it != posted.end();) {
        if (it->target == id) {
            m_ring.Push(*it);
            it = posted.erase(it);
        } else {
            // Stays in the list for the module whose id it bears.
            ++it;
        }
    }
}

void EngineModule::DispatchMessages() {
    ModuleMessage message;
    while (m_ring.Pop(&message)) OnMessage(message.code, message.param, message.extra);
    m_ring.Clear();
}

void EngineModule::DropQueuedMessages() {
    // Popped one at a time so that ReleaseMessage can free what each carries; clearing alone would
    // lose those records.
    ModuleMessage message;
    while (m_ring.Pop(&message)) ReleaseMessage(message);
    m_ring.Clear();
}

EngineModule* EngineModule::GetModule(int id) const {
    return m_core ? m_core->GetModule(id) : nullptr;
}

bool EngineModule::SendMessage(int32_t target, int32_t code, intptr_t param, intptr_t extra) {
    return m_core ? m_core->SendMessage(target, code, param, extra) : false;
}

void EngineModule::PostMessage(int32_t target, int32_t code, intptr_t param, intptr_t extra) {
    if (m_core) m_core->PostMessage(target, code, param, extra);
}
