// Rich-text markup as scripts and servers hand it to a rich text widget,
// and the colour texts of the markup and the link settings. The text up to
// a first zero byte is the markup; what follows is the default font face.

#include "FuzzSupport.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/ui/text/RichText.h"

#include <cstddef>
#include <cstdint>
#include <string>

using veved2d::Color3B;
using veved2d::Value;
using veved2d::ValueMap;
using veved2d::ui::RichElement;
using veved2d::ui::RichElementImage;
using veved2d::ui::RichElementNewLine;
using veved2d::ui::RichElementText;
using veved2d::ui::RichText;

namespace {

bool printable(const std::string& text)
{
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

void checkColours(const std::string& text)
{
    const Color3B colour = RichText::color3BWithString(text);
    if (text.size() != 4 && text.size() != 7 && text.size() != 9)
        FUZZ_CHECK(colour == Color3B(255, 255, 255));
    const std::string written = RichText::stringWithColor3B(colour);
    FUZZ_CHECK(written.size() == 7 && written[0] == '#');
    FUZZ_CHECK(RichText::color3BWithString(written) == colour);
    FUZZ_CHECK(RichText::stringWithColor4B(veved2d::Color4B(colour, 7)).size() == 9);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t zero = input.find('\0');
    const std::string markup = input.substr(0, zero);
    const std::string face = zero == std::string::npos ? "Verdana" : input.substr(zero + 1);
    checkColours(markup);
    checkColours(face);

    ValueMap defaults;
    defaults[RichText::KEY_FONT_FACE] = Value(face);
    RichText* richText = RichText::create();
    FUZZ_CHECK(richText != nullptr);
    richText->initWithXML(markup, defaults);
    for (RichElement* element : richText->getElements()) {
        FUZZ_CHECK(element != nullptr);
        FUZZ_CHECK(dynamic_cast<RichElementText*>(element) || dynamic_cast<RichElementImage*>(element)
                   || dynamic_cast<RichElementNewLine*>(element));
        if (auto* image = dynamic_cast<RichElementImage*>(element))
            FUZZ_CHECK(!image->_filePath.empty() && image->_width >= -1 && image->_height >= -1);
    }

    // Any printable default stays an attribute value: plain markup after it
    // still parses, in that face.
    if (printable(face)) {
        RichText* plain = RichText::create();
        FUZZ_CHECK(plain->initWithXML("x", defaults));
        FUZZ_CHECK(plain->getElements().size() == 1);
        auto* text = dynamic_cast<RichElementText*>(plain->getElements().at(0));
        FUZZ_CHECK(text && text->_text == "x" && (face.empty() || text->_fontName == face));
    }

    if (veved2d::AutoreleasePool* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
        pool->clear();
    return 0;
}
