// The root of every object the object module owns and draws: a box centred on a point with depth,
// rotation, opacity, flags, a draw level, a clip rectangle, child links that make children follow
// the parent's changes, event bindings, a name and an owner.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/entity_flags.h"
#include "engine/entity_state.h"
#include "engine/event_record.h"
#include "platform/window.h"

class EntityBase;
class GameCore;
class ObjectModule;
class PictureHandle;

// Child link bits: a child follows each operation of its parent whose bit is set in its link.
enum : uint32_t {
    LINK_OWNED = 0x1,  // removed and deleted with the parent
    LINK_ANGLE = 0x2,
    LINK_ALPHA = 0x8,
    LINK_ENABLE = 0x10,
    LINK_INVALIDATE = 0x20,
    LINK_SCALE = 0x40,
    LINK_SIZE = 0x80,
    LINK_HIDE_RESTORE = 0x1000,  // hidden and shown, but shown only if it was visible
    LINK_WAS_VISIBLE = 0x2000,   // state bit of LINK_HIDE_RESTORE children
    LINK_CLIP = 0x4000,
    LINK_Z = 0x8000,
    LINK_MOVE = 0x10000,
    LINK_EVENTS = 0x20000,
    LINK_HANDLERS = 0x40000,  // input bindings made on the parent are made on the child too
    LINK_SHOW = 0x80000,
    LINK_HIDE = 0x100000,

    LINK_PART = 0x1bc0eb,
    LINK_PART_NOSCALE = 0x1bc0ab,
    LINK_BODY = 0x18082,
    LINK_FOLLOW = 0x1980a2,
};

inline constexpr double kMaxEntityZ = 999989.0;
inline constexpr uint32_t kMaxEntityLevel = 1000000;
inline constexpr uint32_t kTopmostLevel = 1000100;

struct ChildLink {
    EntityBase* child = nullptr;
    uint32_t link = 0;
};

class EntityBase {
public:
    EntityBase();
    virtual ~EntityBase();
    EntityBase(const EntityBase&) = delete;
    EntityBase& operator=(const EntityBase&) = delete;

    virtual void Register(GameCore* core, int id);
    virtual void AddObject(EntityBase* object);
    virtual int OnCreate() { return 1; }
    virtual int GetType() const { return 1; }
    // MoveTo and SetZ put the place and depth the object answers (GetX, GetY, GetZ) where asked.
    virtual void MoveTo(double x, double y);
    virtual void MoveBy(double dx, double dy);
    virtual void SetSize(double w, double h);
    virtual void SetZ(double z);
    virtual void MoveZ(double dz);
    virtual int BringToFront();
    virtual void Show();
    virtual void Hide();
    virtual void SetAlpha(double a);
    virtual void SetAngle(double degrees);
    virtual void Rotate(double d);
    virtual void RotateAround(double cx, double cy, double d);
    virtual void Scale(double sx, double sy);
    virtual void Resize(double w, double h);
    virtual void SetClipRect(int left, int top, int right, int bottom);
    virtual void SetDrawable(bool drawable);
    virtual void SetState(const EntityState* state);
    virtual void SetOwner(EntityBase* owner);
    virtual int AddChild(EntityBase* child, uint32_t link);
    virtual uint32_t GetChildLink(int id) const;
    virtual void SetChildLink(int id, uint32_t link);
    virtual void RemoveChild(int id);
    virtual bool HasChild(int id) const;
    virtual bool Contains(int id) const;
    virtual void RemoveAllChildren();
    virtual void ClearParent() { m_parent = nullptr; }
    virtual void SetParent(EntityBase* parent);
    virtual void BroadcastEvent(EventRecord* event);
    virtual void SetName(const char* name);
    virtual void Enable(bool on);
    virtual void SetDraggable(bool on);
    virtual void SetFocusable(bool on);
    virtual void SetFlags(uint32_t flags) { m_state.flags = flags; }
    virtual void AddFlags(uint32_t flags) { m_state.flags |= flags; }
    virtual void RemoveFlags(uint32_t flags) { m_state.flags &= ~flags; }
    virtual void SetLevel(uint32_t level);
    virtual void SetTopmost();
    virtual void Invalidate();
    virtual int OnEvent(EventRecord* event);
    virtual int OnActionDone(EventRecord*) { return 1; }
    virtual EntityBase* GetOwner() const { return m_owner; }
    virtual void GetState(EntityState* out) const { *out = m_state; }
    virtual int GetId() const { return m_id; }
    virtual EntityBase* GetParent() const { return m_parent; }
    virtual int QueryFeature(int) { return 0; }
    virtual bool HitTest(int x, int y);
    virtual int IsVisible() const { return m_state.visible; }
    virtual bool IsDrawable() const { return !(m_state.flags & OBJF_NODRAW); }
    virtual bool IsEnabled() const { return m_state.flags & OBJF_ENABLED; }
    virtual bool IsHitTransparent() const { return m_state.flags & OBJF_HIT_TRANSPARENT; }
    virtual bool HasFocus() const;
    virtual bool IsFocusable() const { return m_state.flags & OBJF_FOCUSABLE; }
    virtual double GetX() const { return m_state.x; }
    virtual double GetY() const { return m_state.y; }
    virtual double GetZ() const { return m_state.z; }
    virtual double GetZAbove() const { return m_state.z + 1e-7; }
    virtual double GetWidth() const { return m_state.width; }
    virtual double GetHeight() const { return m_state.height; }
    virtual double GetAlpha() const { return m_state.alpha; }
    virtual double GetAngle() const { return m_state.angle; }
    virtual void GetClipRect(plat::RECT* out) const { *out = m_state.clip; }
    virtual uint32_t GetFlags() const { return m_state.flags; }
    virtual uint32_t GetLevel() const { return m_state.level; }
    virtual double GetLeft() const { return m_state.x - m_state.width / 2; }
    virtual double GetRight() const { return m_state.x + m_state.width / 2; }
    virtual double GetTop() const { return m_state.y - m_state.height / 2; }
    virtual double GetBottom() const { return m_state.y + m_state.height / 2; }
    virtual PictureHandle* GetPicture() const { return nullptr; }
    virtual void OnOwned(EntityBase*) {}

    // Events and bindings.
    int SendEvent(const EventRecord* event);
    int PostEvent(const EventRecord* event);
    void BindEvent(int inputCode, const EventRecord* event);
    void ListenEvent(int code);
    void BindEventTo(int inputCode, int targetId, int code, intptr_t param1, intptr_t param2);
    void UnbindEvent(int inputCode);
    const EventRecord* FindEventBinding(int inputCode) const;
    // The first binding of the code at list position >= *position; *position moves past it.
    const EventRecord* NextEventBinding(int inputCode, int* position) const;
    int BindingCount() const { return int(m_bindings.size()); }

    const char* GetName() const { return m_hasName ? m_name.c_str() : nullptr; }
    bool IsRegistered() const { return m_objectModule != nullptr && m_id != 0; }
    GameCore* GetCore() const { return m_core; }
    ObjectModule* GetObjectModule() const { return m_objectModule; }
    int ChildCount() const { return int(m_children.size()); }
    const ChildLink* ChildAt(int index) const;

protected:
    EntityState m_state;
    plat::RECT m_savedCursorClip;

private:
    // The direct child entry of this entity, matched by object (unregistered children all
    // have id 0, so the id alone cannot tell them apart).
    ChildLink* FindLink(const EntityBase* child);
    ChildLink* FindLinkById(int id);
    const ChildLink* FindLinkById(int id) const;
    void DropLink(const EntityBase* child);

    GameCore* m_core = nullptr;
    ObjectModule* m_objectModule = nullptr;
    int m_id = 0;
    EntityBase* m_parent = nullptr;
    EntityBase* m_owner = nullptr;
    std::vector<ChildLink> m_children;  // insertion order
    std::vector<EventBinding> m_bindings;
    std::string m_name;
    bool m_hasName = false;
};
