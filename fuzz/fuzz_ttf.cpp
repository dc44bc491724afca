// TrueType faces: the bytes go to a file that a FreeType font opens; then
// glyphs, outlines, distance fields, kerning and the copy into a page buffer
// of the target's own (no atlas, no GL). The selector picks the size (bits
// 0-2), an outline (bit 3), the distance field (bit 4) and a content scale
// of 2 (bit 5).

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/scene2d/text/FontFreeType.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using veved2d::FontFreeType;

namespace {

// Codes worth a glyph: Latin letters, a space, codes read from the input.
std::u32string probeCodes(const uint8_t* data, size_t size)
{
    std::u32string codes = U"AVg .\u00E9\uFFFD";
    for (size_t i = 0; i + 1 < size && codes.size() < 12; i += size / 4 + 1)
        codes.push_back(static_cast<char32_t>(data[i] | (data[i + 1] << 8)));
    return codes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t mode = 0;
    if (!fuzzsupport::takeSelector(data, size, mode))
        return 0;
    const std::string path = fuzzsupport::writeScratch("face.ttf", data, size);
    veved2d::Director::getInstance()->setContentScaleFactor((mode & 32) ? 2.0f : 1.0f);
    const float sizes[] = {6, 12, 18, 24, 32, 48, 72, 2};
    const int outline = (mode & 8) ? 1 + (mode >> 6) : 0;
    const bool distanceField = (mode & 16) != 0;

    {
        veved2d::AutoreleasePool pool;
        FontFreeType* font =
            FontFreeType::create(path, sizes[mode & 7], veved2d::GlyphSet::DYNAMIC, nullptr, distanceField, outline);
        if (font) {
            static std::vector<unsigned char> page(512 * 512 * 2);
            const std::u32string codes = probeCodes(data, size);
            for (char32_t code : codes) {
                long w = 0, h = 0;
                veved2d::Rect rect;
                int advance = 0;
                unsigned char* bitmap = font->getGlyphBitmap(code, w, h, rect, advance);
                if (bitmap && w > 0 && h > 0) {
                    fuzzsupport::touch(bitmap, static_cast<size_t>(w * h * (font->isGlyphBitmapOwned() ? 2 : 1)));
                    // Near the corner: the copy is cut at the page's edges.
                    font->copyGlyphToPage(page.data(), 500, 490, bitmap, w, h);
                } else if (bitmap && font->isGlyphBitmapOwned()) {
                    delete[] bitmap;
                }
                if (outline > 0) {
                    FT_BBox box;
                    std::unique_ptr<unsigned char[]> image(font->getOutlineBitmap(code, box));
                    if (image)
                        fuzzsupport::touch(image.get(),
                                           static_cast<size_t>(((box.xMax - box.xMin) >> 6) * ((box.yMax - box.yMin) >> 6)));
                }
            }
            int count = 0;
            std::unique_ptr<int[]> kerning(font->getKerningForText(codes, count));
            FUZZ_CHECK(kerning && count == static_cast<int>(codes.size()) && kerning[0] == 0);
            if (const char* family = font->getFontFamily())
                fuzzsupport::touch(family, std::strlen(family));
        }
    }
    FUZZ_CHECK(FontFreeType::getFontDataCache().empty());
    return 0;
}
