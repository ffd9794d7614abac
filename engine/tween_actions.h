// The parameter blocks and step functions of the tween actions that EngineObject's creators post
// to the object module's scheduler: blink, rotate, fade, show, move, delay, timeout, repeated
// event, frame animation, sound, remove, resize, flip and call.
#pragma once
#include <cstdint>

#include "engine/event_record.h"
#include "engine/object_module.h"
#include "engine/picture_record.h"

// Largest parameter block of an action, and the argument data an ActionCall may carry.
inline constexpr size_t kActionParamLimit = 64;
inline constexpr uint32_t kActionCallDataLimit = 60;
inline constexpr size_t kSoundNameLimit = 32;  // bytes, terminating zero included

struct BlinkParams {
    double step, upper, lower;
    int32_t count;
};
struct RotateParams {
    double step, angle;
};
struct FadeParams {
    double step, alpha;
};
struct ShowParams {
    uint8_t show;
};
struct MoveParams {
    double speed, acceleration, limit, x, y;
};
struct DelayParams {
    uint32_t duration;
};
struct TimeoutParams {
    uint32_t created;
    int32_t duration;
};
struct RepeatParams {
    uint32_t period;
    int32_t count, fired;
    EventRecord event;
};
struct AnimateParams {
    int32_t startFrame, mode, n, limit;
    int32_t made;  // steps made, for the one-frame-per-step mode
};
struct SoundParams {
    char name[kSoundNameLimit];
    int32_t count;
    EventRecord done;
};
struct ResizeParams {
    int32_t width, height, toWidth, toHeight, stepWidth, stepHeight;
};
struct FlipParams {
    int32_t step, total, swapped;
    PictureView other;
    int32_t fullWidth, progress;
};
// The argument data follows the function directly in the node's parameter area.
struct CallParams {
    void (*function)(void*);
    alignas(8) unsigned char data[kActionCallDataLimit];
};

static_assert(sizeof(BlinkParams) <= kActionParamLimit);
static_assert(sizeof(MoveParams) <= kActionParamLimit);
static_assert(sizeof(RepeatParams) <= kActionParamLimit);
static_assert(sizeof(SoundParams) <= kActionParamLimit);
static_assert(sizeof(ResizeParams) <= kActionParamLimit);
// The view's widened record pointer and a pointer-sized function ahead of 60 bytes of data pass
// 64 bytes; the node's parameter area is larger for them.
static_assert(sizeof(FlipParams) <= sizeof(ActionNode::parameters));
static_assert(sizeof(CallParams) <= sizeof(ActionNode::parameters));

// Milliseconds from now until a started action's step can next change anything, for the steps
// that only watch the clock in between (a timeout, a frame animation): -1 when it never will,
// -2 for the other steps, which may change something at each of them.
int64_t ActionChangeDueIn(const ActionNode& action, uint32_t now);

int BlinkStep(EntityBase* target, void* params, GameCore* core, uint32_t elapsed);
int RotateStep(EntityBase* target, void* params, GameCore* core, uint32_t elapsed);
int FadeStep(EntityBase* target, void* params, GameCore* core, uint32_t elapsed);
int ShowStep(EntityBase* target, void* params, GameCore* core, uint32_t elapsed);
int MoveStep(EntityBase* target, void* params, GameCore* core, uint32_t elapsed);
int DelayStep(EntityBase* target, void* params, GameCore* core, uint32_t elapsed);
int TimeoutStep(EntityBase* target, void* params, GameCore* core, uint32_t elapsed);
int RepeatEventStep(EntityBase* target, void* params, GameCore* core, uint32_t elapsed);
int AnimateStep(EntityBase* target, void* params, GameCore* core, uint32_t elapsed);
int PlaySoundStep(EntityBase* target, void* params, GameCore* core, uint32_t elapsed);
int RemoveStep(EntityBase* target, void* params, GameCore* core, uint32_t elapsed);
int ResizeStep(EntityBase* target, void* params, GameCore* core, uint32_t elapsed);
int FlipStep(EntityBase* target, void* params, GameCore* core, uint32_t elapsed);
int CallStep(EntityBase* target, void* params, GameCore* core, uint32_t elapsed);
