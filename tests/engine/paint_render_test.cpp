// The paint module behind a real object module: each frame the object module's dirty rectangles
// reach the front buffer, and a moved object leaves the background behind it.
#include <gtest/gtest.h>

#include "engine/gdi_paint_module.h"
#include "engine/resource_module.h"
#include "tests/engine/object_fixture.h"

namespace {

class PaintRenderTest : public ::testing::Test {
protected:
    PaintRenderTest() {
        EXPECT_EQ(m_core.LoadModule(new ResourceModule, true, false), RESULT_OK);
        m_objects = new ObjectModule;
        EXPECT_EQ(m_core.LoadModule(m_objects, true, false), RESULT_OK);
        m_paint = new GdiPaintModule;
        EXPECT_EQ(m_core.LoadModule(m_paint, true, false), RESULT_OK);
        m_paint->Resize(kW, kH);
        m_paint->Clear(0x000000);
        m_objects->SetViewCenter(kW / 2, kH / 2);
        m_objects->SetViewSize(kW, kH);
        // An opaque 8 x 4 picture of one colour.
        PictureRecord r;
        r.width = 8;
        r.height = 4;
        r.frameCount = 1;
        r.colorKey = kNoColorKey;
        r.byteSize = 8 * 4 * 4;
        r.pixels = NewPictureBytes(r.byteSize);
        for (uint32_t i = 0; i < 32; ++i) reinterpret_cast<uint32_t*>(r.pixels)[i] = kCard;
        PictureView v;
        v.record = &r;
        EXPECT_TRUE(m_paint->AddPicture(&v, "card"));
        FreePictureRecord(&r);
    }
    void Frame() {
        m_clock.Advance(11);
        m_core.Run();
    }
    uint32_t At(int x, int y) const { return m_paint->Front()[y * kW + x]; }

    static constexpr int kW = 64, kH = 48;
    static constexpr uint32_t kCard = 0xFF20A040;
    ObjectTestClock m_clock;
    GameCore m_core;
    ObjectModule* m_objects = nullptr;
    GdiPaintModule* m_paint = nullptr;
};

TEST_F(PaintRenderTest, AMovedObjectIsRedrawnAndLeavesTheBackgroundBehind) {
    auto* card = new RecordingEntity;
    m_objects->AddObject(card, nullptr);
    PictureView v;
    m_paint->GetPictureView(&v, "card", 0);
    card->picture.SetView(&v);
    card->MoveTo(12, 10);  // box 8..16 x 8..12
    card->SetSize(8, 4);
    card->Show();
    card->Invalidate();
    Frame();
    EXPECT_EQ(At(8, 8), kCard);
    EXPECT_EQ(At(15, 11), kCard);
    EXPECT_EQ(At(16, 11), 0u);  // only the card's box was dirty: the front is untouched beside it
    EXPECT_EQ(At(40, 30), 0u);

    card->MoveTo(40, 30);
    card->Invalidate();
    Frame();
    EXPECT_EQ(At(8, 8), 0xFF000000u);  // restored from the background
    EXPECT_EQ(At(36, 28), kCard);
    EXPECT_EQ(At(43, 31), kCard);
}

TEST_F(PaintRenderTest, HidingOrShowingTakesTheAreaOffOrOntoTheScreenWithoutAnInvalidate) {
    PictureView v;
    m_paint->GetPictureView(&v, "card", 0);
    auto add = [&](double x, double y) {
        auto* e = new RecordingEntity;
        m_objects->AddObject(e, nullptr);
        e->picture.SetView(&v);
        e->MoveTo(x, y);
        e->SetSize(8, 4);
        e->Enable(true);
        e->Show();
        e->Invalidate();
        return e;
    };
    RecordingEntity* panel = add(12, 10);   // box 8..16 x 8..12
    RecordingEntity* button = add(40, 30);  // box 36..44 x 28..32, hidden with the panel
    panel->AddChild(button, LINK_HIDE | LINK_SHOW);
    Frame();
    ASSERT_EQ(At(8, 8), kCard);
    ASSERT_EQ(At(36, 28), kCard);
    ASSERT_EQ(m_objects->HitTest(10, 9), panel);

    panel->Hide();
    Frame();
    EXPECT_EQ(At(8, 8), 0xFF000000u);
    EXPECT_EQ(At(15, 11), 0xFF000000u);
    EXPECT_EQ(At(36, 28), 0xFF000000u);
    EXPECT_EQ(m_objects->HitTest(10, 9), nullptr) << "a hidden panel takes no clicks";
    EXPECT_EQ(m_objects->HitTest(38, 29), nullptr);
    // Nothing else changed: a frame later nothing is drawn again.
    EXPECT_TRUE(m_objects->GetDirtyRects().empty());

    panel->Show();
    Frame();
    EXPECT_EQ(At(8, 8), kCard);
    EXPECT_EQ(At(43, 31), kCard);
    EXPECT_EQ(m_objects->HitTest(10, 9), panel);

    // Hiding what is hidden and showing what is shown mark nothing.
    button->Show();
    panel->Hide();
    Frame();
    panel->Hide();
    EXPECT_TRUE(m_objects->GetDirtyRects().empty());
}

}  // namespace
