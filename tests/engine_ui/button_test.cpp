// Buttons driven through the input module: the picture button's states, sounds and click, its
// captions, the text button's looks in pixels, the check button's toggle and posted messages,
// the cursor over a button, and the colour inversion the looks use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/picture_entity.h"
#include "engine_ui/check_button.h"
#include "engine_ui/invert_rgb.h"
#include "engine_ui/picture_button.h"
#include "engine_ui/text_button.h"
#include "platform/display.h"
#include "tests/engine_ui/control_fixture.h"

namespace {

// A picture button that records the sounds it would play.
class SoundButton : public PictureButton {
public:
    // Appends the name instead of playing it, so one string shows which sounds were asked for and
    // in what order.
    int PlaySoundEffect(const char* name, int, const EventRecord*) override {
        sounds += name;
        return 0;
    }
    std::string sounds;
};

class ButtonTest : public ControlTest {
protected:
    // The strip has four frames: 0 normal, 1 hover, 2 pressed, 3 disabled. Centred at (100, 100),
    // the 40 x 20 button covers x 80 to 119 and y 90 to 109, so (100, 100) is on it and (300, 300)
    // is off it. Sound 0 plays when the pointer leaves, 1 when it enters and 2 on a press.
    SoundButton* AddPictureButton(uint32_t flags) {
        auto* b = AddControl<SoundButton>();
        PictureView view = Strip(40, 20);
        const EventRecord click = To(kClicked);
        b->Create(&view, &click, flags, 0);
        b->MoveTo(100, 100);
        b->Show();
        b->Invalidate();
        b->SetSound(0, "L");
        b->SetSound(1, "E");
        b->SetSound(2, "P");
        b->SetSound(3, "X");  // kept, never played
        return b;
    }
    // Reading empties the receiver, so the result counts the clicks since the last read, and codes
    // other than kClicked are dropped with them.
    int Clicks() {
        int n = 0;
        for (int code : Received()) n += code == kClicked;
        return n;
    }

    // The check button test uses the two codes after this one for its on and off messages.
    static constexpr int kClicked = 50001;
};

TEST_F(ButtonTest, PictureButtonStatesFollowThePointerKeysAndSwitches) {
    enum Act { Over, Away, Down, Up, Focus, Enter, OtherKey, Disable, Enable, Latch, Unlatch };
    struct Step {
        Act act;
        int frame;   // shown afterwards
        int clicks;  // sent by this step
    };
    struct Case {
        const char* name;
        uint32_t flags;
        std::vector<Step> steps;
        std::string sounds;
    };
    // The sounds string covers a whole case. A latched button stays silent when the pointer enters
    // or leaves, so that case records just the "P" of its press. Enabling a button under a resting
    // pointer brings the hover frame back without a second "E".
    const std::vector<Case> cases = {
        {"plain", 0, {{Over, 1, 0}, {Down, 2, 0}, {Up, 1, 1}, {Away, 0, 0}}, "EPL"},
        {"disabled ignores everything",
         0,
         {{Disable, 3, 0}, {Over, 3, 0}, {Down, 3, 0}, {Up, 3, 0}, {Away, 3, 0}},
         ""},
        {"latched keeps the pressed frame until a click",
         0,
         {{Latch, 2, 0}, {Over, 2, 0}, {Away, 2, 0}, {Down, 2, 0}, {Up, 1, 1}, {Unlatch, 1, 0}},
         "P"},
        {"unlatched away from the pointer", 0, {{Latch, 2, 0}, {Unlatch, 0, 0}}, ""},
        {"click on press sends once",
         PBF_CLICK_ON_PRESS,
         {{Over, 1, 0}, {Down, 2, 1}, {Up, 1, 0}},
         "EP"},
        {"enter key clicks with the flag",
         PBF_ENTER_KEY,
         {{Focus, 0, 0}, {OtherKey, 0, 0}, {Enter, 1, 1}},
         ""},
        {"enter key does nothing without it", 0, {{Focus, 0, 0}, {Enter, 0, 0}}, ""},
        {"enabled under the pointer shows hover",
         0,
         {{Over, 1, 0}, {Disable, 3, 0}, {Enable, 1, 0}},
         "E"},
        {"enabled away from the pointer shows normal", 0, {{Disable, 3, 0}, {Enable, 0, 0}}, ""},
    };
    for (const Case& c : cases) {
        SoundButton* b = AddPictureButton(c.flags);
        // The case before may have left the pointer at (100, 100); from there the first Over would
        // not be an entry.
        MoveTo(300, 300);
        // Drops what has arrived so far, so that the first step counts its own clicks alone.
        Received();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            switch (s.act) {
                case Over:
                    MoveTo(100, 100);
                    break;
                case Away:
                    MoveTo(300, 300);
                    break;
                case Down:
                    Press(100, 100);
                    break;
                case Up:
                    Release(100, 100);
                    break;
                case Focus:
                    // Keyboard focus is given to the picture entity, not to the button's own id;
                    // the button gets its keys through the picture.
                    m_input->SetFocus(b->GetPictureEntity()->GetId());
                    break;
                case Enter:
                    Key(13);
                    break;
                case OtherKey:
                    Key('A');
                    break;
                case Disable:
                    b->EnableWithEvent(false);
                    break;
                case Enable:
                    b->EnableWithEvent(true);
                    break;
                case Latch:
                    b->SetLatched(true);
                    break;
                case Unlatch:
                    b->SetLatched(false);
                    break;
            }
            EXPECT_EQ(b->GetFrame(), s.frame) << c.name << " step " << i;
            EXPECT_EQ(Clicks(), s.clicks) << c.name << " step " << i;
        }
        EXPECT_EQ(b->sounds, c.sounds) << c.name;
        // Every case puts its button in the same place, so the old one has to go before the next
        // is added.
        m_objects->RemoveObject(b->GetId());
        Frame(600);  // no double click reaches into the next case
    }
}

TEST_F(ButtonTest, PictureButtonIsItsPictureForGeometryAndRemoval) {
    SoundButton* b = AddPictureButton(0);
    PictureEntity* picture = b->GetPictureEntity();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(b->GetType(), 8);
    EXPECT_EQ(picture->GetX(), 100);
    EXPECT_EQ(b->GetWidth(), 40);
    EXPECT_TRUE(picture->IsVisible());
    // The left edge is at 100 - 40 / 2 = 80, so x = 81 hits and x = 79 misses.
    EXPECT_TRUE(b->HitTest(81, 91));
    EXPECT_FALSE(b->HitTest(79, 91));
    // The id is saved first because removing the button takes the picture with it, and the pointer
    // must not be used after that.
    const int pictureId = picture->GetId();
    m_objects->RemoveObject(b->GetId());
    EXPECT_EQ(m_objects->GetObjectById(pictureId), nullptr);
}

TEST_F(ButtonTest, SecondCaptionIsDrawnOverTheFirst) {
    SoundButton* b = AddPictureButton(0);
    // Colours here have red in the low byte. The text is centred, so its 24 pixels start at (40 -
    // 24) / 2 = 8 and x = 9 falls in the first letter.
    b->SetCaption("abcd", 0x0000ff, 12);  // red, 24 pixels wide in the fake glyphs
    // One 6 pixel letter starts at (40 - 6) / 2 = 17, so x = 18 is inside it and over the first
    // caption.
    b->SetCaption("a", 0xff0000, 12);     // blue, over the middle
    CanvasEntity* overlay = b->GetOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->GetCanvasWidth(), 40);
    EXPECT_EQ(overlay->GetX(), 100);
    EXPECT_GT(overlay->GetZ(), b->GetPictureEntity()->GetZ());
    EXPECT_TRUE(overlay->IsVisible());
    EXPECT_EQ(overlay->GetPixel(9, 10), 0x0000ffu);     // the first caption's left letter
    const uint32_t middle = overlay->GetPixel(18, 10);  // the second one in the middle
    EXPECT_EQ(middle & 0x0000ff, 0u);
    // Leaves room for blue to come out one level short of full after blending.
    EXPECT_GE(middle, 0xfe0000u);
    EXPECT_EQ(overlay->GetPixelAlpha(2, 10), 0);  // transparent around them
    // The overlay takes no input: the picture under it still hovers.
    MoveTo(100, 100);
    EXPECT_EQ(b->GetFrame(), 1);
}

TEST_F(ButtonTest, TextButtonLooksInPixels) {
    constexpr uint32_t kBlue = 0xff0000, kWhite = 0xffffff;
    auto* b = AddControl<TextButton>();
    const EventRecord click = To(kClicked);
    CanvasEntity* c = b->Create("ok", 60, 30, 12, kWhite, kBlue, &click);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(b->GetCanvas(), c);
    b->MoveTo(100, 100);
    b->Show();
    b->Invalidate();
    // Both lambdas read the canvas anew at each call, so they show the look after the latest
    // event.
    auto border = [&] { return c->GetPixel(0, 0); };
    auto inside = [&] { return c->GetPixel(2, 2); };  // background, no letter
    EXPECT_EQ(border(), kBlue);
    EXPECT_EQ(inside(), kWhite);

    MoveTo(100, 100);
    EXPECT_EQ(border(), InvertRgb(kBlue));
    EXPECT_EQ(inside(), kWhite);
    Press(100, 100);
    EXPECT_EQ(border(), InvertRgb(kBlue));  // drawn after the darkening
    // The press darkens the white background to about half, 127 of 255, while the border keeps its
    // full hover colour.
    EXPECT_EQ(inside(), 0x7f7f7fu);
    Release(100, 100);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(border(), InvertRgb(kBlue));

    // New text redraws the button at once, and the hover border is lost even though the pointer
    // has not moved.
    b->SetText("cancel");  // under the pointer: the normal look again
    EXPECT_EQ(b->GetText(), "cancel");
    EXPECT_EQ(border(), kBlue);

    // Under the 0.2 black veil: 255 x (255 - 51) / 256.
    b->EnableWithEvent(false);
    // 255 x 204 / 256 = 203.2, cut to 203 or 0xcb. Unlike the press, the veil also covers the
    // border, which is back in its normal colour.
    EXPECT_EQ(border(), 0xcb0000u);
    EXPECT_EQ(inside(), 0xcbcbcbu);
    b->EnableWithEvent(true);  // the pointer still rests on it
    EXPECT_EQ(border(), InvertRgb(kBlue));
    // Disabled once more with the pointer on it: a full click must neither send anything nor
    // change the look.
    b->EnableWithEvent(false);
    Click(100, 100);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(border(), 0xcb0000u);
}

TEST_F(ButtonTest, CheckButtonPostsEachChangeAndIgnoresPressesInAnOddState) {
    auto* b = AddControl<CheckButton>();
    // Two frames are enough here: 0 for unchecked and 1 for checked.
    PictureView view = Strip(20, 20, 2);
    EXPECT_EQ(b->Create(&view, 0), 0);
    const EventRecord on = To(kClicked + 1), off = To(kClicked + 2);
    b->SetOnMessage(&on);
    b->SetOffMessage(&off);
    b->MoveTo(100, 100);
    b->Show();
    b->Invalidate();
    EXPECT_EQ(b->GetType(), 6);
    PictureEntity* picture = b->GetPictureEntity();

    Click(100, 100);
    EXPECT_EQ(b->GetCheck(), 1);
    EXPECT_EQ(picture->GetCurrentFrame(), 1);
    Deliver();  // posted: it arrives a frame later
    EXPECT_EQ(Received(), std::vector<int>{kClicked + 1});
    // Enough time passes that the next press does not pair with the last one as a double click.
    Frame(600);
    Click(100, 100);
    Deliver();
    EXPECT_EQ(b->GetCheck(), 0);
    EXPECT_EQ(Received(), std::vector<int>{kClicked + 2});

    // A state other than 0 and 1 is stored as given, shows the checked frame and posts the on
    // message. A press then leaves it at 2, since toggling works between 0 and 1 only.
    b->SetCheck(2);
    EXPECT_EQ(picture->GetCurrentFrame(), 1);
    Frame(600);
    Click(100, 100);
    Deliver();
    EXPECT_EQ(b->GetCheck(), 2);
    EXPECT_EQ(Received(), std::vector<int>{kClicked + 1});  // from SetCheck, not the press

    b->SetCheck(0);
    b->SetCheck(0);  // the same state again posts again
    Deliver();
    EXPECT_EQ(Received(), (std::vector<int>{kClicked + 2, kClicked + 2}));
}

TEST_F(ButtonTest, CheckButtonStateBeforeCreateIsOnlyStored) {
    auto* b = AddControl<CheckButton>();
    const EventRecord on = To(kClicked);
    b->SetOnMessage(&on);
    b->SetCheck(1);
    // Without a picture the toggle has no effect: the check stays 1 instead of going back to 0,
    // and nothing is posted.
    b->Toggle();
    Deliver();
    EXPECT_EQ(b->GetCheck(), 1);
    EXPECT_TRUE(Received().empty());
}

TEST_F(ButtonTest, HandCursorGoesToTheCursorObjectOrTheSystem) {
    // The run without a cursor object comes first, so the system cursor is tested while no entity
    // bears that name.
    for (bool cursorObject : {false, true}) {
        RecordingEntity* cursor = nullptr;
        if (cursorObject) {
            cursor = Add(700, 500);
            // The entity is picked out as the cursor object by this name.
            cursor->SetName("object_cursor");
        }
        SoundButton* b = AddPictureButton(0);
        b->SetHandCursor(1);
        // Clears the system cursor, so that the value read below must have been set by the move
        // onto the button.
        plat::SetCursor(0);
        MoveTo(100, 100);
        // Has to be read before the pointer moves away, because leaving sets the arrow.
        const plat::HCURSOR overButton = plat::GetCursor();
        MoveTo(300, 300);
        if (cursorObject) {
            std::vector<int> told;
            for (const EventRecord& r : cursor->events)
                if (r.code == EVT_CURSOR_HAND || r.code == EVT_CURSOR_ARROW) told.push_back(r.code);
            // Exactly one hand on entering and one arrow on leaving, in that order; other events
            // the entity gets are filtered out above.
            EXPECT_EQ(told, (std::vector<int>{EVT_CURSOR_HAND, EVT_CURSOR_ARROW}));
            m_objects->RemoveObject(cursor->GetId());
        } else {
            EXPECT_EQ(overButton, plat::LoadCursor(0, plat::IDC_HAND));
            EXPECT_EQ(plat::GetCursor(), plat::LoadCursor(0, plat::IDC_ARROW));
        }
        m_objects->RemoveObject(b->GetId());
    }
}

TEST(InvertRgb, EachColourByteIsInvertedAndTheTopByteDropped) {
    struct Case {
        uint32_t in, out;
    };
    // In the last case 12, 34 and 56 become ED, CB and A9, each being FF minus the byte, while the
    // top byte AB becomes 00 and not 54.
    for (const Case& c : {Case{0x00FF00FF, 0x0000FF00}, Case{0x00FF8000, 0x00007FFF},
                          Case{0x00FFFFFF, 0x00000000}, Case{0xAB123456, 0x00EDCBA9}})
        EXPECT_EQ(InvertRgb(c.in), c.out) << std::hex << c.in;
}

}  // namespace
