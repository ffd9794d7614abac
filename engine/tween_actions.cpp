// The tween action creators of EngineObject and the per-step work of each action kind.
#include "engine/tween_actions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/engine_messages.h"
#include "engine/engine_object.h"
#include "engine/game_core.h"
#include "engine/music_module.h"
#include "engine/picture_handle.h"

namespace {

// The factor the engine turns degrees into radians with everywhere.
constexpr double kFlipRadians = 0.017453292;
// ActionMoveTo stores this when the requested maximum speed truncates to 0, so that an
// accelerating move is not capped at a standstill.
constexpr double kNoSpeedLimit = 99999999.0;

// A void pointer carries no type, so T must be the struct that the creator stored for this step
// function.
template <typename T>
T* Params(void* block) {
    return static_cast<T*>(block);
}

// The creators build each block in place in the node's zeroed parameter area.
template <typename T>
T* Store(ActionNode* node, const T& value) {
    // Placement new allocates nothing: T has to fit the parameter area, and the returned pointer
    // is good only as long as the node.
    return new (node->parameters) T(value);
}

// The second modulo brings negative numbers into range: -1 of 4 gives -1, then 3, then 3. A count
// of 0 or less answers 0 instead of dividing by zero.
int WrapIndex(int n, int count) {
    return count > 0 ? ((n % count) + count) % count : 0;
}

// One coordinate moved by `speed` toward its destination, landing on it for the last stretch.
double Approach(double from, double to, double speed) {
    // The distance is truncated first, so 5.8 left at speed 5 counts as 5 and lands now instead of
    // leaving a fraction for another step.
    if (std::trunc(std::fabs(from - to)) <= speed) return to;
    return from < to ? from + speed : from - speed;
}

// The direction comes from the two values and the sign of step is ignored. From 10 to 3 with step
// -4 the values are 6, then 3, because 2 would pass the goal.
int Toward(int from, int to, int step) {
    step = std::abs(step);
    if (from < to) return from + step > to ? to : from + step;
    if (from > to) return from - step < to ? to : from - step;
    return from;
}

}  // namespace

// Swings alpha between lower and upper, reversing at each bound. The count drops only at the upper
// turn, so a counted blink ends with alpha at upper. With bounds 0 and 1, step 0.5, alpha 1 and
// count 2, the first step turns and leaves 1; alpha then goes 0.5, 0, 0.5, 1, and the next step
// turns again and ends it.
int BlinkStep(EntityBase* target, void* block, GameCore*, uint32_t) {
    auto* p = Params<BlinkParams>(block);
    const double a = target->GetAlpha() + p->step;
    double alpha;
    if (a > p->lower) {
        if (a <= p->upper) {
            alpha = a;
        } else {
            alpha = p->upper;
            // Only a rising step is reversed and counted; a target that starts above upper while
            // already fading down is clamped and keeps its direction.
            if (p->step > 0) {
                p->step = -p->step;
                // A negative count blinks until stopped and is never counted down.
                if (p->count > 0) --p->count;
            }
        }
    } else {
        alpha = p->lower;
        if (p->step < 0) p->step = -p->step;
    }
    target->SetAlpha(alpha);
    target->Invalidate();
    return p->count == 0;
}

// Turns first, then checks whether the goal lies less than one step away on either side, and if so
// sets the exact angle. With step 5 and goal 92, reaching 90 leaves a difference of -2, so the
// target snaps to 92.
int RotateStep(EntityBase* target, void* block, GameCore*, uint32_t) {
    auto* p = Params<RotateParams>(block);
    target->Rotate(p->step);
    const double d = std::trunc(target->GetAngle() - p->angle);
    const double s = std::trunc(p->step);
    const bool arrived = std::fabs(d) < std::fabs(s);
    if (arrived) target->SetAngle(p->angle);
    target->Invalidate();
    return arrived;
}

// Tests the alpha left by the previous step before moving, so reaching the goal and ending are
// separate steps: from 0 to 1 by 0.5 it shows 0.5, then 1, and the third call ends it.
int FadeStep(EntityBase* target, void* block, GameCore*, uint32_t) {
    auto* p = Params<FadeParams>(block);
    const double current = target->GetAlpha();
    if ((p->step < 0 && current <= p->alpha) || (p->step > 0 && current >= p->alpha)) {
        target->SetAlpha(p->alpha);
        target->Invalidate();
        return 1;
    }
    double a = current + p->step;
    // Keeps an overshoot within 0 to 1, as when 0.1 with step -0.25 would give -0.15.
    if (a < 0) a = 0;
    if (a > 1) a = 1;
    target->SetAlpha(a);
    target->Invalidate();
    return 0;
}

int ShowStep(EntityBase* target, void* block, GameCore*, uint32_t) {
    if (Params<ShowParams>(block)->show)
        target->Show();
    else
        target->Hide();
    target->Invalidate();
    return 1;
}

int MoveStep(EntityBase* target, void* block, GameCore*, uint32_t) {
    auto* p = Params<MoveParams>(block);
    p->speed += p->acceleration;
    // The limit applies only while accelerating; a move at constant speed is never cut down to it.
    if (p->acceleration > 0 && p->speed > p->limit) p->speed = p->limit;
    if (p->acceleration < 0 && p->speed < p->limit) p->speed = p->limit;
    const double x = target->GetX(), y = target->GetY();
    double nx = x, ny = y;
    if (x == p->x && y == p->y) {
        // already there
    } else if (x == p->x) {
        // With one coordinate already in place the move is along a single axis, and the other
        // coordinate is left exactly as it is.
        ny = Approach(y, p->y, p->speed);
    } else if (y == p->y) {
        nx = Approach(x, p->x, p->speed);
    } else {
        // The step is split in proportion to the two distances: from (0, 0) to (30, 40) at speed
        // 10 the distance is 50 and the target moves to (6, 8). A distance below 1 truncates to 0,
        // which a speed of 0 or more is never less than, so the division is not reached with 0.
        const double dist =
            std::trunc(std::sqrt((x - p->x) * (x - p->x) + (y - p->y) * (y - p->y)));
        if (p->speed < dist) {
            nx = x + p->speed * (p->x - x) / dist;
            ny = y + p->speed * (p->y - y) / dist;
        } else {
            nx = p->x;
            ny = p->y;
        }
    }
    target->MoveTo(nx, ny);
    target->Invalidate();
    // Exact comparison of doubles works here because landing assigns the destination itself rather
    // than a computed value.
    return nx == p->x && ny == p->y;
}

int DelayStep(EntityBase*, void* block, GameCore*, uint32_t elapsed) {
    return elapsed >= Params<DelayParams>(block)->duration;
}

// Measures from the creation time kept in the block and ignores the elapsed time passed in.
int TimeoutStep(EntityBase*, void* block, GameCore* core, uint32_t) {
    auto* p = Params<TimeoutParams>(block);
    // Without a core the age is taken as 0, so a duration of 0 or more does not run out.
    const uint32_t now = core ? core->Now() : p->created;
    // The unsigned difference stays right when the clock wraps: created at 0xFFFFFFF0 and now 0x10
    // gives 32. The comparison is strict, so a duration of 100 ends at 101 ms, and a negative one
    // ends at once.
    return int64_t(uint32_t(now - p->created)) > int64_t(p->duration);
}

int RepeatEventStep(EntityBase* target, void* block, GameCore* core, uint32_t elapsed) {
    auto* p = Params<RepeatParams>(block);
    auto* objects = core ? dynamic_cast<ObjectModule*>(core->GetModule(MOD_OBJECT)) : nullptr;
    // Read before any event is sent, because the handler may destroy the target and the check
    // afterwards must not touch it.
    const int id = target->GetId();
    // Catches up on every period that has passed: with period 100, elapsed 350 and one event
    // fired, two more go out in this step. A count of 0 or less sets no end. The period must not
    // be 0, which ActionRepeatEvent ensures.
    while (p->fired < int32_t(elapsed / p->period) && (p->count <= 0 || p->fired < p->count)) {
        // The handler gets a copy, so changes it makes do not carry into later repetitions.
        EventRecord event = p->event;
        target->OnEvent(&event);
        ++p->fired;
        // A repetition may have removed the target: it gets no further ones.
        if (!objects || objects->GetObjectById(id) != target) return 1;
    }
    return p->count > 0 && p->fired >= p->count;
}

// Modes 0 to 2 let the picture follow its own frame delays and watch the limit, mode 3 jumps to
// frame n and ends, and mode 4 shows the next frame at each step until n steps are made.
int AnimateStep(EntityBase* target, void* block, GameCore*, uint32_t elapsed) {
    auto* p = Params<AnimateParams>(block);
    PictureHandle* picture = target->GetPicture();
    if (!picture || !picture->IsValid()) return 1;
    const int count = picture->GetFrameCount();
    const int before = picture->GetFrame();
    auto advance = [&] {
        picture->AdvanceFrames(elapsed, p->startFrame);
        if (picture->GetFrame() != before) target->Invalidate();
    };
    // A limit of 0 means no end, which is how mode 0 with n of -1 loops until stopped.
    const bool ended = p->limit != 0 && int64_t(elapsed) >= int64_t(p->limit);
    switch (p->mode) {
        case 0:
            advance();
            if (!ended) return 0;
            // Ends on the last frame of the cycle, the one before startFrame: start 0 of 4 frames
            // gives 3, start 2 gives 1.
            picture->SetFrame(WrapIndex(p->startFrame + count - 1, count));
            target->Invalidate();
            return 1;
        case 1:
            advance();
            return ended;
        case 2:
            advance();
            if (!ended) return 0;
            picture->SetFrame(WrapIndex(p->n, count));
            target->Invalidate();
            return 1;
        case 3:
            picture->SetFrame(WrapIndex(p->n, count));
            target->Invalidate();
            return 1;
        case 4:
            picture->NextFrame();
            target->Invalidate();
            return ++p->made >= p->n;
        default:
            return 0;
    }
}

int PlaySoundStep(EntityBase*, void* block, GameCore* core, uint32_t) {
    auto* p = Params<SoundParams>(block);
    // The completion record travels with the sound; without the music module nothing plays.
    auto* music = core ? dynamic_cast<MusicModule*>(core->GetModule(MOD_MUSIC)) : nullptr;
    if (music) music->PlayByName(p->name, p->count, p->done.code ? &p->done : nullptr);
    return 1;
}

// The removal is left to the object module through a message that carries the target's pointer;
// nothing is deleted here.
int RemoveStep(EntityBase* target, void*, GameCore* core, uint32_t) {
    if (core) core->PostMessage(MOD_OBJECT, MSG_REMOVE_OBJECT, reinterpret_cast<intptr_t>(target));
    return 1;
}

// The block's width and height hold the size the target should have now. A target of another size
// is first brought to it without advancing, which also applies the starting size. From 10 to 25 by
// 10, a target of another width shows 10, 20, 25.
int ResizeStep(EntityBase* target, void* block, GameCore*, uint32_t) {
    auto* p = Params<ResizeParams>(block);
    if (target->GetWidth() != p->width || target->GetHeight() != p->height) {
        target->Resize(p->width, p->height);
        target->Invalidate();
        return 0;
    }
    p->width = Toward(p->width, p->toWidth, p->stepWidth);
    p->height = Toward(p->height, p->toHeight, p->stepHeight);
    target->Resize(p->width, p->height);
    target->Invalidate();
    return p->width == p->toWidth && p->height == p->toHeight;
}

// Draws a turn about the vertical axis, with progress in degrees and the width scaled by the
// cosine. The step at 0 only sets the full width; later steps draw the current angle and then
// advance it.
int FlipStep(EntityBase* target, void* block, GameCore*, uint32_t) {
    auto* p = Params<FlipParams>(block);
    if (p->progress == 0) {
        target->Resize(p->fullWidth, target->GetHeight());
        target->Invalidate();
        p->progress += p->step;
        return p->total <= 0;
    }
    // Makes the final angle exact: with step 50 and total 180 the angles are 50, 100, 150 and 180,
    // not 200.
    if (p->progress > p->total) p->progress = p->total;
    const double c = std::cos(p->progress * kFlipRadians);
    PictureHandle* picture = target->GetPicture();
    // The sign of the cosine tells which side faces the viewer, so the views change places past 90
    // degrees and again past 270. The swapped flag limits this to one exchange per crossing.
    if (picture && ((c >= 0 && p->swapped) || (c < 0 && !p->swapped))) {
        PictureView shown;
        picture->GetView(&shown);
        picture->SetView(&p->other);
        // This brings in the other view's height, which the resize below keeps; the width is
        // replaced there by the scaled one.
        target->Resize(p->other.width, p->other.height);
        p->other = shown;
        p->swapped = !p->swapped;
    }
    // The turn is drawn at its full angle before it ends, so the other side ends at its whole
    // width (rounded, since the cosine of the last angle is only nearly one).
    const bool last = p->progress >= p->total;
    const double width = std::fabs(c) * p->fullWidth;
    target->Resize(last ? std::round(width) : width, target->GetHeight());
    target->Invalidate();
    if (last) return 1;
    p->progress += p->step;
    return 0;
}

namespace {

// When the shown frame of an animation over the picture's frame delays next changes, or its
// limit ends it.
int64_t AnimationChangeDueIn(const ActionNode& action, uint32_t now) {
    const auto* p = reinterpret_cast<const AnimateParams*>(action.parameters);
    const PictureHandle* picture = action.target ? action.target->GetPicture() : nullptr;
    // Mode 3 and above change the picture by step rather than by its delays, so no time can be
    // predicted for them.
    if (p->mode > 2 || !picture || !picture->IsValid()) return -2;
    const uint32_t elapsed = now - action.start;
    int64_t due = -1;
    if (p->limit != 0) due = std::max<int64_t>(int64_t(p->limit) - int64_t(elapsed), 0);
    const int count = picture->GetFrameCount();
    const uint32_t total = uint32_t(picture->GetTotalDelay());
    // With one frame or no delays the picture never changes by itself, leaving just the limit;
    // this also keeps the modulo below from dividing by 0.
    if (count <= 1 || total == 0) return due;
    // Finds the running frame by adding delays from startFrame on. With delays 100, 50, 100, start
    // 1 and elapsed 270, the position in the 250 ms cycle is 20; frame 1 lasts until 50, so the
    // change is due in 30 ms, or sooner if the limit comes first.
    const uint32_t into = elapsed % total;
    uint64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += uint32_t(picture->GetFrameDelayAt(WrapIndex(p->startFrame + i, count)));
        if (into < sum) {
            const int64_t change = int64_t(sum - into);
            return due < 0 ? change : std::min(due, change);
        }
    }
    return due;
}

}  // namespace

int64_t ActionChangeDueIn(const ActionNode& action, uint32_t now) {
    // The step function identifies the layout of the parameter area, so it has to be compared
    // before the cast.
    if (action.step == TimeoutStep) {
        const auto* p = reinterpret_cast<const TimeoutParams*>(action.parameters);
        if (p->duration < 0) return 0;
        // The extra 1 matches the strict comparison in TimeoutStep: created at 1000 with duration
        // 500, at 1200 it is due in 301 ms. The signed cast turns a moment already past into a
        // negative number, which becomes 0.
        return std::max<int64_t>(int32_t(p->created + uint32_t(p->duration) + 1 - now), 0);
    }
    if (action.step == AnimateStep) return AnimationChangeDueIn(action, now);
    return -2;
}

// The function receives a pointer into the node's own copy of the arguments, so it must not keep
// that pointer after returning.
int CallStep(EntityBase*, void* block, GameCore*, uint32_t) {
    auto* p = Params<CallParams>(block);
    p->function(p->data);
    return 1;
}

// ---- creators ----

ActionNode* EngineObject::NewActionNode(EntityBase* target, uint32_t period, ActionCallback step,
                                        const EventRecord* done) {
    // Without an object module or a node the answer is null, which the creators turn into an empty
    // handle.
    ObjectModule* objects = GetObjectModule();
    ActionNode* node = objects ? objects->NewAction() : nullptr;
    if (!node) return nullptr;
    node->target = target;
    node->period = period;
    node->step = step;
    if (done) node->completion = *done;
    return node;
}

// Takes the node over from the creator. Null is accepted and gives an empty handle, so
// ActionRemove can pass on its result unchecked.
ActionHandle EngineObject::PostAction(ActionNode* node) {
    if (!node) return ActionHandle{};
    // The object module frees a node that is never delivered.
    GetCore()->PostMessage(MOD_OBJECT, MSG_ADD_ACTION, reinterpret_cast<intptr_t>(node));
    return node->handle;
}

namespace {

// Sets a floor for periods chosen by the caller: 0 or 10 becomes 30, while 50 stays.
uint32_t AtLeast30(uint32_t period) {
    return period < 30 ? 30 : period;
}

}  // namespace

ActionHandle EngineObject::ActionBlink(EntityBase* target, double step, int count, uint32_t period,
                                       double upper, double lower, const EventRecord* done) {
    if (!target) return {};
    ActionNode* node = NewActionNode(target, AtLeast30(period), BlinkStep, done);
    if (!node) return {};
    Store(node, BlinkParams{step, upper, lower, count});
    return PostAction(node);
}

// The sign of step chooses the turning direction; the angle only says where to stop.
ActionHandle EngineObject::ActionRotateTo(EntityBase* target, double step, double angle,
                                          uint32_t period, const EventRecord* done) {
    if (!target) return {};
    ActionNode* node = NewActionNode(target, AtLeast30(period), RotateStep, done);
    if (!node) return {};
    Store(node, RotateParams{step, angle});
    return PostAction(node);
}

ActionHandle EngineObject::ActionFadeTo(EntityBase* target, double step, double alpha,
                                        uint32_t period, const EventRecord* done) {
    // A step of 0 would satisfy neither end test in FadeStep, so the fade would never finish.
    if (!target || step == 0) return {};
    const double current = target->GetAlpha();
    // Refuses a step that leads away from the goal. From 0.2 to 0.8 with step -0.1, FadeStep would
    // find alpha already below the goal and jump to it at once.
    if ((current < alpha && step < 0) || (current > alpha && step > 0)) return {};
    ActionNode* node = NewActionNode(target, AtLeast30(period), FadeStep, done);
    if (!node) return {};
    Store(node, FadeParams{step, alpha});
    return PostAction(node);
}

ActionHandle EngineObject::ActionShow(EntityBase* target, bool show, const EventRecord* done) {
    if (!target) return {};
    ActionNode* node = NewActionNode(target, 30, ShowStep, done);
    if (!node) return {};
    Store(node, ShowParams{uint8_t(show ? 1 : 0)});
    return PostAction(node);
}

ActionHandle EngineObject::ActionMoveTo(EntityBase* target, int x, int y, double speed,
                                        double acceleration, double maxSpeed,
                                        const EventRecord* done) {
    if (!target) return {};
    ActionNode* node = NewActionNode(target, 30, MoveStep, done);
    if (!node) return {};
    // Whole units only, sign dropped: -7.9 becomes 7, and 0.5 becomes 0, which means unlimited.
    // Direction comes from the destination, so speed and acceleration lose their signs as well.
    double limit = std::fabs(std::trunc(maxSpeed));
    if (limit == 0) limit = kNoSpeedLimit;
    Store(node, MoveParams{std::fabs(std::trunc(speed)), std::fabs(std::trunc(acceleration)), limit,
                           double(x), double(y)});
    return PostAction(node);
}

ActionHandle EngineObject::ActionDelay(uint32_t ms, const EventRecord* done) {
    ActionNode* node = NewActionNode(nullptr, ms, DelayStep, done);
    if (!node) return {};
    Store(node, DelayParams{ms});
    return PostAction(node);
}

ActionHandle EngineObject::ActionTimeout(int ms, const EventRecord* done) {
    ActionNode* node = NewActionNode(nullptr, 0, TimeoutStep, done);
    if (!node) return {};
    // The clock starts here, so time the node spends waiting to be added counts toward the
    // timeout.
    Store(node, TimeoutParams{GetTime(), ms});
    return PostAction(node);
}

ActionHandle EngineObject::ActionRepeatEvent(uint32_t period, int count, const EventRecord* event) {
    // A period of 0 would be a division by zero in RepeatEventStep.
    if (period == 0 || !event) return {};
    EntityBase* target = GetObjectById(event->targetId);
    if (!target) return {};
    ActionNode* node = NewActionNode(target, period, RepeatEventStep, nullptr);
    if (!node) return {};
    // The event is copied into the node, so the caller's record need not outlive this call.
    Store(node, RepeatParams{period, count, 0, *event});
    return PostAction(node);
}

ActionHandle EngineObject::ActionAnimate(EntityBase* target, int mode, int n, int startFrame,
                                         uint32_t period, const EventRecord* done) {
    // A target without a picture has nothing to animate.
    PictureHandle* picture = target ? target->GetPicture() : nullptr;
    if (!picture) return {};
    int limit = n;
    if (mode == 0) {
        // n counts whole cycles: 3 cycles of 400 ms give a limit of 1200.
        limit = n == -1 ? 0 : n * picture->GetTotalDelay();
    } else if (mode == 1) {
        limit = 0;
        // Here n counts frames, and the limit is the sum of their delays from the frame shown now.
        for (int i = 0; i < n; ++i) limit += picture->GetFrameDelayAt(picture->GetFrame() + i);
    }
    // Modes up to 2 are timed by the picture's delays and just need regular checks; the others
    // move by step, so the caller's period sets their pace.
    ActionNode* node = NewActionNode(target, mode <= 2 ? 30 : period, AnimateStep, done);
    if (!node) return {};
    Store(node, AnimateParams{startFrame, mode, n, limit, 0});
    return PostAction(node);
}

ActionHandle EngineObject::ActionPlaySound(const char* name, int count, const EventRecord* done) {
    // A name that would not fit with its terminating zero is refused rather than cut: 31 bytes
    // pass, 32 do not.
    if (!name || std::strlen(name) >= kSoundNameLimit) return {};
    // The node gets no completion record, because the end of the action is merely the start of the
    // sound; the record goes into the block instead.
    ActionNode* node = NewActionNode(nullptr, 0, PlaySoundStep, nullptr);
    if (!node) return {};
    auto* p = Store(node, SoundParams{});
    std::memcpy(p->name, name, std::strlen(name) + 1);
    p->count = count;
    if (done) p->done = *done;
    return PostAction(node);
}

ActionHandle EngineObject::ActionRemove(EntityBase* target, const EventRecord* done) {
    if (!target) return {};
    return PostAction(NewActionNode(target, 30, RemoveStep, done));
}

ActionHandle EngineObject::ActionResizeTo(EntityBase* target, int fromW, int fromH, int toW,
                                          int toH, int stepW, int stepH, const EventRecord* done) {
    if (!target) return {};
    ActionNode* node = NewActionNode(target, 30, ResizeStep, done);
    if (!node) return {};
    Store(node, ResizeParams{fromW, fromH, toW, toH, stepW, stepH});
    return PostAction(node);
}

ActionHandle EngineObject::ActionFlip(EntityBase* target, int step, int total,
                                      const PictureView* other, uint32_t period,
                                      const EventRecord* done) {
    if (!target) return {};
    ActionNode* node = NewActionNode(target, AtLeast30(period), FlipStep, done);
    if (!node) return {};
    auto* p = Store(node, FlipParams{});
    p->step = step;
    p->total = total;
    p->swapped = 0;
    // The view is copied, but the picture record it points to is not duplicated here.
    p->other = other ? *other : PictureView{};
    // Taken once at creation, since the step keeps changing the target's width and needs the
    // original to scale from.
    p->fullWidth = int32_t(target->GetWidth());
    p->progress = 0;
    return PostAction(node);
}

ActionHandle EngineObject::ActionCall(void (*function)(void*), const void* args, uint32_t length) {
    // Nothing to call, or data announced but absent, would fault in the step.
    if (!function || length > kActionCallDataLimit || (length && !args)) return {};
    ActionNode* node = NewActionNode(nullptr, 30, CallStep, nullptr);
    if (!node) return {};
    auto* p = Store(node, CallParams{});
    p->function = function;
    // The arguments are copied as raw bytes, so they must be of a type that can be copied that
    // way. The length test keeps a null args out of memcpy.
    if (length) std::memcpy(p->data, args, length);
    return PostAction(node);
}
