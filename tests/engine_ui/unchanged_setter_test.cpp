// Setters given the value an object already has mark nothing dirty, so an idle screen that sets
// its controls again each tick redraws nothing; a new value still marks the object.
#include <gtest/gtest.h>

#include <functional>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/scroll_bar.h"
#include "tests/engine_ui/control_fixture.h"

namespace {

using UnchangedSetterTest = ControlTest;

// Runs every setter twice against a settled screen: first with the value the object holds, which
// must leave the dirty list empty, then with a new one, which must fill it.
TEST_F(UnchangedSetterTest, TheCurrentValueAgainMarksNothingANewOneMarksTheObject) {
    auto* canvas = m_receiver->CreateCanvas(40, 30, 0xff00ff);
    ASSERT_NE(canvas, nullptr);
    canvas->MoveTo(100, 100);
    canvas->Show();

    PictureView strip = Strip(30, 20);
    auto* picture = m_receiver->CreatePicture(&strip);
    ASSERT_NE(picture, nullptr);
    picture->MoveTo(300, 100);
    picture->Show();
    // Differs from the strip in its frame alone, so the two picture cases change nothing but the
    // frame shown.
    PictureView second = strip;
    second.frame = 2;

    auto* button = AddControl<PictureButton>();
    const EventRecord click = To(1);
    button->Create(&strip, &click, 0, 0);
    button->MoveTo(500, 100);
    button->Show();

    auto* bar = AddControl<ScrollBar>();
    bar->Create(m_receiver->GetId(), 16, 200, true, 0);
    bar->MoveTo(700, 300);
    bar->Show();
    bar->SetScrollInfo(100, 100, 1000, -1.0);

    struct Case {
        const char* name;
        std::function<void()> same, changed;
    };
    // The setters capture the controls by reference and run later, in table order. The button
    // frame case therefore reads the frame left by the case before it.
    const Case cases[] = {
        {"drawable", [&] { canvas->SetDrawable(true); }, [&] { canvas->SetDrawable(false); }},
        {"canvas size", [&] { canvas->SetCanvasSize(40, 30); },
         [&] { canvas->SetCanvasSize(41, 30); }},
        {"picture", [&] { picture->SetPicture(&strip, true); },
         [&] { picture->SetPicture(&second, true); }},
        {"button picture", [&] { button->SetPicture(&strip, false); },
         [&] { button->SetPicture(&second, false); }},
        {"button frame", [&] { button->SetFrame(button->GetFrame()); },
         [&] { button->SetFrame(button->GetFrame() + 1); }},
        {"scroll numbers", [&] { bar->SetScrollInfo(100, 100, 1000, 20.0); },
         [&] { bar->SetScrollInfo(300, 100, 1000, -1.0); }},
    };
    for (const Case& c : cases) {
        // Drawing a frame clears what the setup or the previous case marked; otherwise those
        // rectangles would be blamed on the setter under test.
        Frame();
        ASSERT_TRUE(m_objects->GetDirtyRects().empty()) << c.name;
        c.same();
        EXPECT_TRUE(m_objects->GetDirtyRects().empty()) << c.name;
        c.changed();
        EXPECT_FALSE(m_objects->GetDirtyRects().empty()) << c.name;
    }
    // The skipped layout still keeps a new line step, and a moved track is laid out again.
    EXPECT_EQ(bar->GetLineStep(), 20.0);
    const double thumbTop = bar->GetThumb()->GetTop();
    // The numbers repeat the last ones given, so only the moved track can call for a new layout.
    // The track went from 300 to 350, so the thumb must end 50 lower.
    bar->MoveTo(700, 350);
    bar->SetScrollInfo(300, 100, 1000, -1.0);
    EXPECT_EQ(bar->GetThumb()->GetTop(), thumbTop + 50);
}

}  // namespace
