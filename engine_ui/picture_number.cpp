// The picture number's value, suffix and roll.
#include "engine_ui/picture_number.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/engine_messages.h"
#include "engine/game_core.h"

namespace {

// Copied as raw bytes into the action node's parameter storage, so it must stay a plain struct
// that fits there.
struct RollParams {
    int target;
    int step;
};

// Returning 1 ends the action and 0 keeps it running. A target that is not a PictureNumber ends it
// at once.
int RollAction(EntityBase* target, void* parameters, GameCore*, uint32_t) {
    auto* number = dynamic_cast<PictureNumber*>(target);
    if (!number) return 1;
    const auto* p = static_cast<const RollParams*>(parameters);
    return number->RollStep(p->target, p->step) ? 1 : 0;
}

}  // namespace

void PictureNumber::LoadDigits(const char* pictureName, uint32_t flags) {
    PictureView first;
    GetRes(&first, pictureName, 0);
    // One-byte characters take half a cell: a digit picture 16 wide makes a cell of 32, and each
    // digit is drawn 16 wide again.
    Create(2 * first.width, first.height, flags);
    for (int i = 0; i < 10; ++i) {
        PictureView digit;
        GetRes(&digit, pictureName, i);
        const char key[2] = {char('0' + i), 0};
        AddGlyph(key, &digit);
    }
}

void PictureNumber::SetValue(int value) {
    m_value = value;
    Refresh();
}

void PictureNumber::SetSuffix(const char* suffix) {
    m_suffix = suffix ? suffix : "";
    SetFontFlags(GetFontFlags() | PFF_SUFFIX);
}

// Just the flag is dropped; m_suffix keeps its text, which Refresh passes over while the flag is
// clear.
void PictureNumber::ClearSuffix() {
    SetFontFlags(GetFontFlags() & ~uint32_t(PFF_SUFFIX));
    Refresh();
}

void PictureNumber::AddValue(int delta) {
    // Amounts come from the server: a sum past the int range stops at its end instead of wrapping.
    const int64_t sum = int64_t(m_value) + delta;
    m_value = int(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
    Refresh();
}

// A negative value puts '-' in the text. LoadDigits adds no glyph for it, so it takes an empty
// half cell unless one is added with AddGlyph.
void PictureNumber::Refresh() {
    std::string text = std::to_string(m_value);
    if (GetFontFlags() & PFF_SUFFIX) text += m_suffix;
    SetText(text.c_str());
}

// From 120 to 145 by 10 the value goes 130, 140, 145, and the last call returns true. The distance
// is taken in 64 bits because two ints can lie further apart than an int holds. Each call starts
// from the current value, so a roll carries on from one set in between.
bool PictureNumber::RollStep(int target, int step) {
    if (std::abs(int64_t(target) - m_value) > step) {
        AddValue(m_value < target ? step : -step);
        return false;
    }
    SetValue(target);
    return true;
}

ActionHandle PictureNumber::RollTo(int target, int step, int period,
                                   const EventRecord* completion) {
    ObjectModule* objects = GetObjectModule();
    ActionNode* node = objects ? objects->NewAction() : nullptr;
    if (!node) return {};
    node->target = this;
    node->period = period > 0 ? uint32_t(period) : GetMinActionPeriod();
    node->step = RollAction;
    // The direction comes from the target, so the sign of the step is dropped. The 64-bit absolute
    // value and the cap cover INT_MIN, whose magnitude does not fit an int. A step of 0 becomes 1,
    // or the roll would never arrive.
    const int magnitude = int(std::min<int64_t>(std::abs(int64_t(step)), INT_MAX));
    const RollParams parameters{target, magnitude ? magnitude : 1};
    static_assert(sizeof parameters <= sizeof node->parameters);
    *reinterpret_cast<RollParams*>(node->parameters) = parameters;
    if (completion) node->completion = *completion;
    // The handle is read before the post, since the node belongs to the object module from then
    // on.
    const ActionHandle handle = node->handle;
    // The object module frees a node it is never handed.
    GetCore()->PostMessage(MOD_OBJECT, MSG_ADD_ACTION, reinterpret_cast<intptr_t>(node));
    return handle;
}

void PictureNumber::StopRolling() {
    StopActions(GetId());
}
