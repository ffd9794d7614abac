// A wrapper object that may carry a body, another entity that does the drawing. With a body the
// wrapper hands its child, flag, enable and level operations to the body and answers geometry
// queries from it as far as the body's link says, while it stays the object that gets input and
// owns the logic.
#pragma once
#include <cstdint>

#include "engine/engine_object.h"

class AttachableObject : public EngineObject {
public:
    AttachableObject() = default;

    int GetType() const override { return 4; }
    int AddChild(EntityBase* child, uint32_t link) override;
    uint32_t GetChildLink(int id) const override;
    void SetChildLink(int id, uint32_t link) override;
    void RemoveChild(int id) override;
    void RemoveAllChildren() override;
    void Enable(bool on) override;
    void SetDraggable(bool on) override;
    void SetFlags(uint32_t flags) override;
    void AddFlags(uint32_t flags) override;
    void RemoveFlags(uint32_t flags) override;
    void SetLevel(uint32_t level) override;
    void SetTopmost() override;
    bool HitTest(int x, int y) override;
    int IsVisible() const override;
    bool IsEnabled() const override;
    bool HasFocus() const override;
    double GetX() const override;
    double GetY() const override;
    double GetZ() const override;
    double GetZAbove() const override;
    double GetWidth() const override;
    double GetHeight() const override;
    double GetAlpha() const override;
    double GetAngle() const override;
    void GetClipRect(plat::RECT* out) const override;
    uint32_t GetFlags() const override;
    uint32_t GetLevel() const override;
    double GetLeft() const override;
    double GetRight() const override;
    double GetTop() const override;
    double GetBottom() const override;

    // Replaces the body: the old one leaves the wrapper, the new one becomes its child with
    // `link` plus LINK_HANDLERS, and the wrapper lets hit tests pass through to it.
    virtual int Attach(EntityBase* body, uint32_t link);
    // Enable, Invalidate, then the wrapper's own OnEvent with EVT_ENABLED or EVT_DISABLED.
    virtual int EnableWithEvent(bool enable);
    // The body, or the wrapper itself when it has none.
    virtual EntityBase* GetBody();
    virtual void ReservedA(int) {}
    virtual void ReservedB() {}

private:
    // The body's link bits in the wrapper's own child list, 0 without a body.
    uint32_t BodyLink() const;
    bool BodyLinked(uint32_t bits) const { return m_body && (BodyLink() & bits) == bits; }

    EntityBase* m_body = nullptr;
};
