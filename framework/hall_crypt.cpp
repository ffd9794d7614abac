// The hall channel's key and its block loops.
#include "framework/hall_crypt.h"

#include <algorithm>
#include <mutex>

#include "net/aes.h"
#include "net/net_helpers.h"
#include "platform/fs.h"
#include "platform/ini.h"

namespace {

// Guards both g_aes and g_loaded. The functions ending in Locked expect it to be held already; as
// std::mutex is not recursive, they must not call the public functions.
std::mutex g_lock;
CAes g_aes;
bool g_loaded = false;

int LoadLocked(const std::string& path) {
    // Set before the outcome is known, so a missing or malformed key is not looked up again on
    // each use; only LoadHallKey tries anew.
    g_loaded = true;
    g_aes.SetKey(nullptr, 0);  // no key until one is read
    std::string text = plat::GetPrivateProfileString("Hall", "Key", "", path);
    uint8_t key[16] = {};
    const bool ok = HexToBytes(text, key, sizeof key) == 1;
    std::fill(text.begin(), text.end(), '\0');
    if (ok) g_aes.SetKey(key, 128);
    std::fill(std::begin(key), std::end(key), uint8_t(0));
    return ok ? 1 : 0;
}

void EnsureLoadedLocked() {
    if (!g_loaded) LoadLocked(plat::ProgramDir() + "keys.ini");
}

// All checks come before the first write. Length 0 passes the block test and returns 1 if there is
// a key. The lock is held throughout, so LoadHallKey cannot change the key between blocks.
int RunBlocks(bool encrypt, uint32_t length, const uint8_t* in, uint8_t* out) {
    if (!in || !out || length % kHallBlockSize != 0) return 0;
    std::lock_guard<std::mutex> hold(g_lock);
    EnsureLoadedLocked();
    if (!g_aes.HasKey()) return 0;
    for (uint32_t at = 0; at < length; at += kHallBlockSize) {
        if (encrypt)
            g_aes.EncryptBlock(in + at, out + at);
        else
            g_aes.DecryptBlock(in + at, out + at);
    }
    return 1;
}

}  // namespace

int LoadHallKey(const std::string& path) {
    std::lock_guard<std::mutex> hold(g_lock);
    return LoadLocked(path);
}

bool HasHallKey() {
    std::lock_guard<std::mutex> hold(g_lock);
    EnsureLoadedLocked();
    return g_aes.HasKey();
}

int EncryptHallData(uint32_t length, const uint8_t* in, uint8_t* out) {
    return RunBlocks(true, length, in, out);
}

// Takes out before in, the reverse of EncryptHallData; two non-const buffers passed in the wrong
// order would still compile.
int DecryptHallData(uint32_t length, uint8_t* out, const uint8_t* in) {
    return RunBlocks(false, length, in, out);
}
