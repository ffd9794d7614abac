// A core with the object and input modules on the fake clock, canvas text in the fake glyphs, a
// strip picture of numbered frames made here, and helpers that add controls, move and press the
// pointer through the input module, and let frames pass; shared by the control tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/gdi_paint_module.h"
#include "engine/input_module.h"
#include "engine/picture_record.h"
#include "engine/resource_module.h"
#include "platform/font.h"
#include "tests/engine/blit_fixture.h"
#include "tests/engine/object_fixture.h"
#include "tests/engine/service_fixture.h"
#include "tests/support/bmp_writer.h"

class ControlTest : public ObjectTest {
protected:
    ControlTest() {
        m_core.LoadDefaultSettings();  // as a started core has them
        plat::UseFakeGlyphs(true);
        m_objects->GetFontRenderer();
        plat::UseFakeGlyphs(false);
        m_input = new InputModule;
        EXPECT_EQ(m_core.LoadModule(m_input, true, true), RESULT_OK);
        Frame(101);  // the input module knows its clock
        m_receiver = new RecordingService;
        m_objects->AddObject(m_receiver, nullptr);
    }
    // The objects go before the pictures they show.
    ~ControlTest() override { m_core.UnloadAllModules(); }

    // A paint module with an 800 x 600 surface (on a resource module, which it needs), for the
    // services that read the view's size.
    void UsePaintModule() {
        ASSERT_EQ(m_core.LoadModule(new ResourceModule, true, false), RESULT_OK);
        m_paint = new GdiPaintModule;
        ASSERT_EQ(m_core.LoadModule(m_paint, true, true), RESULT_OK);
        m_paint->Resize(800, 600);
    }
    // A presented frame: the paint module's front surface after a frame (what the window is
    // shown), copied out.
    struct ShownFrame {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    };
    ShownFrame Shown() {
        Frame();
        ShownFrame f{m_paint->GetWidth(), m_paint->GetHeight(), {}};
        f.pixels.assign(m_paint->Front(), m_paint->Front() + size_t(f.width) * size_t(f.height));
        return f;
    }
    // How many pixels differ between two presented frames, counting those inside the rectangle
    // or those outside it.
    static int Changed(const ShownFrame& a, const ShownFrame& b, const plat::RECT& area,
                       bool inside) {
        int count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const bool in =
                    x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                if (in == inside && a.At(x, y) != b.At(x, y)) ++count;
            }
        return count;
    }
    // How many pixels differ anywhere.
    static int Changed(const ShownFrame& a, const ShownFrame& b) {
        return Changed(a, b, plat::RECT{0, 0, a.width, a.height}, true);
    }
    // With QSJP_TEST_SHOTS naming a folder, the frame is written there as name.bmp, to be looked
    // at; without it nothing is written.
    static void SaveShown(const ShownFrame& shown, const std::string& name) {
        const char* folder = std::getenv("QSJP_TEST_SHOTS");
        if (!folder || !*folder) return;
        const std::string bmp = MakeBmp(shown.width, shown.height,
                                        [&](int x, int y) { return shown.At(x, y) & 0xFFFFFF; });
        if (FILE* f = std::fopen((std::string(folder) + "/" + name + ".bmp").c_str(), "wb")) {
            std::fwrite(bmp.data(), 1, bmp.size(), f);
            std::fclose(f);
        }
    }

    // Registers a copy of the picture under the name, for the controls that look pictures up.
    void AddPicture(const char* name, const PictureView& view) {
        ASSERT_NE(m_paint, nullptr);
        ASSERT_TRUE(m_paint->AddPicture(&view, name));
    }
    // The fake glyph source of the canvases' renderer.
    plat::FakeGlyphSource* Glyphs() {
        return dynamic_cast<plat::FakeGlyphSource*>(m_objects->GetFontRenderer()->GetGlyphSource());
    }

    template <class T>
    T* AddControl() {
        auto* control = new T;
        m_objects->AddObject(control, nullptr);
        return control;
    }
    // A view of an opaque w x h picture of `frames` stacked frames; frame n is filled with the
    // colour n + 1 (as a pixel word), so that a pixel tells the frame shown.
    PictureView Strip(int w, int h, int frames = 4) {
        m_pictures.emplace_back(new blit_test::OwnedPicture);
        blit_test::OwnedPicture& p = *m_pictures.back();
        std::vector<uint32_t> pixels;
        for (int f = 0; f < frames; ++f)
            pixels.insert(pixels.end(), size_t(w * h), 0xff000001u + f);
        blit_test::Make32(p, w, h, pixels, PICF_ALPHA, frames);
        PictureView view;
        view.record = &p.r;
        view.width = w;
        view.height = h;
        return view;
    }
    // Pointer input, delivered with the next two object frames.
    void MoveTo(int x, int y) {
        m_input->OnMouseMove(x, y, 0);
        Deliver();
    }
    void Press(int x, int y) {
        m_input->OnMouseMove(x, y, 0);
        m_input->OnLButtonDown(x, y, 0);
        Deliver();
    }
    void Release(int x, int y) {
        m_input->OnLButtonUp(x, y, 0);
        Deliver();
    }
    void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
    }
    void Key(int key) {
        m_input->OnKeyDown(key, 1, 0);
        m_input->OnKeyUp(key, 1, 0);
        Deliver();
    }
    void Deliver() {
        Frame();
        Frame();
    }
    // A record addressed to the receiver.
    EventRecord To(int code, intptr_t param1 = 0) {
        EventRecord r;
        MakeEventRecord(&r, m_receiver->GetId(), code, param1, 0);
        return r;
    }
    // The codes the receiver got, forgotten once read.
    std::vector<int> Received() {
        std::vector<int> codes;
        for (const EventRecord& r : m_receiver->events) codes.push_back(r.code);
        m_receiver->events.clear();
        return codes;
    }

    InputModule* m_input = nullptr;
    GdiPaintModule* m_paint = nullptr;
    RecordingService* m_receiver = nullptr;
    std::vector<std::unique_ptr<blit_test::OwnedPicture>> m_pictures;
};
