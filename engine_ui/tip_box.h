// The tooltip: a white box with a thin border and black text that fades in above an object
// while the pointer rests on it and goes the moment the pointer leaves. One tip serves any
// number of objects:
//     auto* tip = new TipBox;
//     AddObject(tip);
//     tip->AttachTo(icon, "text", 200);
// The text lives only as pixels on the tip's canvas (its body); the latest AttachTo's text is
// the one shown, next to whichever object was entered last.
#pragma once

#include "engine/attachable_object.h"

class CanvasEntity;

class TipBox : public AttachableObject {
public:
    TipBox() = default;

    int OnCreate() override;
    int OnEvent(EventRecord* event) override;

    // Fits the box to the text wrapped at `maxWidth` and draws it.
    virtual void SetText(const char* text, int maxWidth);
    // The object's pointer enter shows the tip next to it, its leave hides the tip. Null: nothing.
    virtual void AttachTo(EntityBase* object, const char* text, int maxWidth);
    // Fades in by `step` every 30 ms from where it is (from 0 when hidden); with
    // `hideAfterwards` it hides once fully shown.
    virtual void Popup(double step, bool hideAfterwards);
    void Hide() override;
    virtual void DrawBackground();
    // Above the object, its left edge on the object's centre line, kept inside the view's left,
    // right and top edges.
    virtual void PlaceNear(EntityBase* object);
    // Sizes the canvas to the text plus a 3-pixel margin on each side; answers the margin (0
    // without a canvas).
    virtual int FitText(const char* text, int maxWidth);
    virtual CanvasEntity* GetCanvas();
};
