// How the table's pieces (card sprites, player boards) reach what lies around them: the table
// view's rectangle, the frame scene, the engine settings that the table view shares, the
// application's seats and the character pictures.
//
// The screens find each other by object name ("MainGame" is the table view, "GameFrame" the
// frame scene); a piece whose screen is missing answers from the engine's view instead and
// sends nothing. The character pictures are the frame scene's (GetCharacterPictureName) unless
// another lookup is installed (SetCharacterPictureLookup), as the checks without a scene do.
#pragma once
#include <cstdint>
#include <string>

#include "framework/scene_commands.h"
#include "platform/window.h"

class CGameApp;
class EngineObject;
class EntityBase;
struct PlayerRecord;

inline constexpr const char* kTableViewName = "MainGame";
inline constexpr const char* kFrameSceneName = "GameFrame";

// Engine integer settings that the table view writes for its pieces.
enum : int {
    CFG_APP_LAYOUT_16 = 50016,  // height of the own board's plate
    CFG_APP_LAYOUT_19 = 50019,  // height of the large cards
    CFG_APP_LAYOUT_22 = 50022,  // width of the own board's plate
};

// The side seats' level icons ask the frame scene for the level explanation.
enum : int32_t {
    CMD_LEVEL_HELP = 80000174,
};

// Left, top, width and height of the table view's rectangle.
struct TableRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The rectangle of "MainGame", or the engine's view when there is no table view.
TableRect GetTableRect(EngineObject* piece);
// The id of the named screen, 0 when it is missing.
int FindScreenId(EngineObject* piece, const char* name);

// The application's number of chairs, 3 without an application.
int TablePlayerCount();
// 1 while the game's table view is in its large layout.
int TableViewValue();
// The seat's record, null for an empty chair or without an application.
const PlayerRecord* TableSeat(int chair);

// The name of the character's picture of a size kind (1 the small icon, 2 the portrait, 3 the
// 135 x 270 figure), "" when there is none.
using CharacterPictureLookup = std::string (*)(int characterId, int kind);
// Null goes back to the frame scene's pictures.
void SetCharacterPictureLookup(CharacterPictureLookup lookup);
std::string GetTableCharacterPicture(int characterId, int kind);
