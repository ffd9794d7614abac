// The stand-in server of whole_game_check, in a file of its own: the server's records and the
// client's table view name the same game messages.
#include <memory>
#include <string>
#include <vector>

#include "tools/server/game_server.h"

namespace {
std::unique_ptr<CGameServer> g_server;
}

// Starts the server with bots that move at once, seeded; its port, 0 when it cannot listen.
int StartWholeGameServer(uint32_t seed) {
    GameServerOptions options;
    options.log = [](const std::string&) {};
    options.keepHistory = true;
    options.table.thinkMs = 0;
    options.table.seed = seed;
    g_server = std::make_unique<CGameServer>(options);
    return g_server->Start() ? g_server->GetPort() : 0;
}

int WholeGameServerGamesFinished(int32_t table) {
    return g_server ? g_server->GetGamesFinished(table) : 0;
}

std::vector<std::string> WholeGameServerLog(int32_t table) {
    return g_server ? g_server->GetGameLog(table) : std::vector<std::string>{};
}

void StopWholeGameServer() {
    if (g_server) g_server->Stop();
    g_server.reset();
}
