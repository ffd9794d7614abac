// Appends arbitrary bytes as markup to small rich text views (links on and off, wrapping and
// single-line, a line limit, editing with a caret, a scroll bar), in one piece and in several,
// then edits, scrolls, resizes, redraws and hovers over the text: no read past the text, no
// crash, and the runs stay inside their counts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/input_state.h"
#include "engine_ui/rich_text.h"
#include "fuzz/object_engine.h"

namespace {

void Check(const RichText& view) {
    int count = 0;
    for (const TextRun* r = view.Head(); r; r = r->next) ++count;
    if (count != view.GetRunCount()) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzObjectEngine* engine = new FuzzObjectEngine;
    if (size < 2) return 0;
    const uint8_t mode = data[0];
    const int width = 4 + (data[1] & 63), height = 4 + (data[1] >> 6) * 20;
    uint32_t flags = RTV_IMMEDIATE;
    if (mode & 1) flags |= RTV_LINKS;
    if (mode & 2) flags |= RTV_HORIZONTAL;
    if (mode & 4) flags |= RTV_AUTOSCROLL;
    if (mode & 8) flags |= RTV_MASKED;
    if (mode & 16) flags |= RTV_URLLOAD;
    const bool editing = mode & 128;
    if (editing) flags |= RTV_SELECTABLE | RTV_CARET;
    if (editing && (mode & 32)) flags |= RTV_SCROLLBAR;
    auto* view = new RichText;
    engine->objects->AddObject(view, nullptr);
    view->Create(width, height, flags, 0);
    view->MoveTo(200, 150);
    view->Show();
    if (mode & 32) view->SetMaxLines((mode >> 6) - 1);
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    if (mode & 64) {
        // In pieces at the zero bytes, as separate appends.
        size_t from = 0;
        while (from <= text.size()) {
            const size_t end = text.find('\0', from);
            view->AppendText(text.substr(from, end - from).c_str());
            if (end == std::string::npos) break;
            from = end + 1;
        }
    } else {
        view->AppendText(text.c_str());
    }
    Check(*view);
    view->LineDown();
    view->ScrollToEnd();
    view->Redraw(true);
    view->LineUp();
    view->Redraw(true);
    for (const TextRun* r = view->Head(); r; r = r->next) {
        InputState state;
        state.x = int(view->GetTextCanvas()->GetLeft()) + r->x - view->GetScrollX();
        state.y = int(view->GetTextCanvas()->GetTop()) + r->y - view->GetScrollY();
        EventRecord e;
        MakeEventRecord(&e, view->GetId(), EVT_MOUSEMOVE, 0, reinterpret_cast<intptr_t>(&state));
        view->SendEvent(&e);
        if (r->flags & RUN_LINK_START) {
            MakeEventRecord(&e, view->GetId(), EVT_LBUTTONDOWN, 0,
                            reinterpret_cast<intptr_t>(&state));
            view->SendEvent(&e);
        }
    }
    if (editing) {
        // The caret into the text, an insertion there, a selection replaced, deletions.
        view->UpdateCaret(view->Head());
        view->CaretRight();
        view->CaretDown();
        view->AppendText(text.substr(0, text.size() / 2).c_str());
        view->SelectAll();
        view->AppendText("x");
        view->CaretLeft();
        view->DeleteBackward();
        view->DeleteForward();
        view->HideRunAt(1);
        view->CaretUp();
        Check(*view);
    }
    view->Resize(width / 2 + 1, height + 3);
    Check(*view);
    engine->Frames(2);
    engine->objects->RemoveObject(view->GetId());
    engine->Frames(6);  // the deferred removals of the view's objects run
    return 0;
}
