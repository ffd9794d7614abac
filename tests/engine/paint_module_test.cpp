// The paint modules over a real resource module: pictures decoded into the cache by name,
// views and frames, what happens to the resource bytes, handle revalidation, the dirty-rectangle
// render checked pixel by pixel, the depth conversions and the present to a headless window.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "engine/blit.h"
#include "engine/engine_messages.h"
#include "engine/game_core.h"
#include "engine/gdi_paint_module.h"
#include "engine/object_module.h"
#include "engine/picture_handle.h"
#include "engine/pps_codec.h"
#include "engine/resource_module.h"
#include "platform/display.h"
#include "platform/window.h"
#include "tests/engine/pack_fixture.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/owned_picture.h"
#include "tests/temp_dir.h"

namespace {

using namespace image_fixtures;

// Encoded pictures go into a resource module, the paint module decodes them by name into its
// cache, and the results are read back at several stages: the cached record, the background, the
// front buffer, the bitmap at screen depth and the window. The fixture owns the core and the item
// pool, while the modules are reached through plain pointers that Load sets. A test calls Load
// before it uses them, since they start null, and Resize before it fills the background. This
// function makes the new[] block that AddMemoryResource is given, and nothing here frees it.
uint8_t* CopyOf(const Bytes& b) {
    auto* block = new uint8_t[b.size()];
    std::memcpy(block, b.data(), b.size());
    return block;
}

// A 4 x 2 RGBA PNG: opaque colours with one half-transparent pixel.
Bytes SmallRgbaPng() {
    // Rows are R, G, B, A bytes. The first pixel is the pure red that later tests look for, stored
    // after decoding as the bytes 0, 0, 255; the third pixel of the second row is fully
    // transparent.
    return WritePng(4, 2, PNG_COLOR_TYPE_RGBA,
                    {{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 128},
                     {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 0, 200, 100, 50, 255}});
}

// Takes the place of the error sink and keeps each message's code and first parameter, so a test
// can see what was reported; the second parameter is dropped.
class SinkModule : public EngineModule {
public:
    int GetID() const override { return MOD_ERROR_SINK; }
    const char* GetName() const override { return "Sink"; }
    int OnMessage(int32_t code, intptr_t param, intptr_t) override {
        notes.push_back({code, param});
        return RESULT_OK;
    }
    std::vector<std::pair<int32_t, intptr_t>> notes;
};

class PaintModuleTest : public TempDirTest {
protected:
    // The base comes first here and last in TearDown, so the modules are unloaded while the
    // directory they work in is still set up.
    void SetUp() override {
        TempDirTest::SetUp();
        UseAsProgramDir();
    }
    void TearDown() override {
        m_core.UnloadAllModules();
        TempDirTest::TearDown();
    }
    // Loads the resource module and a paint module for a screen of that depth.
    void Load(int depth = 32) {
        // The paint module needs the resource module loaded before it. Do not use either pointer
        // after UnloadAllModules: a test that goes on from there calls Load again, which sets
        // both. A failed ASSERT here returns from Load, not from the test.
        m_res = new ResourceModule;
        ASSERT_EQ(m_core.LoadModule(m_res, true, false), RESULT_OK);
        m_paint = new GdiPaintModule(depth);
        ASSERT_EQ(m_core.LoadModule(m_paint, true, true), RESULT_OK);
    }
    void AddMemory(const char* name, const Bytes& bytes) {
        m_res->AddMemoryResource(name, CopyOf(bytes), uint32_t(bytes.size()));
    }
    // A render list of the module's own item pool with these rectangles and items.
    RenderList* List(const std::vector<plat::RECT>& rects, const std::vector<DrawItem>& items) {
        auto* list = new RenderList;
        // The view centre is 20, 15 for a 40 x 30 surface; an odd side rounds down, so a height of
        // 1 gives 0.
        list->viewX = m_paint->GetWidth() / 2;
        list->viewY = m_paint->GetHeight() / 2;
        list->itemPool = &m_items;
        list->rectCount = int32_t(rects.size());
        list->rects = new plat::RECT[rects.size()];
        std::copy(rects.begin(), rects.end(), list->rects);
        DrawItem** tail = &list->firstItem;
        for (const DrawItem& it : items) {
            // Each item is copied into the pool, so the vector may be a temporary. The link that
            // came with the copy is cleared, since the order is built here through tail.
            auto* item = new (m_items.Alloc(int((sizeof(DrawItem) + 7) / 8 * 8))) DrawItem(it);
            item->next = nullptr;
            *tail = item;
            tail = &item->next;
        }
        return list;
    }
    uint32_t* Background() {
        DrawTarget t;
        m_paint->GetSurface(&t);
        return t.pixels;
    }
    // Paints the background with the given pixels and renders it whole to the front.
    void ShowWhole(const std::vector<uint32_t>& pixels) {
        // pixels must hold exactly width * height values: the copy goes by the vector's size, and
        // nothing compares that with the surface.
        std::memcpy(Background(), pixels.data(), pixels.size() * 4);
        m_paint->RenderFrame(List({{0, 0, m_paint->GetWidth(), m_paint->GetHeight()}}, {}));
    }

    GameCore m_core;
    ResourceModule* m_res = nullptr;
    GdiPaintModule* m_paint = nullptr;
    MemoryPool m_items{64, 64};
};

TEST_F(PaintModuleTest, LoadNeedsTheResourceModuleAndMarksTheBackend) {
    EXPECT_EQ(m_core.LoadModule(new GdiPaintModule, true, false),
              QUARZLITE_RETURN_MODULE_INITIAL_FAILD);
    Load();
    EXPECT_EQ(m_core.GetIntSetting(CFG_PAINT_BACKEND), 1);
    EXPECT_NE(ReadNative("GameRun.log").find("GDI PaintModule Load!"), std::string::npos);
    EXPECT_EQ(m_paint->GetQueueLimit(), 999999);
}

TEST_F(PaintModuleTest, ClearFillsTheBackgroundFromAColorRef) {
    Load();
    m_paint->Resize(3, 2);
    // A colour reference has red in its low byte and a pixel has it above green, so the outer
    // bytes trade places: in 0x123456 red is 0x56, green 0x34 and blue 0x12, giving 0xFF563412.
    // The alpha byte is filled with 255.
    const struct {
        uint32_t colorRef, pixel;
    } cases[] = {{0x0000FF, 0xFFFF0000},
                 {0x00FF00, 0xFF00FF00},
                 {0xFF0000, 0xFF0000FF},
                 {0x123456, 0xFF563412},
                 {0, 0xFF000000}};
    for (const auto& c : cases) {
        m_paint->Clear(c.colorRef);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Background()[i], c.pixel) << std::hex << c.colorRef;
    }
}

TEST_F(PaintModuleTest, AnimatedGifFramesDelaysAndWrappedFrameNumbers) {
    Load();
    AddMemory("anim.gif", ThreeFrameGif());
    PictureView v;
    m_paint->GetPictureView(&v, "anim", 7);
    ASSERT_NE(v.record, nullptr);
    EXPECT_EQ(v.serial, v.record->serial);
    EXPECT_GT(v.serial, 1);
    EXPECT_EQ(v.width, 4);
    EXPECT_EQ(v.height, 2);
    EXPECT_EQ(v.frame, 1);  // 7 of 3 frames
    EXPECT_EQ(v.matte, 0xFF00FFu);
    EXPECT_TRUE(v.key == MakeResourceKey("anim.imge"));
    // The frames share one buffer at one byte a pixel, 24 bytes for three frames of 4 x 2.
    EXPECT_EQ(v.record->byteSize, 4u * 2 * 3);  // three frame heights
    ASSERT_NE(v.record->delays, nullptr);
    EXPECT_EQ(v.record->delays[0], 40);
    EXPECT_EQ(v.record->delays[1], 50);
    EXPECT_EQ(v.record->delays[2], 100);

    // Negative numbers wrap to the end as well: -4 % 3 is -1 in C++, which plus 3 is frame 2.
    // 300001 is 3 * 100000 + 1, so it lands on frame 1.
    const struct {
        int asked, frame;
    } frames[] = {{0, 0}, {2, 2}, {3, 0}, {-1, 2}, {-4, 2}, {300001, 1}};
    for (const auto& f : frames) {
        PictureView w;
        m_paint->GetPictureView(&w, "anim", f.asked);
        EXPECT_EQ(w.frame, f.frame) << f.asked;
        EXPECT_EQ(w.record, v.record);  // one cached record
    }
    EXPECT_EQ(m_paint->CachedPictureCount(), 1u);
}

TEST_F(PaintModuleTest, PalettedPngWithAnUnusedTransparentIndexHasNoKey) {
    Load();
    const std::vector<png_color> pal = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // The alpha list makes index 1 transparent. This row holds 0, 2, 2 and does not use it; the
    // next picture holds 0, 1, 2. The colour key flag follows the pixels, not the palette alone.
    AddMemory("unused.png",
              WritePng(3, 1, PNG_COLOR_TYPE_PALETTE, {{0, 2, 2}}, pal, {255, 0, 255}));
    AddMemory("used.png", WritePng(3, 1, PNG_COLOR_TYPE_PALETTE, {{0, 1, 2}}, pal, {255, 0, 255}));
    PictureView unused, used;
    m_paint->GetPictureView(&unused, "unused", 0);
    m_paint->GetPictureView(&used, "used", 0);
    ASSERT_NE(unused.record, nullptr);
    ASSERT_NE(used.record, nullptr);
    EXPECT_EQ(unused.record->flags, uint32_t(PICF_PALETTE));
    EXPECT_EQ(used.record->flags, uint32_t(PICF_PALETTE | PICF_COLORKEY));
}

TEST_F(PaintModuleTest, UnknownNamesExtensionsAndBadDataGiveEmptyViews) {
    Load();
    AddMemory("odd.xyz", SmallRgbaPng());            // a PNG under an extension no decoder reads
    AddMemory("broken.png", Bytes{0x89, 'P', 'N'});  // cut short
    AddMemory("Btn.png", SmallRgbaPng());
    for (const char* name : {"odd", "broken", "btn", "nothing"}) {
        PictureView v;
        // A stale value, to show that a failed lookup clears the view instead of leaving it alone.
        v.serial = 99;
        m_paint->GetPictureView(&v, name, 0);
        EXPECT_EQ(v.record, nullptr) << name;
        EXPECT_EQ(v.serial, 0) << name;
        EXPECT_EQ(v.matte, 0u) << name;
        EXPECT_FALSE(m_paint->HasPicture((std::string(name) + ".imge").c_str())) << name;
    }
    PictureView v;
    m_paint->GetPictureView(&v, "Btn", 0);  // names are case-sensitive
    EXPECT_NE(v.record, nullptr);
    EXPECT_EQ(m_paint->CachedPictureCount(), 1u);
}

TEST_F(PaintModuleTest, PpsPicturesDecodeAndBlock32OnesAreRefused) {
    Load();
    OwnedPicture pic;
    pic.width = 2;
    pic.height = 1;
    pic.frameCount = 1;
    pic.colorKey = kNoColorKey;
    pic.byteSize = 8;
    pic.pixels = NewPictureBytes(8);
    pic.pixels[0] = 7;
    const std::vector<uint8_t> plain = PpsEncode(&pic, nullptr, 6);
    AddMemory("plain.pps", Bytes(plain.begin(), plain.end()));
    PictureView v;
    m_paint->GetPictureView(&v, "plain", 0);
    ASSERT_NE(v.record, nullptr);
    EXPECT_EQ(v.record->pixels[0], 7);

    pic.flags |= PICF_BLOCK32;
    pic.palette = NewPictureBytes(kBlock32Size);
    const std::vector<uint8_t> blocked = PpsEncode(&pic, pic.palette, 6);
    AddMemory("blocked.pps", Bytes(blocked.begin(), blocked.end()));
    // v still holds the plain picture's record, so the null below is the work of this failed
    // lookup.
    m_paint->GetPictureView(&v, "blocked", 0);
    EXPECT_EQ(v.record, nullptr);
}

// Bytes that live only in memory must survive the decode, or the picture could never be
// found again once unloaded; bytes that a file holds are dropped and read again when needed.
TEST_F(PaintModuleTest, OnlyFileBackedResourcesDropTheirBytesAfterDecoding) {
    Load();
    const Bytes png = SmallRgbaPng();
    AddMemory("mem.png", png);
    // The key is made from the name with the .imge suffix, under which pictures are looked up,
    // while the extension hash keeps .png so that the right decoder is chosen.
    const std::string pack = BuildPack({{MakeResourceKey("packed.imge"), ExtensionHash(".png"),
                                         std::string(png.begin(), png.end())}});
    ASSERT_EQ(m_res->LoadPackFromMemory(reinterpret_cast<const uint8_t*>(pack.data()), pack.size()),
              1);
    WriteNative("loose.png", std::string(png.begin(), png.end()));
    m_res->AddFile(m_dir + "loose.png");
    const std::string disk = BuildPack({{MakeResourceKey("ondisk.imge"), ExtensionHash(".png"),
                                         std::string(png.begin(), png.end())}});
    WriteNative("skin.pnr", disk);
    ASSERT_EQ(m_res->LoadPack(m_dir + "skin.pnr"), 1);

    // Each call ends by unloading the picture, so a second call cannot be answered from the cache
    // and has to find the bytes again.
    auto decodes = [&](const char* name) {
        PictureView v;
        m_paint->GetPictureView(&v, name, 0);
        const bool ok = v.record && v.record->width == 4;
        m_paint->UnloadPicture(name);
        return ok;
    };
    for (const char* name : {"mem", "packed"}) {
        // The address is taken before the two decodes and compared after them: an equal pointer
        // shows that the block stayed in place through both.
        const uint8_t* bytes = m_res->GetResourceData(MakeResourceKey(std::string(name) + ".imge"));
        ASSERT_NE(bytes, nullptr);
        EXPECT_TRUE(decodes(name)) << name;
        EXPECT_TRUE(decodes(name)) << name << ", found and decoded again";
        EXPECT_EQ(m_res->GetResourceData(MakeResourceKey(std::string(name) + ".imge")), bytes);
    }
    // File bytes are let go and read again when the picture is needed again.
    for (const char* name : {"loose", "ondisk"}) {
        EXPECT_TRUE(decodes(name)) << name;
        EXPECT_TRUE(decodes(name)) << name << ", read again";
    }
    WriteNative("loose.png", "");  // nothing kept: emptied, the loose file no longer decodes
    EXPECT_FALSE(decodes("loose"));
}

TEST_F(PaintModuleTest, HasPictureDecodesAgainButTheCacheKeepsTheFirstRecord) {
    Load();
    AddMemory("card.png", SmallRgbaPng());
    PictureRecord* first = m_paint->FindPicture("card.imge");
    ASSERT_NE(first, nullptr);
    const int serial = first->serial;
    // The picture is decoded although it is cached; the copy is then refused because the name is
    // taken, and the first record keeps its address and serial.
    EXPECT_EQ(m_paint->HasPicture("card.imge"), 1);
    EXPECT_EQ(m_paint->FindPicture("card.imge"), first);
    EXPECT_EQ(first->serial, serial);
    EXPECT_EQ(m_paint->GetPictureSerial(), serial + 1);  // the refused copy took a serial
    EXPECT_EQ(m_paint->CachedPictureCount(), 1u);
}

TEST_F(PaintModuleTest, AddPictureStoresADeepCopyUnderANewName) {
    Load();
    AddMemory("card.png", SmallRgbaPng());
    PictureView v;
    m_paint->GetPictureView(&v, "card", 0);
    ASSERT_TRUE(m_paint->AddPicture(&v, "copy"));
    EXPECT_FALSE(m_paint->AddPicture(&v, "copy"));  // the name is taken
    PictureView c;
    m_paint->GetPictureView(&c, "copy", 0);
    ASSERT_NE(c.record, nullptr);
    EXPECT_NE(c.record->pixels, v.record->pixels);
    EXPECT_EQ(std::memcmp(c.record->pixels, v.record->pixels, v.record->byteSize), 0);
    // With the original gone, c's pixels must be a separate copy to be readable. They are in B, G,
    // R, A order, so red ends up in byte 2.
    m_paint->UnloadPicture("card");
    EXPECT_EQ(c.record->pixels[0], 0);  // blue of the red pixel, still readable
    EXPECT_EQ(c.record->pixels[2], 255);
}

TEST_F(PaintModuleTest, AHandleWhoseRecordLeftTheCacheIsReloadedAtMostOncePerSecond) {
    Load();
    AddMemory("face.png", SmallRgbaPng());
    PictureView v;
    m_paint->GetPictureView(&v, "face", 0);
    PictureHandle handle;
    handle.SetView(&v);
    EXPECT_TRUE(handle.IsValid());

    m_paint->UnloadPicture("face");
    EXPECT_FALSE(handle.IsValid());
    // Tick sets the module's clock in milliseconds. The lookup at 5000 starts the one-second wait.
    m_paint->Tick(5000);
    EXPECT_EQ(m_paint->RefreshHandle(&handle), 1);
    EXPECT_TRUE(handle.IsValid());  // the view took the new record's serial
    EXPECT_EQ(handle.GetRecord(), m_paint->CachedPicture(v.key));

    m_paint->UnloadPicture("face");
    m_paint->Tick(5500);
    EXPECT_EQ(m_paint->RefreshHandle(&handle), 0);  // looked at half a second ago
    EXPECT_FALSE(handle.IsValid());
    // Exactly 1000 ms after the lookup at 5000, so a full second is enough. The refused try at
    // 5500 did not restart the wait, or this one would be refused too.
    m_paint->Tick(6000);
    EXPECT_EQ(m_paint->RefreshHandle(&handle), 1);

    // Back in the cache by another way: the handle takes that record and answers 0.
    m_paint->UnloadPicture("face");
    PictureRecord* again = m_paint->FindPicture("face.imge");
    m_paint->Tick(7000);
    // An answer of 0 does not mean that the handle is unusable: 1 stands for a reload, and here
    // the handle is valid without one.
    EXPECT_EQ(m_paint->RefreshHandle(&handle), 0);
    EXPECT_EQ(handle.GetRecord(), again);
    EXPECT_TRUE(handle.IsValid());

    PictureHandle empty;
    EXPECT_EQ(m_paint->RefreshHandle(&empty), 0);
}

// Only the dirty rectangles, clamped to the surface, change in the front buffer; inside them
// the result equals the background with every item drawn straight over it.
TEST_F(PaintModuleTest, RenderingTouchesOnlyTheClampedDirtyRectangles) {
    Load();
    AddMemory("card.png", SmallRgbaPng());
    const int w = 40, h = 30;
    m_paint->Resize(w, h);
    std::vector<uint32_t> back(size_t(w * h));
    // The multiplier scatters the values, so that neighbours differ and pixels copied to the wrong
    // place show up: pixel 1 becomes 0xFF3779B1.
    for (size_t i = 0; i < back.size(); ++i) back[i] = 0xFF000000u | uint32_t(i * 2654435761u);
    std::memcpy(Background(), back.data(), back.size() * 4);

    PictureView v;
    m_paint->GetPictureView(&v, "card", 0);
    PictureHandle handle;
    handle.SetView(&v);
    // Item a is 12 x 6 around 3, 2 and so covers x -3 to 9 and y -1 to 5, over the left and top
    // edges. Unrotated, item b would start at x = 24, one pixel before its dirty rectangle, so a
    // cut by the surface and a cut by a rectangle are both exercised.
    DrawItem a{};
    a.state.x = 3;  // partly off the surface
    a.state.y = 2;
    a.state.width = 12;
    a.state.height = 6;
    a.state.alpha = 1;
    a.picture = &handle;
    DrawItem b = a;
    b.state.x = 30;
    b.state.y = 22;
    b.state.angle = 30;
    b.state.alpha = 0.5;

    // The expected picture is drawn by DrawPicture straight over a copy of the background, in list
    // order and without rectangles.
    std::vector<uint32_t> reference = back;
    const DrawTarget target{reference.data(), w, h, 4, kNoColorKey};
    for (const DrawItem* it : {&a, &b}) {
        // The view centre is the surface's, so view-relative positions are surface pixels.
        DrawRecord r;
        r.angle = it->state.angle;
        r.centreX = int32_t(it->state.x);
        r.centreY = int32_t(it->state.y);
        r.worldX = r.centreX;
        r.worldY = r.centreY;
        r.width = int32_t(it->state.width);
        r.height = int32_t(it->state.height);
        DrawPicture(target, r, *v.record, 0, 0, 4, 2, it->state.alpha, kNoColorKey);
    }
    // Clamped, the first becomes 0, 0, 10, 6 and the second 25, 18, 40, 30; the third has no width
    // and draws nothing. The lambda inside states the same areas.
    const std::vector<plat::RECT> rects = {{-5, -5, 10, 6}, {25, 18, 90, 60}, {12, 12, 12, 20}};
    m_paint->RenderFrame(List(rects, {a, b}));

    auto inside = [&](int x, int y) { return (x < 10 && y < 6) || (x >= 25 && y >= 18); };
    int changed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t got = m_paint->Front()[y * w + x];
            const uint32_t want = inside(x, y) ? reference[size_t(y * w + x)] : 0u;
            ASSERT_EQ(got, want) << x << "," << y;
            if (inside(x, y) && reference[size_t(y * w + x)] != back[size_t(y * w + x)]) ++changed;
        }
    // Without this the loop would also pass if DrawPicture drew nothing on either side.
    EXPECT_GT(changed, 20);  // the items really were drawn

    // A handle of another kind, or one whose picture cannot be found again, is not drawn.
    m_paint->UnloadPicture("card");
    // Unloading alone is not enough: with the resource still there the handle would be reloaded.
    // The clock then moves on, so that the one-second wait cannot be what keeps the item from
    // being drawn.
    m_res->RemoveByName("card.imge");
    m_paint->Tick(9000);
    m_paint->RenderFrame(List({{0, 0, w, h}}, {a}));
    EXPECT_EQ(std::memcmp(m_paint->Front(), back.data(), back.size() * 4), 0);
}

TEST_F(PaintModuleTest, TwentyFourAndSixteenBitFlushTables) {
    const std::vector<uint32_t> pixels = {0x00FFFFFF, 0x00000000, 0x00FF0000, 0x0000FF00,
                                          0x000000FF, 0xFF123456, 0x00080400, 0x00070301};
    // The low bits are cut off, not rounded: 0x123456 gives red 18 >> 3 = 2, green 52 >> 2 = 13
    // and blue 86 >> 3 = 10, together 0x11AA, and 0x070301 falls to 0.
    const std::vector<uint16_t> as565 = {0xFFFF, 0x0000, 0xF800, 0x07E0,
                                         0x001F, 0x11AA, 0x0820, 0x0000};
    {
        Load(24);
        m_paint->Resize(4, 2);
        ShowWhole(pixels);
        ASSERT_EQ(m_paint->BitmapSize(), 24u);
        for (size_t i = 0; i < pixels.size(); ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(m_paint->BitmapBits()[i * 3 + c], uint8_t(pixels[i] >> (8 * c))) << i;
        m_core.UnloadAllModules();
    }
    {
        Load(16);
        m_paint->Resize(4, 2);
        ShowWhole(pixels);
        ASSERT_EQ(m_paint->BitmapSize(), 16u);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint16_t got =
                uint16_t(m_paint->BitmapBits()[i * 2] | m_paint->BitmapBits()[i * 2 + 1] << 8);
            EXPECT_EQ(got, as565[i]) << std::hex << pixels[i];
        }
        m_core.UnloadAllModules();
    }
    {
        Load(32);
        m_paint->Resize(4, 2);
        ShowWhole(pixels);
        ASSERT_EQ(m_paint->BitmapSize(), 32u);
        EXPECT_EQ(std::memcmp(m_paint->BitmapBits(), pixels.data(), 32), 0);
        m_core.UnloadAllModules();
    }
}

TEST_F(PaintModuleTest, OtherDepthsAreReportedAndNotFlushed) {
    auto* sink = new SinkModule;
    // The sink is loaded before the first render so that it is there when the depth is reported.
    ASSERT_EQ(m_core.LoadModule(sink, true, false), RESULT_OK);
    Load(8);
    m_paint->Resize(2, 1);
    ShowWhole({0x00FFFFFF, 0x00FFFFFF});
    ASSERT_EQ(sink->notes.size(), 1u);
    EXPECT_EQ(sink->notes[0].first, MSG_NOTE_BAD_COLOR_DEPTH);
    EXPECT_EQ(sink->notes[0].second, 8);
    for (size_t i = 0; i < m_paint->BitmapSize(); ++i) EXPECT_EQ(m_paint->BitmapBits()[i], 0);
}

TEST_F(PaintModuleTest, PresentShowsTheScreenDepthPictureInTheWindow) {
    plat::HeadlessDisplay* display = plat::GetHeadlessDisplay();
    ASSERT_NE(display, nullptr);
    plat::Window window;
    const std::string cls = plat::RegisterWndClass(0);
    ASSERT_TRUE(window.CreateEx(0, cls.c_str(), "t", plat::WS_POPUP | plat::WS_VISIBLE,
                                plat::RECT{0, 0, 2, 1}, 0, 0));
    for (int depth : {32, 16}) {
        Load(depth);
        m_paint->Resize(2, 1);
        ShowWhole({0xFF102030, 0x00FFFFFF});
        m_paint->OnMessage(MSG_PAINT_PRESENT, intptr_t(window.GetSafeHwnd()), 0);
        plat::HeadlessDisplay::Frame frame;
        ASSERT_TRUE(display->LastFrame(window.GetSafeHwnd(), &frame));
        ASSERT_EQ(frame.width, 2);
        EXPECT_EQ(frame.Pixel(1, 0), 0x00FFFFFFu);
        // 16 bits keep the top five or six bits of each colour.
        EXPECT_EQ(frame.Pixel(0, 0), depth == 32 ? 0x00102030u : 0x00102031u) << depth;
        m_core.UnloadAllModules();
    }
    window.DestroyWindow();
}

// The frames rendered since the last present are what it shows: their rectangles only.
TEST_F(PaintModuleTest, PresentShowsOnlyTheRectanglesRenderedSinceTheLast) {
    plat::HeadlessDisplay* display = plat::GetHeadlessDisplay();
    ASSERT_NE(display, nullptr);
    plat::Window window;
    ASSERT_TRUE(window.CreateEx(0, plat::RegisterWndClass(0).c_str(), "t",
                                plat::WS_POPUP | plat::WS_VISIBLE, plat::RECT{0, 0, 4, 3}, 0, 0));
    const plat::HWND hwnd = window.GetSafeHwnd();
    Load();
    // Started with the window, the core has one for the presents below that pass 0.
    m_core.Start(hwnd);
    m_paint->Resize(4, 3);
    ShowWhole(std::vector<uint32_t>(12, 0xFF111111u));
    m_paint->OnMessage(MSG_PAINT_PRESENT, 0, 0);
    std::fill(Background(), Background() + 12, 0xFF222222u);
    // Right and bottom edges are exclusive, so the first rectangle holds pixels 1, 1 and 2, 1, and
    // the second, once clamped, holds 0, 2.
    m_paint->RenderFrame(List({{1, 1, 3, 2}, {-9, 2, 1, 9}}, {}));
    // Meanwhile the screen showed something else there: only the rectangles are shown again.
    std::vector<uint32_t> other(12, 0x00777777u);
    ASSERT_EQ(plat::PresentWindow(hwnd, other.data(), 4, 3, 16), 1);
    m_paint->OnMessage(MSG_PAINT_PRESENT, 0, 0);
    plat::HeadlessDisplay::Frame f;
    ASSERT_TRUE(display->LastFrame(hwnd, &f));
    const char* expected[] = {"7777", "7227", "2777"};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(f.Pixel(x, y), expected[y][x] == '2' ? 0x222222u : 0x777777u)
                << x << "," << y;
    // Asked again with nothing rendered (the window was uncovered): everything is shown.
    m_paint->OnMessage(MSG_PAINT_PRESENT, 0, 0);
    ASSERT_TRUE(display->LastFrame(hwnd, &f));
    EXPECT_EQ(f.Pixel(0, 0), 0x111111u);
    EXPECT_EQ(display->PresentCount(hwnd), 4);
    m_core.UnloadAllModules();
    window.DestroyWindow();
}

TEST_F(PaintModuleTest, PaintPictureDrawsOpaqueIntoTheBackground) {
    Load();
    AddMemory("card.png", SmallRgbaPng());
    m_paint->Resize(8, 4);
    m_paint->Clear(0);
    PictureView v;
    m_paint->GetPictureView(&v, "card", 0);
    m_paint->PaintPicture(&v, 2, 1, 4, 2, 0);
    const uint32_t corner = Background()[1 * 8 + 2];  // the picture's red top-left pixel
    EXPECT_GE(corner >> 16 & 0xFF, 0xF0u);
    EXPECT_LE(corner & 0xFFFF, 0x1010u);
    EXPECT_EQ(corner >> 24, 0xFFu);
    EXPECT_EQ(Background()[0], 0xFF000000u);
    PictureView none;
    m_paint->PaintPicture(&none, 0, 0, 8, 4, 0);  // nothing to draw
    EXPECT_EQ(Background()[0], 0xFF000000u);
}

TEST_F(PaintModuleTest, FrameRateAveragesTheRunIntervals) {
    Load();
    EXPECT_EQ(m_paint->GetFrameRate(), 0);
    uint32_t t = 0;
    // 49 intervals of 20 ms count as 50 frames a second each and one of 40 ms as 25, so the mean
    // is 2475 / 50 = 49.5. The first interval is measured from 0.
    for (int run = 0; run < 49; ++run) m_paint->Tick(t += 20);
    m_paint->Tick(t += 40);
    EXPECT_NEAR(m_paint->GetFrameRate(), (50.0 * 49 + 25) / 50, 1e-9);  // the plain mean
    for (int run = 50; run < 99; ++run) m_paint->Tick(t += 20);
    // After 99 runs the sum is 4925. The next run drops a hundredth of it, 49.25, and adds the new
    // 50, giving 4925.75 and a rate of 49.2575.
    const double sum = 50.0 * 98 + 25;
    m_paint->Tick(t += 20);  // the hundredth run starts the running sum
    EXPECT_NEAR(m_paint->GetFrameRate(), (50 + sum - sum * 0.01) * 0.01, 1e-9);
    // Each run keeps 99 percent of the old sum, so after 1000 runs the slow interval's share is
    // down to about 0.00004 of what it was.
    for (int run = 0; run < 1000; ++run) m_paint->Tick(t += 20);
    EXPECT_NEAR(m_paint->GetFrameRate(), 50.0, 1e-3);
}

TEST_F(PaintModuleTest, UndeliveredMessagesFreeWhatTheyCarry) {
    Load();
    auto* record = new PictureRecord;
    record->pixels = NewPictureBytes(16);
    record->byteSize = 16;
    m_paint->Resize(4, 4);
    std::list<ModuleMessage> posted = {
        {MOD_PAINT, MSG_PAINT_FREE_PICTURE, reinterpret_cast<intptr_t>(record), 0},
        {MOD_PAINT, MSG_PAINT_RENDER,
         reinterpret_cast<intptr_t>(List({{0, 0, 4, 4}}, {DrawItem{}})), 0}};
    // Collected but not run: both messages stay in the queue, so dropping them has to release the
    // record in one and the list with its rectangles in the other.
    m_paint->CollectMessages(posted);
    EXPECT_EQ(m_paint->QueuedMessageCount(), 2);
    m_paint->DropQueuedMessages();  // ASan's leak check shows what was not freed
}

}  // namespace
