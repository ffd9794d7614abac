// The nine-grid frame against pictures made here: the borders its alpha scan finds, the layout
// around a client size, the title canvas and text, the client canvas and content, and the pixels
// of corners, stretched edges and the filled centre.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine_ui/dialog_frame.h"
#include "platform/font.h"
#include "tests/engine/blit_fixture.h"
#include "tests/engine/object_fixture.h"

namespace {

using blit_test::Make32;
using blit_test::OwnedPicture;
using blit_test::Px;

constexpr uint32_t kOpaque = Px(10, 20, 30, 255);

// A w x h picture, opaque where `opaque`(x, y) says, each opaque pixel its own colour so that a
// scaled copy shows: blue = x, green = y.
void MakeFrame(OwnedPicture& pic, int w, int h, const std::function<bool(int, int)>& opaque) {
    std::vector<uint32_t> px(size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (opaque(x, y)) px[size_t(y * w + x)] = Px(uint32_t(x), uint32_t(y), 200, 255);
    Make32(pic, w, h, px, PICF_ALPHA);
}

// Opaque outside the box (l, t) .. (r, b), exclusive at r and b.
std::function<bool(int, int)> Ring(int l, int t, int r, int b) {
    return [=](int x, int y) { return x < l || x >= r || y < t || y >= b; };
}

PictureView ViewOf(OwnedPicture& pic) {
    PictureView v;
    v.record = &pic.r;
    v.width = pic.r.width;
    v.height = pic.r.height;
    return v;
}

class DialogFrameTest : public ObjectTest {
protected:
    DialogFrameTest() {
        plat::UseFakeGlyphs(true);
        m_objects->GetFontRenderer();
        plat::UseFakeGlyphs(false);
        m_frame = new DialogFrame;
        m_objects->AddObject(m_frame, nullptr);
    }
    uint32_t FramePixel(int x, int y) {
        CanvasEntity* c = m_frame->GetFrameCanvas();
        return c->GetBits()[y * c->GetCanvasWidth() + x];
    }
    DialogFrame* m_frame = nullptr;
};

TEST_F(DialogFrameTest, ARingGivesItsBordersAndTheClientSitsInside) {
    OwnedPicture pic;
    MakeFrame(pic, 60, 60, Ring(10, 10, 50, 50));
    PictureView view = ViewOf(pic);
    ASSERT_EQ(m_frame->CreateWithFillColor(&view, 0x00FF00FF, 100, 50), 1);
    EXPECT_EQ(m_frame->LeftBorder(), 10);
    EXPECT_EQ(m_frame->TopBorder(), 10);
    EXPECT_EQ(m_frame->RightBorder(), 10);
    EXPECT_EQ(m_frame->BottomBorder(), 10);
    EXPECT_EQ(m_frame->SourceRect(5), (plat::RECT{10, 10, 50, 50}));

    m_frame->Resize(200, 100);
    EXPECT_EQ(m_frame->DestRect(0), (plat::RECT{0, 0, 220, 120}));
    plat::RECT client;
    EXPECT_EQ(*m_frame->GetClientRect(&client), (plat::RECT{10, 10, 210, 110}));
    CanvasEntity* canvas = m_frame->GetFrameCanvas();
    EXPECT_EQ(canvas->GetCanvasWidth(), 220);
    EXPECT_EQ(canvas->GetCanvasHeight(), 120);
    EXPECT_EQ(m_frame->GetWidth(), 220);  // the body answers for the frame

    // Corners keep their pixels; the top edge's 40 columns stretch over 200; the transparent
    // centre stays transparent.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(FramePixel(x, y), Px(uint32_t(x), uint32_t(y), 200, 255));
            EXPECT_EQ(FramePixel(210 + x, 110 + y),
                      Px(uint32_t(50 + x), uint32_t(50 + y), 200, 255));
        }
    EXPECT_EQ(FramePixel(10, 0), Px(10, 0, 200, 255));
    EXPECT_EQ(FramePixel(209, 0), Px(49, 0, 200, 255));
    EXPECT_EQ(FramePixel(110, 3), Px(30, 3, 200, 255));
    EXPECT_EQ(FramePixel(110, 60) >> 24, 0u);
}

TEST_F(DialogFrameTest, ATitleBarMakesTheTopBorderAndCarriesTheTitle) {
    OwnedPicture pic;
    MakeFrame(pic, 60, 60, Ring(5, 30, 55, 55));
    PictureView view = ViewOf(pic);
    ASSERT_EQ(m_frame->CreateWithFillColor(&view, 0x00FF00FF, 200, 100), 1);
    EXPECT_EQ(m_frame->TopBorder(), 30);
    EXPECT_EQ(m_frame->LeftBorder(), 5);
    EXPECT_EQ(m_frame->RightBorder(), 5);
    EXPECT_EQ(m_frame->BottomBorder(), 5);
    const int W = 210;
    EXPECT_EQ(m_frame->DestRect(2), (plat::RECT{5, 0, W - 5, 30}));

    m_frame->SetTitle("AB");
    CanvasEntity* title = m_frame->GetTitleCanvas();
    CanvasEntity* body = m_frame->GetFrameCanvas();
    EXPECT_EQ(title->GetLeft() - body->GetLeft(), 5);
    EXPECT_EQ(title->GetTop() - body->GetTop(), 0);
    EXPECT_EQ(title->GetCanvasWidth(), W - 10);
    EXPECT_EQ(title->GetCanvasHeight(), 30);
    EXPECT_GT(title->GetZ(), body->GetZ());
    // The first pixel the text sets is at (7, 5) of the title canvas.
    int firstX = -1, firstY = -1;
    for (int y = 0; y < 30 && firstY < 0; ++y)
        for (int x = 0; x < title->GetCanvasWidth(); ++x)
            if (title->GetPixelAlpha(x, y)) {
                firstX = x;
                firstY = y;
                break;
            }
    EXPECT_EQ(firstY, 5);
    EXPECT_EQ(firstX, 7);
}

TEST_F(DialogFrameTest, TransparentRowsAboveTheBorderBelongToTheTopParts) {
    OwnedPicture pic;
    // 8 empty rows of shadow, then a ring 10 thick.
    MakeFrame(pic, 60, 68, [](int x, int y) { return y >= 8 && Ring(10, 18, 50, 58)(x, y); });
    PictureView view = ViewOf(pic);
    m_frame->SetFramePicture(&view);
    EXPECT_EQ(m_frame->SourceRect(5), (plat::RECT{10, 18, 50, 58}));
    EXPECT_EQ(m_frame->TopBorder(), 18);
    EXPECT_EQ(m_frame->BottomBorder(), 10);
}

TEST_F(DialogFrameTest, PicturesWithoutATransparentMiddle) {
    // No picture at all reads as transparent: the whole is the centre, every border 0.
    PictureView none;
    none.width = 40;
    none.height = 30;
    m_frame->SetFramePicture(&none);
    EXPECT_EQ(m_frame->SourceRect(5), (plat::RECT{0, 0, 40, 30}));
    EXPECT_EQ(m_frame->LeftBorder() + m_frame->TopBorder() + m_frame->RightBorder() +
                  m_frame->BottomBorder(),
              0);
    // Fully opaque: cut at the centre column and the middle row.
    OwnedPicture solid;
    MakeFrame(solid, 40, 30, [](int, int) { return true; });
    PictureView view = ViewOf(solid);
    m_frame->SetFramePicture(&view);
    EXPECT_EQ(m_frame->SourceRect(5), (plat::RECT{20, 15, 20, 15}));
    // Created with it, the empty middle parts draw nothing and nothing breaks.
    EXPECT_EQ(m_frame->CreateWithFillColor(&view, 0x00FFFFFF, 10, 10), 1);
    EXPECT_EQ(m_frame->DestRect(0), (plat::RECT{0, 0, 50, 40}));
}

TEST_F(DialogFrameTest, ThickerBordersKeepTheOuterSize) {
    OwnedPicture thin, thick;
    MakeFrame(thin, 60, 60, Ring(10, 10, 50, 50));
    MakeFrame(thick, 60, 60, Ring(20, 20, 40, 40));
    PictureView a = ViewOf(thin), b = ViewOf(thick);
    ASSERT_EQ(m_frame->CreateWithFillColor(&a, 0x00FF00FF, 200, 100), 1);
    m_frame->SetFramePicture(&b);
    EXPECT_EQ(m_frame->DestRect(0), (plat::RECT{0, 0, 220, 120}));
    EXPECT_EQ(m_frame->DestRect(5), (plat::RECT{20, 20, 200, 100}));
    EXPECT_EQ(m_frame->GetFrameCanvas()->GetCanvasWidth(), 220);
}

TEST_F(DialogFrameTest, TheClientCanvasIsMadeOnceAndFollowsTheContent) {
    OwnedPicture pic;
    MakeFrame(pic, 60, 60, Ring(10, 10, 50, 50));
    PictureView view = ViewOf(pic);
    ASSERT_EQ(m_frame->CreateWithFillColor(&view, 0x00FF00FF, 200, 100), 1);
    CanvasEntity* client = m_frame->GetClientCanvas();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(m_frame->GetClientCanvas(), client);
    EXPECT_EQ(client->GetCanvasWidth(), 200);
    CanvasEntity* body = m_frame->GetFrameCanvas();
    EXPECT_EQ(client->GetLeft() - body->GetLeft(), 10);
    EXPECT_EQ(client->GetTop() - body->GetTop(), 10);

    auto* other = m_frame->CreateCanvas(5, 5, 0x00FF00FF);
    ASSERT_NE(other, nullptr);
    m_frame->SetContent(other);
    EXPECT_EQ(m_frame->GetClientCanvas(), other);
    EXPECT_EQ(client->IsVisible(), 0);  // the old one is on its way out
    m_frame->Resize(150, 60);           // the content takes the client size at the redraw
    EXPECT_EQ(other->GetCanvasWidth(), 150);
    EXPECT_EQ(other->GetCanvasHeight(), 60);
    EXPECT_EQ(other->GetLeft() - body->GetLeft(), 10);
    const int clientId = client->GetId();
    Frame();
    Frame();
    EXPECT_EQ(m_objects->GetObjectById(clientId), nullptr);
}

TEST_F(DialogFrameTest, TheCentreIsFilledWithAPictureOrAColour) {
    OwnedPicture pic, fill;
    MakeFrame(pic, 60, 60, Ring(10, 10, 50, 50));
    // 2 x 1: left half red, right half green once scaled to the client.
    Make32(fill, 2, 1, {Px(0, 0, 255, 255), Px(0, 255, 0, 255)}, PICF_ALPHA);
    PictureView view = ViewOf(pic), fillView = ViewOf(fill);
    ASSERT_EQ(m_frame->CreateWithFillPicture(&view, &fillView, 100, 40), 1);
    EXPECT_EQ(FramePixel(15, 30), Px(0, 0, 255, 255));
    EXPECT_EQ(FramePixel(105, 30), Px(0, 255, 0, 255));

    auto* white = new DialogFrame;
    m_objects->AddObject(white, nullptr);
    ASSERT_EQ(white->CreateWithFillColor(&view, 0x00FFFFFF, 100, 40), 1);
    CanvasEntity* c = white->GetFrameCanvas();
    EXPECT_EQ(c->GetPixel(10, 10), 0x00FFFFFFu);
    EXPECT_EQ(c->GetPixel(109, 49), 0x00FFFFFFu);
    EXPECT_EQ(c->GetPixelAlpha(60, 30), 255);
    // The pen colour the dialog draws with afterwards is its own again.
    EXPECT_EQ(c->GetPenColor(), CanvasEntity().GetPenColor());
}

TEST(DialogFrameAlone, RedrawAndTitleWithoutCanvasesDoNothing) {
    DialogFrame frame;
    frame.SetTitle("x");
    frame.Redraw();
    EXPECT_EQ(frame.GetClientCanvas(), nullptr);
    PictureView none;
    EXPECT_EQ(frame.CreateWithFillColor(&none, 0, 10, 10), 0);  // no object module to make them
}

}  // namespace
