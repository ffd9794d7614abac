// The invisible partner of a text link in a rich text view: it keeps the target, shows an
// optional highlight picture while the pointer is over the link, and asks the view to open the
// target on a click. The view calls its handlers from its own hit tests.
#pragma once
#include <string>

#include "engine/attachable_object.h"

class PictureEntity;

// Asks the owner to open the text with CMD_RICHTEXT_OPEN_URL on a later engine pass. The
// command carries a heap copy of the text, freed once it was handled, or dropped undelivered
// when the owner is gone, so the sender may go first. False when nothing could be posted.
bool PostOpenCommand(EngineObject* sender, int ownerId, const std::string& text);

class LinkObject : public AttachableObject {
public:
    LinkObject() = default;
    ~LinkObject() override;

    // Answers the highlight picture, or none for an empty name or a missing picture.
    virtual PictureEntity* Create(const char* target, const char* highlight, int ownerId);
    virtual void OnClick(int x, int y);
    virtual void OnMouseEnter(int x, int y);
    virtual void OnMouseLeave(int x, int y);
    virtual void OnMouseOver(int x, int y);

    const std::string& GetTarget() const { return m_target; }
    PictureEntity* GetHighlight() const { return m_highlight; }
    int GetOwnerId() const { return m_ownerId; }

private:
    std::string m_target;
    PictureEntity* m_highlight = nullptr;
    int m_ownerId = 0;
};
