// The user list as the game sets it up, shared by the side panel's tests and the text views'
// benchmark: the game's seven columns (560 wide in all) on a bar of the side panel's size, and
// the skin's pictures it draws with, each a name, a size and a frame count for the caller's own
// picture maker.
#pragma once
#include "side_panel/user_list_bar.h"

namespace user_list_fixture {

inline constexpr int kColumnsWidth = 560;

struct PictureSpec {
    const char* name;
    int width, height, frames;
};
// "UserListBlock" holds the rows' three backgrounds, 32 high.
inline constexpr PictureSpec kPictures[] = {
    {"UserListBlock", 400, 32, 3},
    {"SystemUserListBar", 300, 24, 1},
    {"SystemDivide", 2, 20, 1},
    {"bit_LookOn", 20, 20, 1},
    {"滚动角", 12, 12, 1},
    {"ScrollBar_VertBack", 12, 12, 4},
    {"ScrollBar_VertBtn", 12, 12, 4},
    {"ScrollBar_VertPattern", 12, 12, 4},
    {"ScrollBar_VertUpBtn", 12, 12, 4},
    {"ScrollBar_VertDownBtn", 12, 12, 4},
    {"ScrollBar_HorzBack", 12, 12, 4},
    {"ScrollBar_HorzBtn", 12, 12, 4},
    {"ScrollBar_HorzPattern", 12, 12, 4},
    {"ScrollBar_HorzLeftBtn", 12, 12, 4},
    {"ScrollBar_HorzRightBtn", 12, 12, 4},
};

// The game's columns on the bar, the bar over x centreX - 130 .. centreX + 130, y 100..300,
// shown and created; Create's answer.
inline int SetUpUserListBar(CUserListBar* bar, int centreX = 1030) {
    bar->AddColumn(ULC_NAME, 138, "用户名", 0, 0, 0);
    bar->AddColumn(ULC_SCORE, 60, "积分", 0, 0, 0);
    bar->AddColumn(ULC_LEVEL, 80, "级别", 0, 0, 0);
    bar->AddColumn(ULC_SILVER, 60, "银子", 0, 0, 0);
    bar->AddColumn(ULC_WEALTH, 80, "财富等级", 0, 0, 0);
    bar->AddColumn(ULC_WATCHED, 80, "旁观对象", 0, 0, 0);
    bar->AddColumn(ULC_GENDER, 62, "性别", 0, 0, 0);
    bar->Resize(260, 200);
    bar->MoveTo(centreX, 200);
    bar->Show();
    return bar->Create();
}

}  // namespace user_list_fixture
