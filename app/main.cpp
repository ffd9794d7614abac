// qsjp: the game's program. The hall starts it with its command line as the one argument; the
// application object (made first, with the rules object) reads it, connects to the
// game server and runs the main window until it closes.
#include "game/qsjp_app.h"

int main() {
    return TheApp().WinMain();
}
