// Object ids, draw order, dirty rectangles, hit tests, events and the action scheduler.
#include "engine/object_module.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/canvas_entity.h"
#include "engine/entity_geometry.h"
#include "engine/game_core.h"
#include "engine/picture_entity.h"
#include "engine/picture_handle.h"
#include "engine/stock_entity_maker.h"
#include "engine/tween_actions.h"

namespace {

constexpr int kPoolItems = 64;

// Rounds a size up to a multiple of 8: 20 becomes 27 / 8 * 8 = 24, and 24 stays 24. The pools are
// created and asked for blocks with the same rounding, so the two sizes agree for each record
// type.
constexpr int RoundUp8(size_t n) {
    return int((n + 7) / 8 * 8);
}

// Right and bottom are exclusive, so rectangles that merely share an edge do not intersect. On
// false, out is left untouched; it may be null when the caller wants just the answer.
bool Intersect(const plat::RECT& a, const plat::RECT& b, plat::RECT* out) {
    plat::RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return false;
    if (out) *out = r;
    return true;
}

// The smallest rectangle around both, which can include area that belongs to neither.
plat::RECT Union(const plat::RECT& a, const plat::RECT& b) {
    return plat::RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                      std::max(a.bottom, b.bottom)};
}

}  // namespace

// Returns the items to the pool they came from and deletes the rectangles and the list. The next
// pointer is read before its item is freed, because the block may not be read afterwards. Pictures
// are left alone: the items do not own them.
void FreeRenderList(RenderList* list) {
    if (!list) return;
    for (DrawItem* item = list->firstItem; item;) {
        DrawItem* next = item->next;
        if (list->itemPool) list->itemPool->Free(item);
        item = next;
    }
    delete[] list->rects;
    delete list;
}

// Keeps an object alive while its own code runs. A handler or action step may remove its own
// object; DestroyOrDefer finds it in m_inCall and postpones the delete to the destructor here.
// Calls can nest, so one object may be listed several times, once per guard.
class ObjectModule::CallGuard {
public:
    CallGuard(ObjectModule& module, EntityBase* object) : m_module(module), m_object(object) {
        m_module.m_inCall.push_back(object);
    }
    ~CallGuard() {
        auto& calls = m_module.m_inCall;
        // Drops the last occurrence, the one this guard pushed. A reverse iterator's base() lies
        // one past its element: in [A, B, A] the search for A finds index 2, base() is 3, and
        // minus 1 gives 2 again.
        calls.erase(std::find(calls.rbegin(), calls.rend(), m_object).base() - 1);
        // An outer call on the same object is still running, so the delete is left to that call's
        // guard.
        if (std::find(calls.begin(), calls.end(), m_object) != calls.end()) return;
        auto& deferred = m_module.m_deferred;
        auto it = std::find(deferred.begin(), deferred.end(), m_object);
        if (it == deferred.end()) return;
        // Off the list before the delete, so that nothing reached from the object's destructor
        // finds it there and deletes it a second time.
        deferred.erase(it);
        delete m_object;
    }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

private:
    ObjectModule& m_module;
    EntityBase* m_object;
};

// Pictures and canvases are made by the engine's own entities unless a program sets its maker.
ObjectModule::ObjectModule() : m_maker(std::make_unique<StockEntityMaker>()) {}

// The action list is forgotten first, since its nodes live in pools that Release may already have
// destroyed, and RemoveObject walks that list. Objects still deferred are deleted last, because no
// guard will do it any more.
ObjectModule::~ObjectModule() {
    m_firstAction = m_lastAction = nullptr;
    DestroyAllObjects();
    for (EntityBase* object : m_deferred) delete object;
    m_deferred.clear();
}

int ObjectModule::Init() {
    // The block sizes must match what the Alloc calls ask for: both sides use RoundUp8 of the same
    // type.
    m_eventPool = std::make_unique<MemoryPool>(RoundUp8(sizeof(EventRecord)), kPoolItems);
    m_itemPool = std::make_unique<MemoryPool>(RoundUp8(sizeof(DrawItem)), kPoolItems);
    m_groupPool = std::make_unique<MemoryPool>(RoundUp8(sizeof(ActionGroup)), kPoolItems);
    m_actionPool = std::make_unique<MemoryPool>(RoundUp8(sizeof(ActionNode)), kPoolItems);
    return 1;
}

int ObjectModule::Release() {
    // The actions' nodes live in the pool: forget them before their targets go.
    m_firstAction = m_lastAction = nullptr;
    m_currentGroup = nullptr;
    // With the list empty, IsLiveGroup rejects any group pointer somebody still holds.
    m_liveGroups.clear();
    DestroyAllObjects();
    for (MemoryPool* pool :
         {m_eventPool.get(), m_itemPool.get(), m_groupPool.get(), m_actionPool.get()})
        if (pool) {
            pool->Reset();
            pool->Destroy();
        }
    return 1;
}

// Detaches all children in a first pass, then removes objects from the front until none is left.
// The front is read anew each time instead of keeping an iterator, because destroying one object
// may remove others as well.
void ObjectModule::DestroyAllObjects() {
    for (ObjectEntry* entry : m_order) entry->object->RemoveAllChildren();
    while (!m_order.empty()) {
        const size_t before = m_order.size();
        RemoveObject(m_order.front()->object->GetId());
        if (m_order.size() == before) {  // an entry whose id no longer maps: drop it plainly
            ObjectEntry* entry = m_order.front();
            m_order.pop_front();
            m_byObject.erase(entry->object);
            delete entry->object;
            delete entry;
        }
    }
}

// The order matters: messages may add actions or move objects, actions then change objects, and
// the redraw comes last so that both kinds of change show in the same run.
int ObjectModule::Run() {
    DispatchMessages();
    RunActions();
    Redraw();
    return 1;
}

// The code decides who owns the record in param. Posted events are pool blocks freed here,
// MSG_SEND_EVENT_FREE records are freed through ReleaseMessage, input records go back to the input
// module, and an MSG_SEND_EVENT record stays with its sender.
int ObjectModule::OnMessage(int32_t code, intptr_t param, intptr_t extra) {
    switch (code) {
        case MSG_REMOVE_OBJECT:
            // Looked up by the pointer: an object already removed is not touched again.
            if (ObjectEntry* entry = EntryOf(reinterpret_cast<EntityBase*>(param)))
                RemoveObject(entry->object->GetId());
            return 0;
        case MSG_DELIVER_POSTED: {
            auto* record = reinterpret_cast<EventRecord*>(param);
            if (record) {
                // The record is freed even when its target no longer exists and SendEvent
                // delivered nothing.
                SendEvent(record);
                if (m_eventPool) m_eventPool->Free(record);
            }
            return 1;
        }
        case MSG_SEND_EVENT:
            if (param) SendEvent(reinterpret_cast<EventRecord*>(param));
            return 0;
        case MSG_POST_EVENT:
            if (param) PostEvent(reinterpret_cast<const EventRecord*>(param));
            return 1;
        case MSG_SEND_EVENT_FREE: {
            auto* record = reinterpret_cast<EventRecord*>(param);
            if (record) SendEvent(record);
            // Freeing is shared with the undelivered case: extra is a release routine, or 0 for
            // plain delete. The music module's finished events arrive with 0, so they must come
            // from new.
            ReleaseMessage(ModuleMessage{MOD_OBJECT, code, param, extra});
            return 0;
        }
        case MSG_INPUT_EVENT:
            if (param) SendEvent(reinterpret_cast<EventRecord*>(param));
            PostMessage(MOD_INPUT, MSG_INPUT_RELEASE_EVENT, param);
            return 0;
        case MSG_UPDATE_OBJECT:
            UpdateObject(reinterpret_cast<EntityBase*>(param));
            return 0;
        case MSG_ADD_ACTION:
            AddAction(reinterpret_cast<ActionNode*>(param));
            return 0;
        case MSG_BEGIN_GROUP:
            BeginGroup(reinterpret_cast<ActionGroup*>(param));
            return 0;
        case MSG_NEXT_GROUP:
            NextGroup(reinterpret_cast<ActionGroup*>(param));
            return 0;
        case MSG_END_GROUP:
            EndGroup();
            return 0;
        case MSG_STOP_ACTION: {
            // The handle travels packed in one 64-bit parameter, low half first:
            // 0x0000000100000005 unpacks to {5, 1}. The split must stay the same as in NextHandle.
            const uint64_t h = uint64_t(param);
            StopAction(ActionHandle{uint32_t(h), uint32_t(h >> 32)});
            return 0;
        }
        case MSG_STOP_GROUP:
            StopGroup(reinterpret_cast<ActionGroup*>(param));
            return 0;
        case MSG_STOP_OBJECT_ACTIONS:
            StopObjectActions(int(param));
            return 0;
        case MSG_REDRAW_ALL:
            RedrawAll();
            return 0;
        default:
            return 0;
    }
}

// Frees what a message carries without acting on it. An action given back here has not been
// through AddAction, so there is no list to unlink it from. Codes that fall to the default carry
// nothing to free.
void ObjectModule::ReleaseMessage(const ModuleMessage& message) {
    switch (message.code) {
        case MSG_DELIVER_POSTED:
            if (m_eventPool && message.param)
                m_eventPool->Free(reinterpret_cast<void*>(message.param));
            break;
        case MSG_SEND_EVENT_FREE: {
            auto* record = reinterpret_cast<EventRecord*>(message.param);
            if (!record) break;
            if (message.extra)
                reinterpret_cast<EventReleaseRoutine>(message.extra)(0, record, 0);
            else
                delete record;
            break;
        }
        case MSG_INPUT_EVENT:
            // The input module owns these records: hand them back undelivered.
            PostMessage(MOD_INPUT, MSG_INPUT_RELEASE_EVENT, message.param);
            break;
        case MSG_ADD_ACTION:
            if (message.param) FreeAction(reinterpret_cast<ActionNode*>(message.param));
            break;
        case MSG_BEGIN_GROUP:
        case MSG_NEXT_GROUP:
            if (message.param) FreeGroup(reinterpret_cast<ActionGroup*>(message.param));
            break;
        default:
            break;
    }
}

// ---- objects ----

int ObjectModule::AddObject(EntityBase* object, EntityBase* creator) {
    // An object already added keeps its one entry (a second would delete it twice).
    if (!object || EntryOf(object)) return 0;
    auto* entry = new ObjectEntry;
    entry->object = object;
    // Ids are handed out in rising order and not used again, so an id kept after its object's
    // removal finds nothing instead of a newer object.
    const int id = ++m_lastId;
    object->Register(GetCore(), id);
    // Later objects start above earlier ones: id 1 gets z -9999, id 2 gets -9998. The snapshot is
    // taken after this so that it already holds the new z.
    object->SetZ(id - 10000.0);
    object->GetState(&entry->snapshot);
    m_order.push_back(entry);
    // The entry remembers its own position, which lets RemoveObject erase it without a search.
    entry->order = std::prev(m_order.end());
    m_ids[id] = entry;
    m_byObject[object] = entry;
    if (VisibleInView(entry->snapshot)) {
        plat::CriticalSectionLock lock(m_lock);
        plat::RECT part;
        if (Intersect(ObjectRect(entry->snapshot), m_viewRect, &part)) AddDirtyRect(part);
        InsertDrawList(entry);
    }
    if (creator && creator->GetOwner()) object->SetOwner(creator->GetOwner());
    // Called last, when the object can already be found by id and pointer and has its owner. Its
    // answer is the result of AddObject, but the Create functions ignore it and return the object
    // anyway.
    return object->OnCreate();
}

EntityBase* ObjectModule::CreateEntity(EntityBase* creator) {
    auto* entity = new EntityBase;
    AddObject(entity, creator);
    return entity;
}

// Null when the maker is missing or makes nothing; in that case nothing is added. CreateCanvas
// follows the same rule.
PictureEntity* ObjectModule::CreatePicture(const PictureView* view, EntityBase* creator) {
    PictureEntity* entity = m_maker ? m_maker->MakePicture(view) : nullptr;
    if (entity) AddObject(entity, creator);
    return entity;
}

CanvasEntity* ObjectModule::CreateCanvas(int width, int height, uint32_t colorKey,
                                         EntityBase* creator) {
    CanvasEntity* entity =
        m_maker ? m_maker->MakeCanvas(width, height, colorKey, GetFontRenderer()) : nullptr;
    if (entity) AddObject(entity, creator);
    return entity;
}

FontRenderer* ObjectModule::GetFontRenderer() {
    // Set up at the first request, so a program that asks for no canvas or text does not pay for
    // it.
    if (!m_fontRendererReady) {
        m_fontRenderer.Init();
        m_fontRendererReady = true;
    }
    return &m_fontRenderer;
}

// Takes the object out of every lookup before destroying it, so that code run by its destructor
// can no longer reach it by id or pointer. An unknown id leaves the objects unchanged.
void ObjectModule::RemoveObject(int id) {
    // Must come while the target still exists, because StopObjectActions reads the target's id.
    // Once marked stopped, an action no longer touches its target pointer.
    StopObjectActions(id);
    auto it = m_ids.find(id);
    if (it == m_ids.end()) return;
    ObjectEntry* entry = it->second;
    m_ids.erase(it);
    m_byObject.erase(entry->object);
    m_order.erase(entry->order);
    {
        // The lock covers the dirty rectangle and the draw list, and is released before the object
        // is destroyed, so the destructor runs outside this scope.
        plat::CriticalSectionLock lock(m_lock);
        EntityState state;
        entry->object->GetState(&state);
        if (state.visible && !(state.flags & OBJF_NODRAW) && entry->object->IsDrawable())
            AddDirtyRect(ObjectRect(state));
        RemoveDrawList(entry);
    }
    EntityBase* object = entry->object;
    delete entry;
    DestroyOrDefer(object);
}

// An object whose own code is on the call stack is put on the deferred list, once, and deleted by
// its last CallGuard; any other is deleted at once.
void ObjectModule::DestroyOrDefer(EntityBase* object) {
    if (std::find(m_inCall.begin(), m_inCall.end(), object) != m_inCall.end()) {
        if (std::find(m_deferred.begin(), m_deferred.end(), object) == m_deferred.end())
            m_deferred.push_back(object);
        return;
    }
    delete object;
}

EntityBase* ObjectModule::GetObjectById(int id) {
    auto it = m_ids.find(id);
    return it == m_ids.end() ? nullptr : it->second->object;
}

// Compares case-sensitively, in the order the objects were added, and returns the first match.
// Objects without a name are passed over.
EntityBase* ObjectModule::FindObject(const char* name) {
    if (!name) return nullptr;
    for (ObjectEntry* entry : m_order) {
        const char* own = entry->object->GetName();
        if (own && std::strcmp(own, name) == 0) return entry->object;
    }
    return nullptr;
}

// Climbs from the object through its parents to the nearest focusable one. 0 means that there is
// none or that the id is unknown.
int ObjectModule::GetFocusTarget(int id) {
    for (EntityBase* o = GetObjectById(id); o; o = o->GetParent())
        if (o->IsFocusable()) return o->GetId();
    return 0;
}

// The area the object covers, in the same coordinates as m_viewRect, cut to its clip rectangle if
// it has one. When the clip leaves nothing, the result has zero width and height, which Intersect
// rejects, so it causes no redraw and counts as out of view.
plat::RECT ObjectModule::ObjectRect(const EntityState& state) const {
    plat::RECT r = StateBounds(&state);
    if (state.flags & OBJF_CLIP) {
        plat::RECT clipped;
        if (!Intersect(r, state.clip, &clipped)) return plat::RECT{r.left, r.top, r.left, r.top};
        r = clipped;
    }
    return r;
}

bool ObjectModule::VisibleInView(const EntityState& state) const {
    return state.visible && !(state.flags & OBJF_NODRAW) &&
           Intersect(ObjectRect(state), m_viewRect, nullptr);
}

ObjectModule::ObjectEntry* ObjectModule::EntryOf(const EntityBase* object) const {
    auto it = m_byObject.find(object);
    return it == m_byObject.end() ? nullptr : it->second;
}

// Called after an object changed. The snapshot holds what was last recorded, so the old place can
// still be repainted: an object moved from x 10 to x 50 dirties both places, one that changed just
// its look dirties the current place.
void ObjectModule::UpdateObject(EntityBase* object) {
    ObjectEntry* entry = EntryOf(object);
    if (!entry) return;
    plat::CriticalSectionLock lock(m_lock);
    EntityState state;
    object->GetState(&state);
    if (!SameGeometry(&state, &entry->snapshot)) AddDirtyRect(ObjectRect(entry->snapshot));
    AddDirtyRect(ObjectRect(state));
    entry->snapshot = state;
    // Taken out and put back even if it did not move, since a changed level or z gives it another
    // position in the list, and a hidden object must leave it.
    if (entry->inDraw) RemoveDrawList(entry);
    if (VisibleInView(state)) InsertDrawList(entry);
}

// Keeps the list sorted from back to front by level, then z, then id, by inserting before the
// first entry that ranks higher. With equal level and z, id 7 goes behind id 3 in the list and is
// painted over it. The entry must not be in the list already.
void ObjectModule::InsertDrawList(ObjectEntry* entry) {
    entry->inDraw = true;
    EntityBase* o = entry->object;
    const uint32_t level = o->GetLevel();
    const double z = o->GetZ();
    const int id = o->GetId();
    auto it = m_draw.begin();
    for (; it != m_draw.end(); ++it) {
        EntityBase* other = (*it)->object;
        const uint32_t l = other->GetLevel();
        if (l > level) break;
        if (l == level) {
            const double oz = other->GetZ();
            if (oz > z || (oz == z && other->GetId() > id)) break;
        }
    }
    entry->draw = m_draw.insert(it, entry);
}

void ObjectModule::RemoveDrawList(ObjectEntry* entry) {
    // Without this test the erase would use an iterator that no longer points into the list.
    if (!entry->inDraw) return;
    m_draw.erase(entry->draw);
    entry->inDraw = false;
}

// Records an area to repaint and asks for a frame; anything outside the view is ignored. It tries
// to merge with a rectangle already stored, to keep the list short. It stops at the first merge
// without comparing the result to the rest, so stored rectangles may overlap.
void ObjectModule::AddDirtyRect(const plat::RECT& rect) {
    plat::RECT inside;
    if (!Intersect(rect, m_viewRect, &inside)) return;
    if (GameCore* core = GetCore()) core->RequestFrame();
    if (m_dirty.empty()) {
        m_dirty.push_back(inside);
        return;
    }
    for (plat::RECT& s : m_dirty) {
        const plat::RECT u = Union(rect, s);
        // The new rectangle covers the stored one and replaces it. In the opposite case, just
        // below, the stored one already suffices.
        if (u == rect) {
            s = rect;
            return;
        }
        if (u == s) return;
        // Rectangles with the same left and right, or the same top and bottom, are joined even
        // with a gap between them: {0,0,10,10} and {0,20,10,30} become {0,0,10,30}, which repaints
        // rows 10 to 19 as well.
        if ((rect.left == s.left && rect.right == s.right) ||
            (rect.top == s.top && rect.bottom == s.bottom)) {
            s = u;
            return;
        }
    }
    if (m_dirty.size() >= kMaxDirtyRects) {
        // Too many pieces (the window may stay minimised for long): one redraw of everything.
        m_dirty.assign(1, m_viewRect);
        return;
    }
    m_dirty.push_back(rect);
}

// Places the view around its centre. With centre 0 and width 5, left is -3 and right is 2: the odd
// pixel goes to the left, and right is computed from left so that the width stays exact.
void ObjectModule::SetViewSize(int width, int height) {
    m_viewRect.left = m_viewX - (width + 1) / 2;
    m_viewRect.right = m_viewRect.left + width;
    m_viewRect.top = m_viewY - (height + 1) / 2;
    m_viewRect.bottom = m_viewRect.top + height;
    RefreshAll();
}

// Shifts the edges by the distance moved instead of computing them from a size, so the rounding
// chosen in SetViewSize is kept.
void ObjectModule::SetViewCenter(int x, int y) {
    const int dx = x - m_viewX, dy = y - m_viewY;
    m_viewRect.left += dx;
    m_viewRect.right += dx;
    m_viewRect.top += dy;
    m_viewRect.bottom += dy;
    m_viewX = x;
    m_viewY = y;
    RefreshAll();
}

// Rebuilds the draw list from the objects' present state after the view changed, and refreshes the
// snapshots, including those of objects outside the view.
void ObjectModule::RefreshAll() {
    plat::CriticalSectionLock lock(m_lock);
    // Cleared before the list itself: clearing invalidates the stored positions, and a flag left
    // set would let RemoveDrawList erase through one.
    for (ObjectEntry* entry : m_draw) entry->inDraw = false;
    m_draw.clear();
    for (auto& [id, entry] : m_ids) {
        entry->object->GetState(&entry->snapshot);
        if (!VisibleInView(entry->snapshot)) continue;
        InsertDrawList(entry);
        plat::RECT part;
        if (Intersect(ObjectRect(entry->snapshot), m_viewRect, &part)) AddDirtyRect(part);
    }
}

// Paints at once instead of at the next run. While the main window is minimised the area just
// stays recorded.
void ObjectModule::RedrawAll() {
    AddDirtyRect(m_viewRect);
    Redraw();
}

// The search starts at 0, so a level that is empty or holds just negative z values answers 0.
// Objects outside the draw list count too.
double ObjectModule::GetMaxZ(uint32_t level) {
    double best = 0;
    for (auto& [id, entry] : m_ids)
        if (entry->object->GetLevel() == level) best = std::max(best, entry->object->GetZ());
    return best;
}

int ObjectModule::GetDrawIndex(int id) {
    int counter = -1;
    for (ObjectEntry* entry : m_draw) {
        if (entry->object->GetId() == id) return counter;
        ++counter;
    }
    return counter;
}

// Answers 0 when an entry ranks below the one before it by level or z. The live values are read,
// so a level or z changed without UpdateObject can show up here. The order of ids among equals is
// not checked.
int ObjectModule::CheckDrawOrder() {
    uint32_t level = 0;
    double z = -9999999.0;
    for (ObjectEntry* entry : m_draw) {
        const uint32_t l = entry->object->GetLevel();
        const double oz = entry->object->GetZ();
        if (l < level || (l == level && oz < z)) return 0;
        level = l;
        z = oz;
    }
    return 1;
}

// Looks for the topmost enabled object under a point given relative to the view's corner. The draw
// list is the source, so hidden objects cannot be hit. At level 0 the z must exceed m_hitFloor; an
// object of a higher level wins whatever its z.
EntityBase* ObjectModule::HitTest(int x, int y) {
    plat::CriticalSectionLock lock(m_lock);
    EntityBase* best = nullptr;
    uint32_t bestLevel = 0;
    double bestZ = m_hitFloor;
    for (ObjectEntry* entry : m_draw) {
        EntityBase* o = entry->object;
        if (!o->IsEnabled() || o->IsHitTransparent()) continue;
        // Objects work in view coordinates: with the view's left edge at -320, window x 20 is
        // tested as -300.
        if (!o->HitTest(x + m_viewRect.left, y + m_viewRect.top)) continue;
        const uint32_t level = o->GetLevel();
        const double z = o->GetZ();
        if (level > bestLevel || (level == bestLevel && z > bestZ)) {
            best = o;
            bestLevel = level;
            bestZ = z;
        }
    }
    return best;
}

bool ObjectModule::IsMainWindowMinimised() {
    // The engine window given to the core is the program's main window.
    const plat::HWND window = GetCore() ? GetCore()->GetWindow() : 0;
    return window != 0 && plat::IsIconic(window);
}

void ObjectModule::Redraw() {
    // While minimised, the dirty rectangles are kept and drawn by a later call.
    if (m_dirty.empty() || IsMainWindowMinimised()) return;
    ++m_redraws;
    auto* list = new RenderList;
    {
        // Held while the list is built, so the rectangles, the draw order and the copied states
        // belong together.
        plat::CriticalSectionLock lock(m_lock);
        list->viewX = m_viewX;
        list->viewY = m_viewY;
        list->itemPool = m_itemPool.get();
        if (m_fullRedraw) {
            list->rects = new plat::RECT[1];
            list->rects[0] = plat::RECT{0, 0, m_viewRect.right - m_viewRect.left,
                                        m_viewRect.bottom - m_viewRect.top};
            list->rectCount = 1;
        } else {
            list->rects = new plat::RECT[m_dirty.size()];
            list->rectCount = int32_t(m_dirty.size());
            for (size_t i = 0; i < m_dirty.size(); ++i) {
                const plat::RECT& d = m_dirty[i];
                // Changes to coordinates relative to the view's corner: with the view's left edge
                // at -320, a dirty left of -300 becomes 20.
                list->rects[i] = plat::RECT{d.left - m_viewRect.left, d.top - m_viewRect.top,
                                            d.right - m_viewRect.left, d.bottom - m_viewRect.top};
            }
        }
        // Points at the link to fill next, which appends items in draw order without treating the
        // first one specially.
        DrawItem** tail = &list->firstItem;
        for (ObjectEntry* entry : m_draw) {
            if (!entry->inDraw) continue;
            PictureHandle* picture = entry->object->GetPicture();
            if (!picture || !m_itemPool) continue;
            EntityState state;
            entry->object->GetState(&state);
            // An unchanged object is drawn again if it touches a dirty rectangle, because the
            // pixels there are composed anew from all objects that lie on them.
            if (!m_fullRedraw) {
                bool touched = false;
                for (const plat::RECT& d : m_dirty)
                    if (BoxOverlapsRect(&d, &state)) {
                        touched = true;
                        break;
                    }
                if (!touched) continue;
            }
            void* block = m_itemPool->Alloc(RoundUp8(sizeof(DrawItem)));
            // When the pool gives no block, the object is left out of this one drawing.
            if (!block) continue;
            auto* item = new (block) DrawItem;
            item->state = state;
            // The shift is made in the item's copy of the state; the object keeps its own
            // position. The picture is just pointed at, not copied, so it has to exist until the
            // list is drawn.
            item->state.x -= m_viewRect.left;
            item->state.y -= m_viewRect.top;
            item->picture = picture;
            item->next = nullptr;
            *tail = item;
            tail = &item->next;
        }
        m_dirty.clear();
    }
    // The paint module draws and frees the list; without one nobody would, so it is freed here.
    if (GetModule(MOD_PAINT))
        SendMessage(MOD_PAINT, MSG_PAINT_RENDER, reinterpret_cast<intptr_t>(list));
    else
        FreeRenderList(list);
}

// ---- events ----

void ObjectModule::SendEvent(EventRecord* event) {
    if (!event) return;
    // Events name their target by id, not by pointer, so an event that outlives its object is
    // simply dropped.
    EntityBase* target = GetObjectById(event->targetId);
    if (!target) return;
    // The handler may remove the target; the guard holds back the delete until it has returned.
    CallGuard guard(*this, target);
    target->OnEvent(event);
}

// Delivered like SendEvent, but to OnActionDone, which is how FinishAction reports the end of an
// action.
void ObjectModule::SendActionDone(EventRecord* event) {
    if (!event) return;
    EntityBase* target = GetObjectById(event->targetId);
    if (!target) return;
    CallGuard guard(*this, target);
    target->OnActionDone(event);
}

// Queues a copy, so the caller's record may go as soon as this returns. The copy is freed by
// MSG_DELIVER_POSTED, or by ReleaseMessage. 0 means that nothing was queued.
int ObjectModule::PostEvent(const EventRecord* event) {
    if (!event || !m_eventPool) return 0;
    void* block = m_eventPool->Alloc(RoundUp8(sizeof(EventRecord)));
    if (!block) return 0;
    auto* copy = new (block) EventRecord(*event);
    PostMessage(MOD_OBJECT, MSG_DELIVER_POSTED, reinterpret_cast<intptr_t>(copy));
    return 1;
}

// ---- actions ----

ActionHandle ObjectModule::NextHandle() {
    // Actions and groups draw from the same counter, split into low and high halves: a count of
    // 0x100000002 gives {2, 1}.
    ++m_handleCounter;
    return ActionHandle{uint32_t(m_handleCounter), uint32_t(m_handleCounter >> 32)};
}

ActionNode* ObjectModule::NewAction() {
    if (!m_actionPool) return nullptr;
    void* block = m_actionPool->Alloc(RoundUp8(sizeof(ActionNode)));
    if (!block) return nullptr;
    std::memset(block, 0, sizeof(ActionNode));
    auto* node = new (block) ActionNode;
    // Zeroed again after construction, so that the node starts with all fields 0 whatever its
    // constructor set: not started, not stopped, not waiting, no group. It does not run until
    // AddAction links it.
    std::memset(static_cast<void*>(node), 0, sizeof(ActionNode));
    node->handle = NextHandle();
    return node;
}

ActionGroup* ObjectModule::NewGroup() {
    if (!m_groupPool) return nullptr;
    void* block = m_groupPool->Alloc(RoundUp8(sizeof(ActionGroup)));
    if (!block) return nullptr;
    auto* group = new (block) ActionGroup{};
    group->handle = NextHandle();
    // Registered from the start, since the group functions ignore a group that is not on this
    // list.
    m_liveGroups.push_back(group);
    return group;
}

// Compares the pointer without reading through it, so it may be asked about a group that has been
// freed.
bool ObjectModule::IsLiveGroup(const ActionGroup* group) const {
    return group &&
           std::find(m_liveGroups.begin(), m_liveGroups.end(), group) != m_liveGroups.end();
}

// Just returns the block: a node that was in the action list must be unlinked first, as RunActions
// does.
void ObjectModule::FreeAction(ActionNode* action) {
    if (m_actionPool) m_actionPool->Free(action);
}

// Removes a group from all links and returns its block; one that is not live is ignored. The
// parent's pending count is not changed here, so callers that end a counted group adjust it
// themselves.
void ObjectModule::FreeGroup(ActionGroup* group) {
    auto it = std::find(m_liveGroups.begin(), m_liveGroups.end(), group);
    if (it == m_liveGroups.end()) return;
    m_liveGroups.erase(it);
    // Nothing may keep pointing at a freed group: its chain neighbours and its parent's list.
    if (group->successor && group->successor->predecessor == group)
        group->successor->predecessor = nullptr;
    if (group->predecessor && group->predecessor->successor == group)
        group->predecessor->successor = nullptr;
    if (ActionGroup* parent = group->parent) {
        // Walks the links rather than the groups, so the first child and later ones are removed in
        // the same way.
        for (ActionGroup** link = &parent->firstChild; *link; link = &(*link)->nextSibling)
            if (*link == group) {
                *link = group->nextSibling;
                break;
            }
    }
    for (ActionGroup* child = group->firstChild; child; child = child->nextSibling)
        if (child->parent == group) child->parent = nullptr;
    if (m_currentGroup == group) m_currentGroup = group->parent;
    // An action that loses its group here still runs, but its end is no longer counted anywhere.
    for (ActionNode* a = m_firstAction; a; a = a->next)
        if (a->group == group) a->group = nullptr;
    if (m_groupPool) m_groupPool->Free(group);
}

// Stopped actions are not counted although they stay linked until RunActions removes them; waiting
// ones are counted.
int ObjectModule::GetActionCount() const {
    int n = 0;
    for (const ActionNode* a = m_firstAction; a; a = a->next) n += !a->stopped;
    return n;
}

// Appends the action and makes it part of the open group, if there is one. The group's pending
// count goes up by one here and down again in FinishAction.
void ObjectModule::AddAction(ActionNode* action) {
    if (!action) return;
    if (GameCore* core = GetCore()) core->RequestFrame();
    action->next = nullptr;
    if (m_lastAction)
        m_lastAction->next = action;
    else
        m_firstAction = action;
    m_lastAction = action;
    action->group = m_currentGroup;
    if (!m_currentGroup) return;
    ++m_currentGroup->pending;
    // An action waits if its group or any group around it follows an unfinished one. If B follows
    // A and C is opened inside B, an action in C waits for A too. Completed groups are not seen
    // here, because FreeGroup clears the predecessor link.
    for (ActionGroup* g = m_currentGroup; g; g = g->parent)
        if (g->predecessor) {
            action->waiting = 1;
            break;
        }
}

// Opens a group inside the current one, if any. The parent counts the nested group as one pending
// item, just like an action.
void ObjectModule::BeginGroup(ActionGroup* group) {
    if (!IsLiveGroup(group)) return;
    group->parent = m_currentGroup;
    group->predecessor = nullptr;
    group->pending = 0;
    if (m_currentGroup) {
        ++m_currentGroup->pending;
        ActionGroup** link = &m_currentGroup->firstChild;
        while (*link) link = &(*link)->nextSibling;
        *link = group;
    }
    m_currentGroup = group;
}

// Ends the open group and starts one that runs after it. With two actions pending in A, those
// added to B wait until both have finished.
void ObjectModule::NextGroup(ActionGroup* group) {
    if (!m_currentGroup) {
        PostMessage(MOD_ERROR_SINK, MSG_NOTE_ERROR,
                    reinterpret_cast<intptr_t>("can't NextGroup without BeginGroup!"));
        return;
    }
    if (!IsLiveGroup(group)) return;
    ActionGroup* current = m_currentGroup;
    if (current->pending > 0) {
        // The follower gets the same parent but is neither counted nor linked there as a child:
        // the parent counts the whole chain once, through its first group.
        current->successor = group;
        group->predecessor = current;
        group->parent = current->parent;
    } else {
        // Nothing to wait for: the new group takes the current one's place in every link.
        *group = *current;
        if (group->predecessor) group->predecessor->successor = group;
        if (group->successor) group->successor->predecessor = group;
        if (ActionGroup* parent = group->parent)
            for (ActionGroup** link = &parent->firstChild; *link; link = &(*link)->nextSibling)
                if (*link == current) {
                    *link = group;
                    break;
                }
        for (ActionGroup* child = group->firstChild; child; child = child->nextSibling)
            child->parent = group;
        for (ActionNode* a = m_firstAction; a; a = a->next)
            if (a->group == current) a->group = group;
        // Unhook the old record before freeing it, so that the freeing touches no live link.
        current->successor = current->predecessor = current->parent = nullptr;
        current->firstChild = current->nextSibling = nullptr;
        m_currentGroup = nullptr;
        FreeGroup(current);
    }
    group->pending = 0;
    m_currentGroup = group;
}

// Closes the open group and reopens its parent. A group with work left stays alive and is freed by
// CompleteGroup; an empty one is freed here.
void ObjectModule::EndGroup() {
    ActionGroup* current = m_currentGroup;
    if (!current) {
        PostMessage(MOD_ERROR_SINK, MSG_NOTE_ERROR,
                    reinterpret_cast<intptr_t>("can't EndGroup without BeginGroup!"));
        return;
    }
    ActionGroup* parent = current->parent;
    if (current->pending > 0) {
        m_currentGroup = parent;
        return;
    }
    // A group that follows another was not counted by the parent. If it is empty, freeing it also
    // clears the predecessor's successor link, so the predecessor settles the parent's count when
    // it completes.
    if (!current->predecessor && parent) --parent->pending;
    m_currentGroup = parent;
    FreeGroup(current);
}

// Just marks the action; RunActions unlinks it and reports its end. A handle whose action is gone
// matches nothing.
void ObjectModule::StopAction(ActionHandle handle) {
    for (ActionNode* a = m_firstAction; a; a = a->next)
        if (a->handle == handle) {
            a->stopped = 1;
            return;
        }
}

// Stops the group, the groups nested in it and those chained after it. If B follows A and contains
// C, stopping A marks the actions of all three.
void ObjectModule::StopGroup(ActionGroup* group) {
    if (!IsLiveGroup(group)) return;
    std::vector<ActionGroup*> scope, todo{group};
    while (!todo.empty()) {
        ActionGroup* g = todo.back();
        todo.pop_back();
        // Null successors are dropped here, and a group reached by two paths is handled once.
        if (!g || std::find(scope.begin(), scope.end(), g) != scope.end()) continue;
        scope.push_back(g);
        for (ActionGroup* c = g->firstChild; c; c = c->nextSibling) todo.push_back(c);
        todo.push_back(g->successor);
    }
    for (ActionNode* a = m_firstAction; a; a = a->next)
        if (std::find(scope.begin(), scope.end(), a->group) != scope.end()) a->stopped = 1;
}

void ObjectModule::StopObjectActions(int id) {
    // A stopped action's target may be gone already: look only at the ones still running.
    for (ActionNode* a = m_firstAction; a; a = a->next)
        if (!a->stopped && a->target && a->target->GetId() == id) a->stopped = 1;
}

// Milliseconds until this module has something to do: 0 for now, negative for nothing planned. The
// earliest need among the base class and the actions wins, and the search ends as soon as it is 0.
int64_t ObjectModule::WorkDueIn(uint32_t now) const {
    if (!m_dirty.empty()) return 0;
    int64_t due = EngineModule::WorkDueIn(now);
    for (const ActionNode* a = m_firstAction; a && due != 0; a = a->next) {
        if (a->waiting) continue;  // its group's end comes in a frame with work of its own
        int64_t d = 0;
        // Actions not yet started, or stopped and awaiting removal, keep d at 0 and are due at
        // once.
        if (a->started && !a->stopped) {
            // The signed difference works across a wrap of the clock. With last 1000 and period
            // 50, at 1020 the wait is 30; at 1080 it is -30, raised to 0.
            d = std::max<int64_t>(int32_t(a->last + a->period - now), 0);
            const int64_t change = ActionChangeDueIn(*a, now);
            if (change == -1) continue;
            // Both the period and the next visible change must be reached, so the later counts: 30
            // and 200 give 200.
            d = std::max(d, change);
        }
        if (due < 0 || d < due) due = d;
    }
    return due;
}

// Walks the list once, running due steps and removing finished or stopped actions. Waiting ones
// are passed over, even when stopped, until CompleteGroup releases them.
void ObjectModule::RunActions() {
    const uint32_t now = GetLastRunTime();
    ActionNode* prev = nullptr;
    for (ActionNode* a = m_firstAction; a;) {
        if (a->waiting) {
            prev = a;
            a = a->next;
            continue;
        }
        bool finished = false, done = false;
        if (a->stopped) {
            finished = true;
        } else if (!a->started || now - a->last >= a->period) {
            if (!a->started) {
                a->started = 1;
                a->start = now;
            }
            // Counted from the actual run, so missed periods are not made up: with period 50, a
            // step due at 1050 but run at 1070 comes next at 1120 or later. The step still sees
            // the true elapsed time since its start.
            a->last = now;
            int answer = 0;
            if (a->step) {
                CallGuard guard(*this, a->target);
                answer = a->step(a->target, a->parameters, GetCore(), now - a->start);
            } else {
                // An action without a step ends on its first turn, and serves to send its
                // completion event.
                answer = 1;
            }
            if (answer) finished = done = true;
            if (a->stopped) done = false;  // stopped from inside its own step
        }
        // Read after the step, which may have appended new actions behind this one.
        ActionNode* next = a->next;
        if (finished) {
            // Unlinked before FinishAction, whose events can run code that adds actions and needs
            // a correct list end.
            if (prev)
                prev->next = next;
            else
                m_firstAction = next;
            if (m_lastAction == a) m_lastAction = prev;
            FinishAction(a, done);
        } else {
            prev = a;
        }
        a = next;
    }
}

// Reports the end, settles the group's count and frees the node. A completion code of 0 means
// there is nothing to report. A stopped action skips OnEvent and goes straight to OnActionDone.
void ObjectModule::FinishAction(ActionNode* action, bool done) {
    if (action->completion.code) {
        EventRecord event = action->completion;
        if (done) {
            SendEvent(&event);
            // The handler works on this copy and can set its code to 0, which suppresses the
            // OnActionDone call.
            if (event.code) SendActionDone(&event);
        } else {
            SendActionDone(&event);
        }
    }
    // The node is already out of the list, so a group freed during the events above could not
    // clear this pointer; hence the check that it is still live.
    if (ActionGroup* group = action->group; group && IsLiveGroup(group)) {
        action->group = nullptr;
        if (--group->pending <= 0) CompleteGroup(group);
    }
    FreeAction(action);
}

void ObjectModule::CompleteGroup(ActionGroup* group) {
    // The open group completes through EndGroup, not here.
    if (group == m_currentGroup) return;
    // Releases the actions of the following group and of the groups nested in it. In a chain A, B,
    // C the end of A lets B run while C goes on waiting. The parent's count stays as it is,
    // because the chain has not ended.
    if (ActionGroup* next = group->successor) {
        std::vector<ActionGroup*> released{next}, todo;
        for (ActionGroup* c = next->firstChild; c; c = c->nextSibling) todo.push_back(c);
        while (!todo.empty()) {
            ActionGroup* g = todo.back();
            todo.pop_back();
            released.push_back(g);
            for (ActionGroup* c = g->firstChild; c; c = c->nextSibling) todo.push_back(c);
        }
        for (ActionNode* a = m_firstAction; a; a = a->next)
            if (std::find(released.begin(), released.end(), a->group) != released.end())
                a->waiting = 0;
        FreeGroup(group);
        return;
    }
    // Read before the group is freed. The end of a chain counts as one finished item for the
    // parent, which may complete in turn, and so on upwards.
    ActionGroup* parent = group->parent;
    FreeGroup(group);
    if (parent && IsLiveGroup(parent) && --parent->pending <= 0) CompleteGroup(parent);
}
