// The base of every engine module: its run interval, flags, reference count and message ring,
// and the calls that reach the core it is loaded into.
#pragma once
#include <cstdint>
#include <list>

#include "engine/message_ring.h"

class GameCore;

// Bits of EngineModule::GetFlags().
enum : uint32_t {
    MODF_ENABLED = 0x1,     // takes part in the frame
    MODF_SKIP_INIT = 0x2,   // LoadModule does not call Init
    MODF_PROTECTED = 0x40,  // the core runs the module inside an exception guard
};

class EngineModule {
public:
    EngineModule() = default;
    virtual ~EngineModule() = default;
    EngineModule(const EngineModule&) = delete;
    EngineModule& operator=(const EngineModule&) = delete;

    // Prepares the module; 0 is failure and the core then refuses the module.
    virtual int Init() { return 1; }
    // Gives back what Init took; called before the module is destroyed on unload.
    virtual int Release() { return 1; }
    // One tick of work. Every module's Run starts with DispatchMessages.
    virtual int Run();
    virtual int GetID() const = 0;
    virtual const char* GetName() const = 0;
    // RESULT_OK means handled.
    virtual int OnMessage(int32_t code, intptr_t param, intptr_t extra) = 0;
    // How many messages may wait in the ring before it is emptied with an overflow notice.
    virtual int GetQueueLimit() const { return 8192; }
    // Runs the module when more than its interval has passed since its last run.
    virtual int Tick(uint32_t now);
    // Milliseconds from now until the module has work of its own (0: at its next run), or -1
    // when it has none until a message or a call reaches it. The base has work while messages
    // wait in its ring.
    virtual int64_t WorkDueIn(uint32_t now) const;
    // Frees what a message carries when it will never be delivered (the ring overflowed, or the
    // module or the core went away first). The receiver owns heap records that travel with its
    // messages, so only the module knows which codes carry them; the base frees nothing.
    virtual void ReleaseMessage(const ModuleMessage& message);

    void SetInterval(int ms) { m_interval = ms; }
    int GetInterval() const { return m_interval; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetLastRunTime() const { return m_lastRun; }
    void Enable() { m_flags |= MODF_ENABLED; }
    void Disable() { m_flags &= ~uint32_t(MODF_ENABLED); }
    void SetProtected(bool on);
    int IsProtected() const { return (m_flags & MODF_PROTECTED) ? 1 : 0; }

    // Keeps the core and counts one more reference.
    void Attach(GameCore* core);
    // Counts one reference less and answers the count left; at 0 the owner destroys the module.
    int Detach();
    int GetRefCount() const { return m_refCount; }

    // Moves the posted messages addressed to this module into its ring, in posting order; a ring
    // that has grown past the queue limit is first emptied (notice MSG_NOTE_QUEUE_OVERFLOW).
    void CollectMessages(std::list<ModuleMessage>& posted);
    // Hands every queued message to OnMessage, oldest first, and clears the ring.
    void DispatchMessages();
    // Releases every queued message undelivered and clears the ring.
    void DropQueuedMessages();
    int QueuedMessageCount() const { return m_ring.Count(); }

    EngineModule* GetModule(int id) const;
    bool SendMessage(int32_t target, int32_t code, intptr_t param, intptr_t extra = 0);
    void PostMessage(int32_t target, int32_t code, intptr_t param, intptr_t extra = 0);
    GameCore* GetCore() const { return m_core; }

protected:
    void SetSkipInit(bool on);

private:
    int32_t m_refCount = 0;
    int32_t m_interval = 10;
    uint32_t m_lastRun = 0;
    uint32_t m_flags = 0;
    MessageRing m_ring;
    GameCore* m_core = nullptr;
};
