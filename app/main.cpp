// qsjp: the game's program. The hall starts it with its command line as the one argument; the
// application object (made first, with the rules object) reads it, connects to the
// game server and runs the main window until it closes. Web pages are shown by qsjp-web beside
// the program; without it (or without an X display) page areas stay empty.
#include <string>

#include "engine/engine_util.h"
#include "game/qsjp_app.h"
#include "platform/web_host.h"

int main() {
    plat::WebHostOptions web;
    web.program = GetModuleDir() + "qsjp-web";
    web.log = [](const std::string& line) { DailyLog("%s", line.c_str()); };
    plat::InstallWebHostBackend(std::move(web));
    return TheApp().WinMain();
}
