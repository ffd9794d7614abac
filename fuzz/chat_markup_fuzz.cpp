// Appends arbitrary bytes as chat markup to the game's chat view (links on and off, a low and a
// high size cap), raw and through EscapeMarkup, then opens every link: no read past the text, no
// crash, sizes within the cap, nothing started but the recorder, and escaped text never gives a
// link, a bold, underlined or italic run or another size than the plain style's.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/object_engine.h"
#include "side_panel/qsjp_chat_text_view.h"

namespace {

class QuietView : public CQsjpChatTextView {
protected:
    void OpenInBrowser(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzObjectEngine* engine = new FuzzObjectEngine;
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto* view = new QuietView;
    engine->objects->AddObject(view, nullptr);
    view->Create(120, 80, (mode & 1) ? 1039u : 0u, 512);
    const int cap = (mode & 2) ? 3000 : 30;
    view->SetMaxFontSize(cap);
    view->ResetStyle();
    const bool escaped = mode & 4;
    view->AppendText(escaped ? EscapeMarkup(text).c_str() : text.c_str());
    for (const TextRun* r = view->Head(); r; r = r->next) {
        if (!(r->flags & RUN_OBJECT) && r->height > cap) abort();
        if (escaped && !(r->flags & RUN_OBJECT)) {
            if (r->flags & (RUN_LINK | RUN_BOLD | RUN_UNDERLINE | RUN_ITALIC)) abort();
            if (r->height != 12) abort();
        }
        if (r->flags & RUN_LINK_START) view->OpenLinkRun(r);
    }
    view->OpenUrl(text.c_str());
    engine->objects->RemoveObject(view->GetId());
    engine->Frames(4);  // the deferred removals run
    return 0;
}
