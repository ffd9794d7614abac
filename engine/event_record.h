// The record by which engine objects talk to each other, the engine's event codes and the
// bindings that turn an input code raised on an object into records.
#pragma once
#include <cstdint>

// {target object id, code, two parameters}. Copied by value everywhere; the parameters carry
// pointers for some codes (an input state, a heap block), so they are pointer-sized.
struct EventRecord {
    int32_t targetId = 0;  // 0 addresses nobody
    int32_t code = 0;      // 0 is no event
    intptr_t param1 = 0;
    intptr_t param2 = 0;
};

inline EventRecord* MakeEventRecord(EventRecord* out, int32_t targetId, int32_t code,
                                    intptr_t param1, intptr_t param2) {
    out->targetId = targetId;
    out->code = code;
    out->param1 = param1;
    out->param2 = param2;
    return out;
}

// One binding of an entity: when inputCode is raised on it, `event` is delivered.
struct EventBinding {
    int32_t inputCode = 0;
    EventRecord event;
};

// Engine event codes. 19840325..19840353 are input codes, delivered through bindings only.
enum : int32_t {
    EVT_INPUT_FIRST = 19840325,
    EVT_MOUSEENTER = 19840325,
    EVT_MOUSELEAVE = 19840326,
    EVT_MOUSEMOVE = 19840327,
    EVT_LBUTTONDOWN = 19840328,
    EVT_LBUTTONUP = 19840329,
    EVT_CLICK = 19840330,
    EVT_DRAG = 19840331,
    EVT_RBUTTONDOWN = 19840332,
    EVT_RBUTTONUP = 19840333,
    EVT_RCLICK = 19840334,
    EVT_RDRAG = 19840335,
    EVT_MOUSEUP = 19840336,
    EVT_LBUTTONDBLCLK = 19840337,
    EVT_HOVER = 19840338,
    EVT_HOVEREND = 19840339,
    EVT_MBUTTON = 19840340,
    EVT_WHEELUP = 19840342,
    EVT_WHEELDOWN = 19840343,
    EVT_KEYDOWN = 19840345,
    EVT_KEYUP = 19840346,
    EVT_CHAR = 19840347,
    EVT_ACTIVATE = 19840348,
    EVT_DEACTIVATE = 19840349,
    EVT_WINDOWENTER = 19840350,
    EVT_WINDOWLEAVE = 19840351,
    EVT_SETFOCUS = 19840352,
    EVT_KILLFOCUS = 19840353,
    EVT_INPUT_LAST = 19840353,

    EVT_ENABLED = 19840355,
    EVT_DISABLED = 19840356,
    EVT_CURSOR_HAND = 19840357,
    EVT_CURSOR_ARROW = 19840358,
    EVT_CURSOR_UPDATE = 19840360,
    EVT_SCROLL = 19840362,
    EVT_SCROLL_RIGHT = 19840363,
    EVT_SCROLL_LEFT = 19840364,
    EVT_SCROLL_UP = 19840365,
    EVT_SCROLL_DOWN = 19840366,
    EVT_DRAGMOVE = 19840372,
    EVT_PROGRESS_CHANGED = 19840374,
    EVT_SHOW = 19840375,
    EVT_HIDE = 19840376,
    EVT_NOTICE = 19840388,   // param1: a heap block (new char[]) that the receiver frees
    EVT_NOTICE2 = 19840389,  // likewise
    EVT_MSGBOX_OK = 19840392,
    EVT_MSGBOX_CANCEL = 19840393,
    EVT_MSGBOX_TICK = 19840394,
};

inline bool IsInputEventCode(int32_t code) {
    return code >= EVT_INPUT_FIRST && code <= EVT_INPUT_LAST;
}
