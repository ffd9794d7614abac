// An object that sits in rich text like a character: a still picture, a looping animation or a
// picture button, with a plain-text substitute for copies and exports. The body is a picture
// entity whose frames are the button's looks: 0 normal, 1 hover, 2 pressed, 3 disabled. A
// button's click asks its owner view to open its data (CMD_RICHTEXT_OPEN_URL).
#pragma once
#include <string>

#include "engine/attachable_object.h"
#include "engine/picture_record.h"

class PictureEntity;

class InlineObject : public AttachableObject {
public:
    InlineObject() = default;

    // Each answers the object's id; a width or height of 0 takes the picture's own.
    virtual int CreatePicture(const PictureView* view, int width, int height);
    virtual int CreateAnimation(const char* name, int width, int height);
    virtual int CreateButton(const char* name, int ownerId, int width, int height);
    virtual void OnViewResize(int, int) {}
    virtual void SetData(const char* data) { m_data = data ? data : ""; }
    void Show() override;
    void Hide() override;
    void SetClipRect(int left, int top, int right, int bottom) override;
    virtual void SetText(const char* text) { m_text = text ? text : ""; }
    virtual const std::string& GetText() const { return m_text; }
    virtual int GetPictureId() const;
    virtual void ReservedHook() {}

    int OnEvent(EventRecord* event) override;
    void SetBodyFrame(int frame);
    int GetBodyFrame() const;
    const std::string& GetData() const { return m_data; }
    int GetOwnerId() const { return m_ownerId; }

private:
    // Makes the body from the view at the size (0: the view's) and attaches it.
    PictureEntity* MakeBody(const PictureView& view, int width, int height);

    std::string m_text = "[未知物体]";
    std::string m_data;
    int m_ownerId = 0;
    PictureEntity* m_picture = nullptr;
};
