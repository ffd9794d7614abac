// A font renderer drawing the fake block glyphs, for tests that assert exact text pixels.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/font_renderer.h"
#include "platform/font.h"

class FakeFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::UseFakeGlyphs(true);
        m_renderer.Init();
        plat::UseFakeGlyphs(false);
        m_fake = dynamic_cast<plat::FakeGlyphSource*>(m_renderer.GetGlyphSource());
        ASSERT_NE(m_fake, nullptr);
    }
    // The characters the fake drew, in order.
    std::u32string Drawn() const { return {m_fake->m_drawn.begin(), m_fake->m_drawn.end()}; }

    FontRenderer m_renderer;
    plat::FakeGlyphSource* m_fake = nullptr;
};
