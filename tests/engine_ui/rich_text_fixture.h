// A core with the object, resource and software paint modules on the fake clock and the fake
// glyphs, pictures made in the test under names the markup can ask for, and rich text views
// that record what they open and how often they redraw.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas_entity.h"
#include "engine/gdi_paint_module.h"
#include "engine/resource_module.h"
#include "engine_ui/rich_text.h"
#include "platform/font.h"
#include "tests/engine/blit_fixture.h"
#include "tests/engine/object_fixture.h"

class RecordingRichText : public RichText {
public:
    void OpenUrl(const char* url) override { opened.emplace_back(url ? url : "<null>"); }
    void Redraw(bool useCache) override {
        ++redraws;
        RichText::Redraw(useCache);
    }
    std::vector<std::string> opened;
    int redraws = 0;
};

class RichTextTest : public ObjectTest {
protected:
    RichTextTest() {
        plat::UseFakeGlyphs(true);
        m_objects->GetFontRenderer();
        m_fake =
            dynamic_cast<plat::FakeGlyphSource*>(m_objects->GetFontRenderer()->GetGlyphSource());
        plat::UseFakeGlyphs(false);
        EXPECT_EQ(m_core.LoadModule(new ResourceModule, true, false), RESULT_OK);
        m_paint = new GdiPaintModule(32);
        EXPECT_EQ(m_core.LoadModule(m_paint, true, true), RESULT_OK);
    }
    ~RichTextTest() override { m_core.UnloadAllModules(); }

    // A w x h picture of `frames` stacked frames, frame k filled with 0xFF000000 + k + 1.
    void AddPicture(const char* name, int w, int h, int frames = 1) {
        blit_test::OwnedPicture pic;
        std::vector<uint32_t> px;
        for (int k = 0; k < frames; ++k) px.insert(px.end(), size_t(w * h), 0xFF000000u + k + 1);
        blit_test::Make32(pic, w, h, px, PICF_ALPHA, frames);
        PictureView view;
        view.record = &pic.r;
        view.width = w;
        view.height = h;
        ASSERT_TRUE(m_paint->AddPicture(&view, name));
    }

    RecordingRichText* Make(int w, int h, uint32_t flags, int fontSize = 12) {
        auto* view = new RecordingRichText;
        m_objects->AddObject(view, nullptr);
        EXPECT_EQ(view->Create(w, h, flags, 0), 1);
        view->SetFontSize(fontSize);
        view->MoveTo(400, 300);
        view->Show();
        return view;
    }
    static std::vector<TextRun*> Runs(const RichText* view) {
        std::vector<TextRun*> out;
        for (TextRun* r = view->Head(); r; r = r->next) out.push_back(r);
        return out;
    }
    static std::string Text(const RichText* view) {
        std::string out;
        for (const TextRun* r = view->Head(); r; r = r->next) out += view->RunText(r);
        return out;
    }
    // The engine point over a run's middle.
    static plat::POINT Over(const RichText* view, const TextRun* run) {
        const CanvasEntity* text = view->GetTextCanvas();
        return plat::POINT{int(text->GetLeft()) + run->x + run->width / 4 - view->GetScrollX(),
                           int(text->GetTop()) + run->y + run->height / 2 - view->GetScrollY()};
    }

    GdiPaintModule* m_paint = nullptr;
    plat::FakeGlyphSource* m_fake = nullptr;
};
