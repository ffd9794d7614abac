// The game channel's settings and its key table.
#include "net/game_channel_socket.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "net/net_helpers.h"
#include "net/ozt_log.h"
#include "platform/ini.h"

namespace {

// Keeps one process-wide table of key blocks and lends copies of single blocks to sockets as their
// cipher keys. The first lookup or count fills the table from the program's settings file, unless
// an explicit load came earlier. g_keyLock guards both the table and its loaded mark. The
// functions named Locked expect the caller to hold it, and since the mutex is not recursive they
// must not call the functions that take it.
std::mutex g_keyLock;
std::vector<std::array<uint8_t, kKeyBlockSize>> g_keyTable;
bool g_keysLoaded = false;

int LoadLocked(const std::string& path) {
    for (auto& block : g_keyTable) block.fill(0);
    g_keyTable.clear();
    for (int i = 0;; ++i) {
        std::string text =
            plat::GetPrivateProfileString("GameChannel", "Block" + std::to_string(i), "", path);
        std::array<uint8_t, kKeyBlockSize> block;
        // HexToBytes checks all digits before it writes, so a malformed entry leaves block
        // unfilled and ends the table here.
        const bool ok = HexToBytes(text, block.data(), block.size()) == 1;
        std::fill(text.begin(), text.end(), '\0');
        if (!ok) break;
        g_keyTable.push_back(block);
        block.fill(0);
    }
    // Set even when no block was found, so a missing file is not read again at each lookup; a
    // later explicit load still replaces the table.
    g_keysLoaded = true;
    return int(g_keyTable.size());
}

void EnsureLoadedLocked() {
    if (g_keysLoaded) return;
    std::string dir;
    OztGetModuleDir(dir);
    LoadLocked(dir + "keys.ini");
}

// Copies block index into out: false for an index outside the table.
bool CopyBlock(int index, std::array<uint8_t, kKeyBlockSize>& out) {
    std::lock_guard<std::mutex> hold(g_keyLock);
    EnsureLoadedLocked();
    if (index < 0 || size_t(index) >= g_keyTable.size()) return false;
    out = g_keyTable[size_t(index)];
    return true;
}

const char kGreeting[] = "Hello! Game Channel.";

}  // namespace

int LoadGameChannelKeys(const std::string& path) {
    std::lock_guard<std::mutex> hold(g_keyLock);
    return LoadLocked(path);
}

int GetGameChannelKeyCount() {
    std::lock_guard<std::mutex> hold(g_keyLock);
    EnsureLoadedLocked();
    return int(g_keyTable.size());
}

const char* GetGameChannelGreeting() {
    return kGreeting;
}
int GetGameChannelGreetingLength() {
    return int(sizeof kGreeting) - 1;
}

CGameChannelSocket::CGameChannelSocket(const uint8_t* key, int keyBits, int32_t cipherFlags,
                                       int32_t compressFlags)
    : COztSocket(key, keyBits, cipherFlags, compressFlags, 1, kGameChannelMaxChunk) {}

CGameChannelSocket::~CGameChannelSocket() {
    Close();
}

int CGameChannelSocket::SetKey(const uint8_t* key, int keyBits, int32_t cipherFlags,
                               int32_t compressFlags) {
    if (key) return COztSocket::SetKey(key, keyBits, cipherFlags, compressFlags);
    // SelectKey changes nothing when it fails, so the base call below still has to store the flag
    // words, with no key. Its class qualifier keeps it from calling this override again.
    if (SelectKey(0, cipherFlags, compressFlags)) return 1;
    COztSocket::SetKey(nullptr, 0, cipherFlags, compressFlags);
    return 0;
}

int CGameChannelSocket::SelectKey(int index, int32_t cipherFlags, int32_t compressFlags) {
    std::array<uint8_t, kKeyBlockSize> block;
    if (!CopyBlock(index, block)) {
        // Names the setting the caller must supply; never a key.
        OztLog("game channel: no key block %d ([GameChannel] Block%d in keys.ini)", index, index);
        return 0;
    }
    const int set = SetOwnKey(block.data(), block.size(), 128, cipherFlags, compressFlags);
    block.fill(0);
    return set;
}
