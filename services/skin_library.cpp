// The skin library's calls, recorded.
#include "services/skin_library.h"

#include <mutex>

namespace {

// Keeps one process-wide list of call texts behind a mutex, so that recording, reading and
// clearing may come from different threads.
std::mutex g_lock;
std::vector<std::string> g_calls;

}  // namespace

void SkinLibraryCall(int ordinal, const std::string& skinFile, int flag) {
    std::string call = std::to_string(ordinal);
    if (ordinal == 3) call += " " + skinFile + " " + std::to_string(flag);
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.push_back(call);
}

std::vector<std::string> GetSkinLibraryCalls() {
    std::lock_guard<std::mutex> hold(g_lock);
    // The caller gets a copy, which later calls do not change.
    return g_calls;
}

void ClearSkinLibraryCalls() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.clear();
}
