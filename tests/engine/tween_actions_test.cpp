// Tween actions on the fake clock: the per-step values of each kind, their ends and completion
// records, refused arguments, groups and stops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/engine_object.h"
#include "engine/tween_actions.h"
#include "object_fixture.h"
#include "service_fixture.h"

namespace {

using Svc = RecordingService;

// Drives tween actions frame by frame on a fake clock and compares what the target shows after
// each frame with worked values. The fixture registers a service object, which starts the actions,
// and an entity, which they change. Completion records are addressed to the service and gather in
// its done list, which tells a test that an action has ended. Since that list and the target's
// state carry over within a test, a test that starts several actions clears or resets them in
// between. The later tests cover refused arguments, groups, stops and the waiting time reported to
// a sleeping frame timer.
class TweenTest : public ObjectTest {
protected:
    TweenTest() {
        m_svc = new Svc;
        m_objects->AddObject(m_svc, nullptr);
        m_target = Add(100, 100, 40, 60);
        Frame();
    }
    // The record is addressed to the service, not to the target, so a completion never shows up
    // among the target's events. It is copied out before the local it was built in goes away.
    EventRecord Done(int code = 4242) {
        EventRecord e;
        return *MakeEventRecord(&e, m_svc->GetId(), code, 0, 0);
    }
    // Runs 30 ms frames until `done` has a record or `limit` frames passed; calls `each` after
    // every frame. Answers the frames run.
    int RunUntilDone(int limit, const std::function<void()>& each = {}) {
        int frames = 0;
        // A record left over from an earlier action ends the loop before its first frame and gives
        // 0, so done has to be cleared before a second run. An answer equal to limit does not tell
        // whether the action ended, as the record may have come in the last frame.
        while (m_svc->done.empty() && frames < limit) {
            Frame(30);
            ++frames;
            if (each) each();
        }
        return frames;
    }
    // The target shows a 1 x 1 picture of three frames, with the frame delays given or none.
    void ShowThreeFrames(int32_t* delays = nullptr) {
        // Three frames of one pixel share the 12 bytes, 4 for each. The record holds only pointers
        // to the pixels and delays, so an array passed as delays has to outlive the picture's use
        // of it.
        m_record.width = 1;
        m_record.height = 1;
        m_record.frameCount = 3;
        m_record.byteSize = 12;
        m_record.pixels = m_bytes;
        m_record.delays = delays;
        PictureView view;
        view.record = &m_record;
        view.width = 1;
        view.height = 1;
        m_target->picture.SetView(&view);
    }
    Svc* m_svc = nullptr;
    RecordingEntity* m_target = nullptr;
    PictureRecord m_record;
    uint8_t m_bytes[12] = {};
};

TEST_F(TweenTest, FadeRaisesByItsStepAndEndsExactlyOnTheTarget) {
    m_target->SetAlpha(0);
    const EventRecord done = Done();
    ASSERT_NE(m_svc->ActionFadeTo(m_target, 0.1, 1.0, 0, &done), ActionHandle{});
    std::vector<double> alphas;
    RunUntilDone(50, [&] { alphas.push_back(m_target->GetAlpha()); });
    ASSERT_EQ(m_svc->done.size(), 1u);
    EXPECT_EQ(m_svc->done[0].code, 4242);
    // Adding 0.1 ten times in doubles gives 0.9999999999999999, still below 1.0, so the frame
    // count is a range. The last alpha is compared exactly, because the fade must finish on the
    // target value itself and not on a rounded sum.
    ASSERT_GE(alphas.size(), 11u);
    EXPECT_LE(alphas.size(), 12u);  // ten raises (one more for rounding) and the final step
    EXPECT_NEAR(alphas[0], 0.1, 1e-9);
    for (size_t i = 1; i < alphas.size(); ++i) EXPECT_GE(alphas[i], alphas[i - 1]);
    EXPECT_EQ(m_target->GetAlpha(), 1.0);
    EXPECT_EQ(m_target->events.size(), 0u);  // the record went to its own target only
}

TEST_F(TweenTest, FadeRefusesAStepAwayFromTheTarget) {
    struct Case {
        double current, step, alpha;
        bool accepted;
    } cases[] = {
        {0.0, -0.1, 1.0, false}, {0.0, 0.0, 1.0, false}, {1.0, 0.1, 0.0, false},
        {1.0, -0.1, 0.0, true},  {0.5, 0.1, 0.5, true},
    };
    // A step must lead towards the target: from 0.0 to 1.0 neither -0.1 nor 0.0 will do. A fade
    // already at its target, 0.5 to 0.5, is accepted. No frame runs between the cases, so an
    // accepted fade cannot disturb the alpha set for the next one.
    for (const Case& c : cases) {
        m_target->SetAlpha(c.current);
        const ActionHandle h = m_svc->ActionFadeTo(m_target, c.step, c.alpha, 30, nullptr);
        EXPECT_EQ(h != ActionHandle{}, c.accepted) << c.current << " " << c.step;
    }
    EXPECT_EQ(m_svc->ActionFadeTo(nullptr, 0.1, 1.0, 30, nullptr), ActionHandle{});
}

TEST_F(TweenTest, BlinkCountsTurnsAtTheUpperBound) {
    struct Case {
        int count;
        int expectFrames;  // 0: never ends within the limit
    } cases[] = {{2, 0}, {0, 1}, {-1, 0}};
    // A count of 0 ends on the first frame, while -1 is still running after 60 frames, more than
    // three trips of about 16 frames down to 0.2 and back. The count of 2 has its own branch
    // below, so its expectFrames is not read.
    for (const Case& c : cases) {
        m_svc->done.clear();
        m_target->SetAlpha(1.0);
        const EventRecord done = Done();
        m_svc->ActionBlink(m_target, 0.1, c.count, 0, 1.0, 0.2, &done);
        int turns = 0;
        double last = m_target->GetAlpha();
        const int frames = RunUntilDone(60, [&] {
            // Counts only returns to 1.0 from below. The blink starts at 1.0, which the action
            // takes as its first turn but this test does not, hence one turn here for a count of
            // 2.
            if (m_target->GetAlpha() == 1.0 && last < 1.0) ++turns;
            last = m_target->GetAlpha();
        });
        if (c.count == 2) {
            // Down to 0.2 and back up: the second turn at 1.0 ends it.
            ASSERT_EQ(m_svc->done.size(), 1u);
            EXPECT_EQ(m_target->GetAlpha(), 1.0);
            EXPECT_EQ(turns, 1);
        } else if (c.expectFrames) {
            EXPECT_EQ(frames, c.expectFrames);
            EXPECT_EQ(m_svc->done.size(), 1u);
        } else {
            EXPECT_TRUE(m_svc->done.empty());
            // With a count of -1 the blink would go on changing the target's alpha, so it has to
            // be stopped by hand.
            m_svc->StopActions(m_target->GetId());
            Frame(30);
        }
    }
}

TEST_F(TweenTest, MoveTakesWholeSpeedsAcceleratesToItsLimitAndSnapsToTheEnd) {
    struct Case {
        double speed, accel, max;
        std::vector<double> deltas;
    } cases[] = {
        {5.7, 0, 0, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
        {5, 1, 10, {6, 7, 8, 9, 10, 10, 10, 10, 10, 10, 10}},
    };
    // A speed of 5.7 is cut to 5 pixels, so 100 pixels take 20 steps, and a max of 0 does not hold
    // it back. In the second case the acceleration is added before the move: 6, 7, 8 and 9 make
    // 30, then seven steps at the limit of 10 make up the other 70.
    for (const Case& c : cases) {
        m_svc->done.clear();
        m_target->MoveTo(100, 100);
        const EventRecord done = Done();
        m_svc->ActionMoveTo(m_target, 200, 100, c.speed, c.accel, c.max, &done);
        std::vector<double> xs;
        RunUntilDone(100, [&] { xs.push_back(m_target->GetX()); });
        ASSERT_EQ(m_svc->done.size(), 1u);
        EXPECT_EQ(xs.back(), 200.0);
        ASSERT_EQ(xs.size(), c.deltas.size());
        double x = 100;
        for (size_t i = 0; i < xs.size(); ++i) {
            EXPECT_EQ(xs[i] - x, c.deltas[i]) << "step " << i;
            x = xs[i];
        }
    }
}

TEST_F(TweenTest, MoveAlongADiagonalEndsOnTheDestination) {
    const EventRecord done = Done();
    m_target->MoveTo(0, 0);
    m_svc->ActionMoveTo(m_target, 30, 40, 10, 0, 0, &done);
    std::vector<std::pair<double, double>> at;
    RunUntilDone(20, [&] { at.emplace_back(m_target->GetX(), m_target->GetY()); });
    ASSERT_EQ(at.size(), 5u);  // 50 pixels at 10 a step
    // The step is split by direction: 10 of the 50 pixels give 30 * 10 / 50 = 6 across and 40 * 10
    // / 50 = 8 down. Points on the way may carry rounding, but the last one must be the
    // destination exactly.
    EXPECT_NEAR(at[0].first, 6, 1e-9);
    EXPECT_NEAR(at[0].second, 8, 1e-9);
    EXPECT_EQ(at.back(), std::make_pair(30.0, 40.0));
}

TEST_F(TweenTest, RotateEndsExactlyOnItsAngleUnlessTheStepIsBelowADegree) {
    const EventRecord done = Done();
    m_svc->ActionRotateTo(m_target, 10, 90, 0, &done);
    EXPECT_EQ(RunUntilDone(20), 9);
    EXPECT_EQ(m_target->GetAngle(), 90.0);

    m_svc->done.clear();
    // This turn goes on from the 90 degrees the first one left, so a hundred frames of 0.5 bring
    // the angle to 140.
    m_svc->ActionRotateTo(m_target, 0.5, 180, 0, &done);
    RunUntilDone(100);
    EXPECT_TRUE(m_svc->done.empty());
    EXPECT_DOUBLE_EQ(m_target->GetAngle(), 90 + 50);
}

TEST_F(TweenTest, DelayCountsFromItsFirstStepAndTimeoutFromItsCreation) {
    const EventRecord delayDone = Done(1), timeoutDone = Done(2);
    // The timeout is measured from here, so the 300 ms stall counts towards it. It ends only once
    // more than 1000 ms have passed: with frames at 980, 1000 and 1020 ms, it is the one at 1020
    // that ends it.
    const uint32_t created = m_core.Now();
    m_svc->ActionTimeout(1000, &timeoutDone);
    Frame(300);  // a stall before the first step
    m_svc->ActionDelay(1000, &delayDone);
    uint32_t delayAt = 0, timeoutAt = 0, delayStart = 0;
    for (int i = 0; i < 100 && !(delayAt && timeoutAt); ++i) {
        Frame(20);
        // The delay takes its first step inside the first of these frames, so the time just after
        // that frame is its starting point. With frames 20 ms apart, either end can be seen up to
        // 20 ms late.
        if (!delayStart) delayStart = m_core.Now();
        for (const EventRecord& e : m_svc->done) {
            // Records stay in the list once they arrive, so the check for zero keeps the time of
            // the first frame in which each was seen.
            if (e.code == 1 && !delayAt) delayAt = m_core.Now();
            if (e.code == 2 && !timeoutAt) timeoutAt = m_core.Now();
        }
    }
    EXPECT_GT(timeoutAt - created, 1000u);
    EXPECT_LE(timeoutAt - created, 1020u);
    EXPECT_GE(delayAt - delayStart, 1000u);
    EXPECT_LE(delayAt - delayStart, 1020u);
}

TEST_F(TweenTest, RepeatEventFiresOnEachPeriodAndCatchesUpAfterAStall) {
    EventRecord tick;
    MakeEventRecord(&tick, m_target->GetId(), 777, 5, 6);
    ASSERT_NE(m_svc->ActionRepeatEvent(500, 3, &tick), ActionHandle{});
    // The periods are counted from this first step, so repetitions fall due 500, 1000 and 1500 ms
    // after it.
    Frame(30);  // first step, fires nothing
    EXPECT_TRUE(m_target->events.empty());
    Frame(480);
    EXPECT_TRUE(m_target->events.empty());
    Frame(30);  // 510 ms
    EXPECT_EQ(m_target->events.size(), 1u);
    Frame(1200);  // 1710 ms: the second and third at once, then finished
    ASSERT_EQ(m_target->events.size(), 3u);
    EXPECT_EQ(m_target->events[2].param1, 5);
    Frame(1000);
    EXPECT_EQ(m_target->events.size(), 3u);
    EXPECT_EQ(m_objects->GetActionCount(), 0);

    EXPECT_EQ(m_svc->ActionRepeatEvent(0, 3, &tick), ActionHandle{});
    EXPECT_EQ(m_svc->ActionRepeatEvent(500, 3, nullptr), ActionHandle{});
    // The record itself is well formed, but no object here was given the id 999, and a repetition
    // without a target is refused on creation.
    tick.targetId = 999;
    EXPECT_EQ(m_svc->ActionRepeatEvent(500, 3, &tick), ActionHandle{});
}

TEST_F(TweenTest, RepeatEventStopsCallingATargetThatARepetitionRemoved) {
    EventRecord tick;
    MakeEventRecord(&tick, m_target->GetId(), 777, 0, 0);
    // Read beforehand, because the callback removes the target and m_target must not be used after
    // that.
    const int id = m_target->GetId();
    int calls = 0;
    m_target->onEvent = [&](const EventRecord&) {
        ++calls;
        m_svc->RemoveObject(m_objects->GetObjectById(id), false);
    };
    // The count of 0 sets no limit, so only the loss of the target can end this action.
    m_svc->ActionRepeatEvent(100, 0, &tick);
    Frame(30);
    Frame(1000);  // ten repetitions due in this one step
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_objects->GetObjectById(id), nullptr);
    Frame(1000);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_objects->GetActionCount(), 0);
}

TEST_F(TweenTest, ResizeStartsAtItsFromSizeAndStopsOnEachTarget) {
    const EventRecord done = Done();
    // The first step only sets the starting size, whatever the target measured before. Each side
    // then stops on its own: the height goes 10, 20 and is held at 25 instead of 30, while the
    // width still needs two more steps, and the action ends when both have arrived.
    m_svc->ActionResizeTo(m_target, 10, 10, 40, 25, 10, 10, &done);
    std::vector<std::pair<double, double>> sizes;
    RunUntilDone(20, [&] { sizes.emplace_back(m_target->GetWidth(), m_target->GetHeight()); });
    const std::vector<std::pair<double, double>> want = {{10, 10}, {20, 20}, {30, 25}, {40, 25}};
    EXPECT_EQ(sizes, want);
    EXPECT_EQ(m_svc->done.size(), 1u);
}

TEST_F(TweenTest, FlipNarrowsShowsTheOtherSideAndEndsAtItsWholeWidth) {
    // Neither view has a picture record; the frame numbers 1 and 2 serve only to tell which side
    // is showing.
    PictureView front, back;
    front.width = 40;
    front.height = 60;
    front.frame = 1;
    back.width = 40;
    back.height = 60;
    back.frame = 2;
    m_target->picture.SetView(&front);
    const EventRecord done = Done();
    m_svc->ActionFlip(m_target, 45, 180, &back, 30, &done);
    std::vector<double> widths;
    std::vector<int> frames;
    RunUntilDone(20, [&] {
        widths.push_back(m_target->GetWidth());
        frames.push_back(m_target->picture.GetFrame());
    });
    // The width follows the cosine of the angle: 40 at 0 degrees, about 28.28 at 45 and nothing at
    // 90. The front is still shown at 90 and the back from 135 on, so the change happens while the
    // target is too narrow to see.
    ASSERT_EQ(widths.size(), 5u);  // 0, 45, 90, 135 and 180 degrees
    EXPECT_EQ(widths[0], 40);
    EXPECT_NEAR(widths[1], 40 * std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(widths[2], 0, 1e-4);
    EXPECT_NEAR(widths[3], 40 * std::sqrt(0.5), 1e-4);
    EXPECT_EQ(widths[4], 40);
    EXPECT_EQ(frames, (std::vector<int>{1, 1, 1, 2, 2}));
}

TEST_F(TweenTest, ShowDelayAndRemoveRunOnceAndRemoveDeletesOnTheFollowingPass) {
    m_target->Hide();
    const EventRecord done = Done();
    m_svc->ActionShow(m_target, true, &done);
    Frame(30);
    EXPECT_EQ(m_target->IsVisible(), 1);
    EXPECT_EQ(m_svc->done.size(), 1u);

    const int id = m_target->GetId();
    m_svc->ActionRemove(m_target, nullptr);
    // The first frame runs the action, which leaves the object in place; the object is gone only
    // after the second.
    Frame(30);
    EXPECT_NE(m_objects->GetObjectById(id), nullptr);
    Frame(30);
    EXPECT_EQ(m_objects->GetObjectById(id), nullptr);
    EXPECT_EQ(m_svc->ActionRemove(nullptr, nullptr), ActionHandle{});
}

TEST_F(TweenTest, AnimateSetsAFrameOrStepsOneFramePerStep) {
    ShowThreeFrames();
    ASSERT_TRUE(m_target->picture.IsValid());

    const EventRecord done = Done();
    m_svc->ActionAnimate(m_target, 3, 5, 0, 30, &done);  // frame 5 mod 3
    Frame(30);
    EXPECT_EQ(m_target->picture.GetFrame(), 2);
    EXPECT_EQ(m_svc->done.size(), 1u);

    m_svc->done.clear();
    // Goes on from frame 2, where the first animation left the picture, so four steps wrap twice
    // and end on 0.
    m_svc->ActionAnimate(m_target, 4, 4, 0, 30, &done);  // four frames further
    std::vector<int> frames;
    RunUntilDone(10, [&] { frames.push_back(m_target->picture.GetFrame()); });
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(m_svc->ActionAnimate(m_svc, 3, 0, 0, 30, &done), ActionHandle{});  // no picture
}

// The callback is a plain function pointer and cannot capture anything, so the sum is kept at file
// level and reset by the test that reads it.
int g_callSum = 0;
// Reads 60 bytes whatever length was given, so it may run only with a full block. The calls that
// pass fewer bytes are ones that must be refused.
void SumBytes(void* data) {
    for (int i = 0; i < 60; ++i) g_callSum += static_cast<unsigned char*>(data)[i];
}

TEST_F(TweenTest, CallCopiesItsArgumentsAndRefusesMoreThanSixtyBytes) {
    g_callSum = 0;
    {
        std::vector<unsigned char> args(60, 2);
        ASSERT_NE(m_svc->ActionCall(SumBytes, args.data(), 60), ActionHandle{});
    }  // the caller's buffer is gone before the call runs
    Frame(30);
    // 60 bytes of value 2 give 120, which shows that the block was copied when the action was
    // created, as the vector no longer exists when the call runs.
    EXPECT_EQ(g_callSum, 120);
    unsigned char big[61] = {};
    EXPECT_EQ(m_svc->ActionCall(SumBytes, big, 61), ActionHandle{});
    EXPECT_EQ(m_svc->ActionCall(nullptr, big, 4), ActionHandle{});
    EXPECT_EQ(m_svc->ActionCall(SumBytes, nullptr, 4), ActionHandle{});
}

TEST_F(TweenTest, PlaySoundRefusesANameOfThirtyTwoBytes) {
    // Counting the closing zero, the 31-character name takes 32 bytes and the longer one 33.
    const std::string name31(31, 'a'), name32(32, 'a');
    EXPECT_NE(m_svc->ActionPlaySound(name31.c_str(), 1, nullptr), ActionHandle{});
    EXPECT_EQ(m_svc->ActionPlaySound(name32.c_str(), 1, nullptr), ActionHandle{});
    EXPECT_EQ(m_svc->ActionPlaySound(nullptr, 1, nullptr), ActionHandle{});
}

TEST_F(TweenTest, GroupsChainAndStopsEndActionsWithOnlyTheirDoneRecord) {
    const EventRecord first = Done(1), second = Done(2);
    // Actions created after BeginGroup belong to the first group, and those after NextGroup wait
    // until that group has ended. A waiting action still gets a valid handle at once.
    m_svc->BeginGroup();
    m_svc->ActionDelay(100, &first);
    m_svc->NextGroup();
    const ActionHandle waiting = m_svc->ActionDelay(0, &second);
    m_svc->EndGroup();
    Frame(30);
    EXPECT_TRUE(m_svc->done.empty());  // a zero delay on its own would have ended here
    Frame(100);
    ASSERT_EQ(m_svc->done.size(), 2u);  // released by the first, it runs in the same pass
    EXPECT_EQ(m_svc->done[0].code, 1);
    EXPECT_EQ(m_svc->done[1].code, 2);
    EXPECT_NE(waiting, ActionHandle{});

    // A stopped action's record goes to OnActionDone only.
    m_svc->events.clear();
    m_svc->done.clear();
    // 10000 ms is far more than the 60 ms run here, so the record can only come from the stop.
    const ActionHandle h = m_svc->ActionDelay(10000, &first);
    Frame(30);
    m_svc->StopAction(h);
    Frame(30);
    EXPECT_EQ(m_svc->done.size(), 1u);
    EXPECT_TRUE(m_svc->events.empty());
}

TEST_F(TweenTest, EveryCreatorAnswersZeroWithoutAnObjectModule) {
    Svc loose;  // never registered: no core, no modules
    // The target and the record are usable, so the zero answers come from the service being
    // unregistered.
    const EventRecord done = Done();
    RecordingEntity target;
    EXPECT_EQ(loose.ActionBlink(&target, 0.1, 1, 30, 1, 0, &done), ActionHandle{});
    EXPECT_EQ(loose.ActionRotateTo(&target, 1, 2, 30, &done), ActionHandle{});
    EXPECT_EQ(loose.ActionFadeTo(&target, -0.1, 0, 30, &done), ActionHandle{});
    EXPECT_EQ(loose.ActionShow(&target, true, &done), ActionHandle{});
    EXPECT_EQ(loose.ActionMoveTo(&target, 1, 1, 1, 0, 0, &done), ActionHandle{});
    EXPECT_EQ(loose.ActionDelay(10, &done), ActionHandle{});
    EXPECT_EQ(loose.ActionTimeout(10, &done), ActionHandle{});
    EXPECT_EQ(loose.ActionRemove(&target, &done), ActionHandle{});
    EXPECT_EQ(loose.ActionResizeTo(&target, 1, 1, 2, 2, 1, 1, &done), ActionHandle{});
    EXPECT_EQ(loose.ActionFlip(&target, 10, 180, nullptr, 30, &done), ActionHandle{});
    EXPECT_EQ(loose.ActionCall(SumBytes, nullptr, 0), ActionHandle{});
    EXPECT_EQ(loose.ActionPlaySound("a", 1, nullptr), ActionHandle{});
    EXPECT_EQ(loose.BeginGroup(), nullptr);
    EXPECT_EQ(loose.NextGroup(), nullptr);
    // These two give nothing to compare; the test is that they return without an object module.
    loose.EndGroup();
    loose.StopActions(1);
}

}  // namespace

namespace {

// What a frame timer that sleeps is told: a frame animation next changes with its picture's frame
// delays and a timeout when its time is up, though both step every frame they are given.
TEST_F(TweenTest, ClockWatchingActionsAreDueWhenTheyNextChangeSomething) {
    // The frames end 200, 300 and 600 ms after the first step, and then the round begins again.
    int32_t delays[3] = {200, 100, 300};
    ShowThreeFrames(delays);

    m_svc->ActionAnimate(m_target, 0, -1, 0, 0, nullptr);  // round and round
    Frame();                                               // its first step
    const uint32_t start = m_core.Now();
    EXPECT_EQ(m_objects->WorkDueIn(start), 200);
    EXPECT_EQ(m_objects->WorkDueIn(start + 150), 50);
    Frame(210);
    EXPECT_EQ(m_target->picture.GetFrame(), 1);
    // At 210 ms the second frame has 90 ms left.
    EXPECT_EQ(m_objects->WorkDueIn(m_core.Now()), 300 - int64_t(m_core.Now() - start));
    Frame(400);  // 610 ms: the third frame's 300 ms end at 600, the first is shown again
    EXPECT_EQ(m_target->picture.GetFrame(), 0);
    // The next change is due at 600 + 200 = 800 ms, not 200 ms after this late frame, so lateness
    // does not add up from round to round.
    EXPECT_EQ(m_objects->WorkDueIn(m_core.Now()), 800 - int64_t(m_core.Now() - start));
    m_svc->StopActions(m_target->GetId());
    Frame();
    EXPECT_EQ(m_objects->WorkDueIn(m_core.Now()), -1);  // nothing left to wait for

    const uint32_t created = m_core.Now();
    const EventRecord done = Done();
    m_svc->ActionTimeout(500, &done);
    Frame();
    // A timeout ends only when more than its time has passed, so one of 500 ms is first due 501 ms
    // after its creation.
    EXPECT_EQ(m_objects->WorkDueIn(m_core.Now()), 501 - int64_t(m_core.Now() - created));
}

}  // namespace
