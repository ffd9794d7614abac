// Link hotspots: the target, the highlight's fade and the open command.
#include "engine_ui/link_object.h"

#include <cstring>

#include "engine/canvas_entity.h"
#include "engine/game_core.h"
#include "engine/object_module.h"
#include "engine/picture_entity.h"
#include "engine_ui/control_cursor.h"
#include "engine_ui/rich_text.h"

namespace {

// Frees the text first and the record second, because the pointer to the text is read out of the
// record. Each delete matches how PostOpenCommand allocated: new char[] for the text, plain new
// for the record.
void ReleaseOpenCommand(intptr_t, EventRecord* record, intptr_t) {
    delete[] reinterpret_cast<char*>(record->param1);
    delete record;
}

}  // namespace

bool PostOpenCommand(EngineObject* sender, int ownerId, const std::string& text) {
    GameCore* core = sender ? sender->GetCore() : nullptr;
    if (!core || !sender->GetObjectModule() || ownerId == 0) return false;
    // The extra byte takes the closing zero along, so the receiver can read the copy as a C
    // string: "open" copies 5 bytes.
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    auto* record = new EventRecord;
    MakeEventRecord(record, ownerId, CMD_RICHTEXT_OPEN_URL, reinterpret_cast<intptr_t>(copy), 0);
    // Sent by the object module on its next pass and released by the routine after the send,
    // or at unload when it never went out.
    core->PostMessage(MOD_OBJECT, MSG_SEND_EVENT_FREE, reinterpret_cast<intptr_t>(record),
                      reinterpret_cast<intptr_t>(&ReleaseOpenCommand));
    return true;
}

LinkObject::~LinkObject() {
    if (m_highlight) RemoveObject(m_highlight, true);
}

// A second call replaces the target and owner but keeps the first highlight, whatever name it is
// given. A null target becomes an empty one, for which OnClick posts nothing.
PictureEntity* LinkObject::Create(const char* target, const char* highlight, int ownerId) {
    m_target = target ? target : "";
    m_ownerId = ownerId;
    if (!highlight || !*highlight || m_highlight) return m_highlight;
    PictureView view;
    GetRes(&view, highlight, 0);
    if (!view.record) return nullptr;
    m_highlight = CreatePicture(&view);
    return m_highlight;
}

void LinkObject::OnClick(int, int) {
    if (!m_target.empty()) PostOpenCommand(this, m_ownerId, m_target);
}

void LinkObject::OnMouseEnter(int, int) {
    auto* owner = dynamic_cast<RichText*>(GetObjectById(m_ownerId));
    if (!m_highlight || !owner || !owner->GetTextCanvas()) return;
    EntityBase* text = owner->GetTextCanvas();
    m_highlight->SetZ(GetZ() + 1.0);
    // Starting from alpha 0 each time, the fade climbs by 0.1 to 1.0. The highlight's earlier
    // actions are stopped before the new fade begins, or two fades would work on the same alpha
    // when the pointer returns quickly.
    m_highlight->SetAlpha(0.0);
    m_highlight->Show();
    m_highlight->MoveTo(text->GetX(), text->GetY());
    m_highlight->Invalidate();
    StopActions(m_highlight->GetId());
    ActionFadeTo(m_highlight, 0.1, 1.0, 0, nullptr);
}

void LinkObject::OnMouseLeave(int, int) {
    if (!m_highlight) return;
    m_highlight->Hide();
    m_highlight->Invalidate();
}

void LinkObject::OnMouseOver(int, int) {
    ShowHandCursor(this);
}
