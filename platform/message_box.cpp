// Message boxes through the installed handler, or a line on stderr when there is none.
#include "platform/message_box.h"

#include <cstdio>
#include <mutex>

#include "platform/text.h"

namespace plat {
namespace {

std::mutex g_lock;
MessageBoxHandler g_handler;

}  // namespace

int FirstMessageBoxButton(uint32_t type) {
    // The icon bits lie above the mask: MB_YESNO | MB_ICONQUESTION is 0x24, and 0x24 & 0xF leaves
    // 0x4, so the answer is IDYES.
    switch (type & MB_TYPEMASK) {
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return IDYES;
        default:
            return IDOK;
    }
}

int MessageBox(intptr_t owner, const char* text, const char* caption, uint32_t type) {
    MessageBoxCall call;
    call.owner = owner;
    call.text = text ? text : "";
    call.caption = caption ? caption : "Error";
    call.type = type;
    MessageBoxHandler handler;
    {
        // The handler is copied under the lock but called after its release. The mutex is not
        // recursive, so a handler that opens another box or installs a new handler would otherwise
        // deadlock.
        std::lock_guard<std::mutex> hold(g_lock);
        handler = g_handler;
    }
    if (handler) return handler(call);
    std::fprintf(stderr, "[%s] %s\n", GbkToUtf8(call.caption).c_str(),
                 GbkToUtf8(call.text).c_str());
    return FirstMessageBoxButton(type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> hold(g_lock);
    MessageBoxHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

}  // namespace plat
