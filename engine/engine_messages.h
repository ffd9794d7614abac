// The vocabulary of the engine core: result codes, module ids, the codes of the messages that
// travel between modules, and the keys of the core's two settings tables. Upper layers use the
// same names when they send error notices, post actions or read and write settings.
#pragma once
#include <cstdint>

// Results of module operations and of GameCore's loading calls.
enum : int32_t {
    RESULT_OK = 10000,
    QUARZLITE_RETURN_MODULE_CRASH = -99999,          // a module with the same id is loaded
    ERR_MODULE_NOT_FOUND = -99998,                   // no loaded module has the id
    QUARZLITE_RETURN_MODULE_INITIAL_FAILD = -99997,  // the module's Init answered 0
};

// Module ids: the target word of a ModuleMessage.
enum : int32_t {
    MOD_CORE = 0,  // the core itself: core operations 1008-1011
    MOD_RESOURCE = 1001,
    MOD_OBJECT = 1002,
    MOD_PAINT = 1003,
    MOD_MUSIC = 1004,
    MOD_INPUT = 1005,
    // Receiver of error notices. No module of this program has this id, so notices go
    // unanswered and every sender falls back to its own log line or message box.
    MOD_ERROR_SINK = 1010,
};

// Engine message codes.
enum : int32_t {
    // Error notices to MOD_ERROR_SINK.
    MSG_NOTE_ERROR = 1002,
    MSG_NOTE_DUPLICATE_MODULE = 1003,
    MSG_NOTE_INIT_FAILED = 1004,
    MSG_NOTE_QUEUE_OVERFLOW = 1005,
    MSG_NOTE_BAD_COLOR_DEPTH = 1006,
    // Core operations (target MOD_CORE).
    MSG_CORE_ENABLE_MODULE = 1008,
    MSG_CORE_DISABLE_MODULE = 1009,
    MSG_CORE_LOAD_MODULE = 1010,
    MSG_CORE_UNLOAD_MODULE = 1011,
    // Object module.
    MSG_REMOVE_OBJECT = 1015,
    MSG_DELIVER_POSTED = 1016,
    MSG_SEND_EVENT = 1017,
    MSG_POST_EVENT = 1018,
    MSG_SEND_EVENT_FREE = 1019,
    MSG_INPUT_EVENT = 1020,
    MSG_UPDATE_OBJECT = 1021,
    MSG_ADD_ACTION = 1023,
    MSG_BEGIN_GROUP = 1024,
    MSG_NEXT_GROUP = 1025,
    MSG_END_GROUP = 1026,
    MSG_STOP_ACTION = 1027,
    MSG_STOP_GROUP = 1028,
    MSG_STOP_OBJECT_ACTIONS = 1029,
    MSG_REDRAW_ALL = 1030,
    // Paint module.
    MSG_PAINT_RENDER = 1033,
    MSG_PAINT_PRESENT = 1034,
    MSG_PAINT_FREE_PICTURE = 1035,
    // Resource module.
    MSG_RES_ADD_FILE = 1038,
    MSG_RES_ADD_FOLDER = 1039,
    MSG_RES_LOAD_PACK = 1040,
    MSG_RES_LOAD_MEMORY_PACK = 1041,
    // Input module.
    MSG_INPUT_RELEASE_EVENT = 1044,
    MSG_INPUT_ENABLE = 1045,
    MSG_INPUT_DISABLE = 1046,
};

// Keys of the core's integer settings.
enum : int32_t {
    CFG_FONT_SIZE_XLARGE = 3,
    CFG_FONT_SIZE_LARGE = 4,
    CFG_FONT_SIZE_NORMAL = 5,
    CFG_FONT_SIZE_SMALL = 6,
    CFG_BOX_METRIC = 7,
    CFG_NOTE_TEXT_COLOR = 8,
    CFG_NOTE_BACK_COLOR = 9,
    CFG_NOTE_FRAME = 10,
    CFG_SPARE_COLOR = 11,
    CFG_NOTICE_TARGET = 16,
    CFG_NOTICE_EVENT = 17,
    CFG_PAINT_BACKEND = 18,  // set to 1 by the paint module that loads
    // Keys from 50000 up belong to the application's own screens.
};

// Keys of the core's string settings: the scroll bar's picture names.
enum : int32_t {
    CFG_SCROLLBAR_VERT_BACK = 22,
    CFG_SCROLLBAR_VERT_BTN = 23,
    CFG_SCROLLBAR_VERT_PATTERN = 24,
    CFG_SCROLLBAR_VERT_UP = 25,
    CFG_SCROLLBAR_VERT_DOWN = 26,
    CFG_SCROLLBAR_HORZ_BACK = 27,
    CFG_SCROLLBAR_HORZ_BTN = 28,
    CFG_SCROLLBAR_HORZ_PATTERN = 29,
    CFG_SCROLLBAR_HORZ_LEFT = 30,
    CFG_SCROLLBAR_HORZ_RIGHT = 31,
};
