#pragma once

// Labels over real font atlases: DejaVu Sans for TrueType, and a bitmap font
// and a character map written into a temporary directory.

#include "engine/base/AutoreleasePool.h"
#include "engine/scene2d/text/FontAtlas.h"
#include "engine/scene2d/text/FontAtlasCache.h"
#include "engine/scene2d/text/FontFNT.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/nodes/Scene.h"

#include "engine/platform/ImageTestSupport.h"
#include "engine/scene2d/text/FntTestSupport.h"
#include "support/GLTestFixture.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace labeltest {

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class LabelGLFixture : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
    }

    void TearDown() override
    {
        scene = nullptr;
        veved2d::FontAtlasCache::purgeCachedData();
        veved2d::FontFNT::purgeCachedData();
        GLTestFixture::TearDown();
    }

    veved2d::Label* ttf(const std::string& text, float size = 24.f)
    {
        return keep(veved2d::Label::createWithTTF(veved2d::TTFConfig(kSans, size), text));
    }

    // A white page of 128 x 64 and a bitmap font of size 20, line height 24:
    // 'a' 8 wide advancing 10, 'b' 6 wide advancing 7, the space advancing 5,
    // two CJK letters 12 wide advancing 14, and a kerning of -3 for "ab".
    std::string bmfont()
    {
        const imagetest::Bytes png = imagetest::encodeRGBAPNG(128, 64, imagetest::Bytes(128 * 64 * 4, 255));
        dir.write("page.png", std::string(png.begin(), png.end()));
        const std::vector<fnttest::Char> chars = {
            {97, 0, 0, 8, 12, 0, 4, 10},   {98, 10, 0, 6, 12, 1, 4, 7},     {32, 0, 0, 0, 0, 0, 0, 5},
            {0x4E00, 20, 0, 12, 16, 0, 2, 14}, {0x4E8C, 40, 0, 12, 16, 0, 2, 14},
        };
        return dir.write("test.fnt", fnttest::textFnt(20, 24, "page.png", chars, {{97, 98, -3}}));
    }

    // A character map of 10 x 16 cells from '0' on, white.
    std::string charmapImage()
    {
        const imagetest::Bytes png = imagetest::encodeRGBAPNG(100, 16, imagetest::Bytes(100 * 16 * 4, 255));
        return dir.write("digits.png", std::string(png.begin(), png.end()));
    }

    static veved2d::LetterDefinition def(veved2d::Label* label, char32_t c)
    {
        veved2d::LetterDefinition d;
        label->getFontAtlas()->prepareLetterDefinitions(std::u32string(1, c));
        label->getFontAtlas()->getLetterDefinition(c, d);
        return d;
    }

    // The pen advance of a run of letters as the atlas defines them, with
    // the font's kerning of each pair.
    static float advance(veved2d::Label* label, const std::u32string& text)
    {
        label->getFontAtlas()->prepareLetterDefinitions(text);
        int count = 0;
        std::unique_ptr<int[]> kern(label->getFontAtlas()->getFont()->getKerningForText(text, count));
        float pen = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            pen += static_cast<float>(def(label, text[i]).xAdvance);
            if (kern && i + 1 < text.size())
                pen += static_cast<float>(kern[i + 1]);
        }
        return pen;
    }

    // Count of lit pixels (any channel above the threshold) in a region.
    int lit(int x0, int y0, int x1, int y1, int threshold = 60) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const veved2d::Color4B p = pixel(x, y);
                if (p.r > threshold || p.g > threshold || p.b > threshold)
                    ++n;
            }
        return n;
    }

    veved2d::Scene* scene = nullptr;
    testsupport::TempDir dir;
};

} // namespace labeltest
