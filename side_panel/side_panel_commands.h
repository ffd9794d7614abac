// Command codes that the side panel's bars, the chat view and the picker send to each other and
// to the side panel ("SubSystem") and the table view ("MainGame").
#pragma once
#include <cstdint>

#include "framework/scene_commands.h"  // CMD_CHATBOX_REFRESH among the scene's

enum : int32_t {
    CMD_PUT_INPUT_TEXT = 80000073,         // param1: the text, param2: the click point
    CMD_PUT_INPUT_TEXT_FORCED = 80000074,  // the same, put even into an empty input
    CMD_SEND_INPUT = 80000075,
    CMD_SEND_CHAT_TEXT = 80000076,  // param1: the text on the heap
    CMD_QUICK_PHRASE_MENU = 80000077,
    CMD_QUICK_PHRASE_CHOSEN = 80000078,  // param1: the phrase, param2: the menu
    CMD_LEVEL_HELP = 80000174,           // the table view shows its level explanation
    CMD_FACE_PICKER_LEAVE = 80001000,    // the picker lost the focus
    CMD_FACE_PAGE_BACK = 19840384,
    CMD_FACE_PAGE_NEXT = 19840385,
};
