// The module that owns every engine object: ids, the creation order, the draw list sorted by
// level and depth, dirty rectangles and the per-frame render list for the paint module, hit
// tests, event delivery, and the scheduler of tween actions with their groups.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/engine_messages.h"
#include "engine/engine_module.h"
#include "engine/entity_base.h"
#include "engine/entity_state.h"
#include "engine/event_record.h"
#include "engine/font_renderer.h"
#include "engine/memory_pool.h"
#include "platform/sync.h"
#include "platform/window.h"

class CanvasEntity;
class GameCore;
class PictureEntity;
class PictureHandle;
struct PictureView;

// Makes the picture and canvas entities that the module's create calls add.
class EntityMaker {
public:
    virtual ~EntityMaker() = default;
    // A picture entity showing the view, sized to it.
    virtual PictureEntity* MakePicture(const PictureView* view) = 0;
    // A cleared canvas of that size and colour key, drawing text with the module's renderer.
    virtual CanvasEntity* MakeCanvas(int width, int height, uint32_t colorKey,
                                     FontRenderer* renderer) = 0;
};

// What a message box maker made: the box that is placed, faded in and removed, the frame canvas
// the services paint the text on, and the buttons and countdown canvas they place (each null
// when not asked for).
struct MessageBoxParts {
    EntityBase* box = nullptr;
    CanvasEntity* frame = nullptr;
    EntityBase* ok = nullptr;
    EntityBase* cancel = nullptr;
    CanvasEntity* countdown = nullptr;
};

// Makes the message boxes with buttons and a countdown behind the engine's message box and
// system details services; the engine UI layer installs one. Without it the services show a
// plain canvas.
class MessageBoxMaker {
public:
    virtual ~MessageBoxMaker() = default;
    // A box added with `creator` as its creator, width x height, with an OK and a Cancel button
    // for the records given (null: none) and a countdown of `seconds` (below 1: none); false
    // when no box could be made.
    virtual bool MakeMessageBox(EntityBase* creator, int width, int height, const EventRecord* ok,
                                const EventRecord* cancel, int seconds, MessageBoxParts* out) = 0;
};

// Two words {counter, wrap count}; 0 is "no action". The object module's message for stopping
// one carries the whole handle as one pointer-sized parameter.
struct ActionHandle {
    uint32_t counter = 0;
    uint32_t wraps = 0;
};
inline bool operator==(const ActionHandle& a, const ActionHandle& b) {
    return a.counter == b.counter && a.wraps == b.wraps;
}
inline intptr_t ActionHandleParam(ActionHandle h) {
    return intptr_t(uint64_t(h.counter) | (uint64_t(h.wraps) << 32));
}

// The step of an action: (target, its parameter block, the core, ms since its first step);
// non-zero when the action is finished.
using ActionCallback = int (*)(EntityBase* target, void* parameters, GameCore* core,
                               uint32_t elapsed);

struct ActionGroup;

// One action, a zeroed block of the action pool filled by its creator.
struct ActionNode {
    ActionHandle handle;
    ActionGroup* group;
    EntityBase* target;  // may be null
    int32_t waiting;     // 1 while held behind an unfinished group
    int32_t stopped;     // 1 once a stop was requested
    int32_t started;
    uint32_t start;  // ms of the first step
    uint32_t last;   // ms of the latest step
    uint32_t period;
    alignas(8) unsigned char parameters[128];
    ActionCallback step;
    EventRecord completion;  // code 0: none
    ActionNode* next;
};

struct ActionGroup {
    ActionHandle handle;
    ActionGroup* parent;       // the group current when this one began
    ActionGroup* predecessor;  // the group this one follows in a chain
    ActionGroup* successor;
    ActionGroup* firstChild;
    ActionGroup* nextSibling;
    int32_t pending;  // members not finished (a chain counts once in its parent)
};

// One thing to draw: the object's state with x and y made view-relative, and its picture.
struct DrawItem {
    EntityState state;
    PictureHandle* picture;
    DrawItem* next;
};

// What one redraw hands the paint module, which draws it and frees it with FreeRenderList.
struct RenderList {
    int32_t viewX = 0;
    int32_t viewY = 0;
    MemoryPool* itemPool = nullptr;
    plat::RECT* rects = nullptr;  // view-relative, owned
    int32_t rectCount = 0;
    DrawItem* firstItem = nullptr;  // back to front
};
// Gives the items back to their pool and frees the rectangles and the list.
void FreeRenderList(RenderList* list);

// The release routine that message MSG_SEND_EVENT_FREE may carry in its extra word: called with
// (0, the record, 0) after delivery.
using EventReleaseRoutine = void (*)(intptr_t, EventRecord*, intptr_t);

class ObjectModule : public EngineModule {
public:
    ObjectModule();
    ~ObjectModule() override;

    int Init() override;
    int Release() override;
    int Run() override;
    int GetID() const override { return MOD_OBJECT; }
    const char* GetName() const override { return "ObjectModule"; }
    int OnMessage(int32_t code, intptr_t param, intptr_t extra) override;
    int GetQueueLimit() const override { return 1048576; }
    // Work is due while rectangles wait to be drawn, and for each running action at its next
    // step (a timeout when its time is up).
    int64_t WorkDueIn(uint32_t now) const override;
    void ReleaseMessage(const ModuleMessage& message) override;

    // Gives the object the next id and registers it; answers its OnCreate().
    virtual int AddObject(EntityBase* object, EntityBase* creator);
    virtual EntityBase* CreateEntity(EntityBase* creator);
    // Null while no maker is installed (or it makes nothing).
    virtual PictureEntity* CreatePicture(const PictureView* view, EntityBase* creator);
    virtual CanvasEntity* CreateCanvas(int width, int height, uint32_t colorKey,
                                       EntityBase* creator);
    void SetEntityMaker(std::unique_ptr<EntityMaker> maker) { m_maker = std::move(maker); }
    EntityMaker* GetEntityMaker() const { return m_maker.get(); }
    void SetMessageBoxMaker(std::unique_ptr<MessageBoxMaker> maker) {
        m_boxMaker = std::move(maker);
    }
    MessageBoxMaker* GetMessageBoxMaker() const { return m_boxMaker.get(); }
    // The one renderer every canvas shares, set up on first use.
    FontRenderer* GetFontRenderer();
    // Removes and destroys the object. One whose own handler or action step is running is taken
    // out at once and destroyed when that call returns.
    virtual void RemoveObject(int id);
    // The object under a view-relative point, or null.
    virtual EntityBase* HitTest(int x, int y);
    virtual int GetFocusTarget(int id);
    virtual EntityBase* FindObject(const char* name);
    virtual EntityBase* GetObjectById(int id);
    virtual void SetViewSize(int width, int height);
    virtual void SetViewCenter(int x, int y);
    virtual void RedrawAll();
    virtual double GetMaxZ(uint32_t level);
    virtual int GetDrawIndex(int id);
    virtual int CheckDrawOrder();
    virtual void SetHitTestMinZ(double z) { m_hitFloor = z; }
    virtual void SetFullRedraw(bool on) { m_fullRedraw = on; }
    virtual ActionNode* NewAction();
    virtual ActionGroup* NewGroup();
    virtual void UpdateObject(EntityBase* object);
    virtual void SendEvent(EventRecord* event);
    virtual int PostEvent(const EventRecord* event);
    virtual void SendActionDone(EventRecord* event);

    void GetViewRect(plat::RECT* out) const { *out = m_viewRect; }
    int GetEntityCount() const { return int(m_ids.size()); }
    int GetActionCount() const;
    const std::vector<plat::RECT>& GetDirtyRects() const { return m_dirty; }
    // Counts the redraws that drew something, for modules that look again after a change.
    uint32_t GetRedrawCount() const { return m_redraws; }
    // Past this many rectangles the dirty list becomes one rectangle of the whole view.
    static constexpr size_t kMaxDirtyRects = 256;

    // Action building and stopping (messages 1023-1029).
    void AddAction(ActionNode* action);
    void BeginGroup(ActionGroup* group);
    void NextGroup(ActionGroup* group);
    void EndGroup();
    void StopAction(ActionHandle handle);
    void StopGroup(ActionGroup* group);
    void StopObjectActions(int id);
    void RunActions();
    void Redraw();
    void AddDirtyRect(const plat::RECT& rect);

protected:
    // Whether the application's main window is minimised; nothing is drawn then.
    virtual bool IsMainWindowMinimised();

private:
    struct ObjectEntry {
        EntityBase* object = nullptr;
        EntityState snapshot;
        bool inDraw = false;
        std::list<ObjectEntry*>::iterator order;  // in the creation-order list
        std::list<ObjectEntry*>::iterator draw;   // in the draw list while inDraw
    };

    ObjectEntry* EntryOf(const EntityBase* object) const;
    plat::RECT ObjectRect(const EntityState& state) const;
    bool VisibleInView(const EntityState& state) const;
    void InsertDrawList(ObjectEntry* entry);
    void RemoveDrawList(ObjectEntry* entry);
    void RefreshAll();
    void FinishAction(ActionNode* action, bool done);
    void CompleteGroup(ActionGroup* group);
    void FreeGroup(ActionGroup* group);
    void FreeAction(ActionNode* action);
    bool IsLiveGroup(const ActionGroup* group) const;
    ActionHandle NextHandle();
    void DestroyAllObjects();

    // Calls into an object (its handlers, its action steps) are bracketed so that a removal
    // during the call waits until the call has returned.
    class CallGuard;
    void DestroyOrDefer(EntityBase* object);

    std::list<ObjectEntry*> m_order;
    int32_t m_lastId = 0;
    std::map<int, ObjectEntry*> m_ids;
    // Messages name objects by pointer; a pointer of an object already gone is not in here.
    std::unordered_map<const EntityBase*, ObjectEntry*> m_byObject;
    std::list<ObjectEntry*> m_draw;
    plat::CriticalSection m_lock;

    std::unique_ptr<MemoryPool> m_eventPool;
    std::unique_ptr<MemoryPool> m_itemPool;
    std::unique_ptr<MemoryPool> m_groupPool;
    std::unique_ptr<MemoryPool> m_actionPool;

    int32_t m_viewX = 0, m_viewY = 0;
    plat::RECT m_viewRect;
    std::vector<plat::RECT> m_dirty;
    bool m_fullRedraw = false;
    uint32_t m_redraws = 0;

    uint64_t m_handleCounter = 0;
    ActionGroup* m_currentGroup = nullptr;
    ActionNode* m_firstAction = nullptr;
    ActionNode* m_lastAction = nullptr;
    std::vector<ActionGroup*> m_liveGroups;
    double m_hitFloor = -9999999.99999;

    std::unique_ptr<EntityMaker> m_maker;
    std::unique_ptr<MessageBoxMaker> m_boxMaker;
    FontRenderer m_fontRenderer;
    bool m_fontRendererReady = false;
    std::vector<EntityBase*> m_inCall;    // objects whose handler or step is running
    std::vector<EntityBase*> m_deferred;  // removed during such a call
};
