// The parts the table view's engine panels (charge, ranking, sign-in, QR code) build alike:
// a body canvas drawn from its picture, the picture drawn on it again, and picture buttons
// that send a command to their panel.
#pragma once
#include <cstdint>

class AttachableObject;
class CanvasEntity;
class EngineObject;
class PictureButton;

// A canvas of the picture's size (or the default when the picture is missing) with the
// picture drawn on it, attached as the panel's body at depth z; the panel becomes topmost and
// draggable. Null when no canvas could be made.
CanvasEntity* MakePanelBody(AttachableObject* panel, const char* picture, int defaultWidth,
                            int defaultHeight, double z);
// Clears the body and draws the picture on it again.
void RedrawPanelBody(EngineObject* panel, CanvasEntity* body, const char* picture);
// A picture button on the picture that sends `code` to the owner, at depth z.
PictureButton* MakePanelButton(EngineObject* owner, const char* picture, int32_t code, double z);
