// The hand and arrow cursors that controls show while the pointer is over them. An application
// that draws its own cursor names an object "object_cursor" and is told to change its look;
// otherwise the system cursor is set through the input module.
#pragma once

class EngineObject;

void ShowHandCursor(EngineObject* control);
void ShowArrowCursor(EngineObject* control);
