#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace veved2d {

// Draws text with a system font into a coverage bitmap (white text on
// black, one byte per pixel). Fonts are found through fontconfig by face
// name; a ".ttf" name is loaded from that file. The current font is kept
// between calls, so the same face, size and weight are not loaded again.
// Main thread only.
class BitmapDC {
public:
    // Layout flags of sizeWithText.
    enum Format : unsigned {
        // Line breaks do not break the line.
        FORMAT_SINGLE_LINE = 1u << 0,
        // Lines wrap between words (and around CJK characters) at the width
        // limit.
        FORMAT_WORD_BREAK = 1u << 1,
        FORMAT_RIGHT = 1u << 2,
        FORMAT_CENTER = 1u << 3,
        // The text is drawn past its rectangle (up to the bitmap's edges).
        FORMAT_NO_CLIP = 1u << 4,
    };

    struct Bitmap {
        int width = 0;
        int height = 0;
        // Rows top to bottom.
        std::vector<uint8_t> coverage;
    };

    // Pixel size of the default font, used when no size is given.
    static constexpr int DEFAULT_FONT_SIZE = 11;

    BitmapDC();
    ~BitmapDC();

    BitmapDC(const BitmapDC&) = delete;
    BitmapDC& operator=(const BitmapDC&) = delete;

    // The last prepared bitmap; null when there is none.
    const Bitmap* getBitmap() const { return _hasBitmap ? &_bitmap : nullptr; }

    // Selects the face by name (empty for the default face) at the pixel
    // size (0 keeps the default size). A name that cannot be found or
    // loaded leaves the default face at that size selected and gives false.
    // The outcome is kept per name, size and weight: a face found missing
    // is not searched for again.
    bool setFont(const std::string& fontName, int fontSize, bool bold);
    // Whether the last setFont found its face missing for the first time
    // (a caller that reports a missing face does it once).
    bool isNewlyMissing() const { return _newlyMissing; }

    // Lays the text out in a box of width x height (a side of 0 or less
    // fits the text), aligned by the code (low four bits horizontal:
    // 1 left, 2 right, 3 centre; high four bits vertical: 1 top, 2 bottom,
    // 3 centre), and draws it into a new bitmap of the resulting size,
    // which width and height then hold. Returns the height of the text,
    // 0 when nothing was drawn.
    int drawText(const std::string& text, int& width, int& height, int align, const std::string& fontName,
                 int fontSize, bool enableWrap, int overflow);

    // The size of the text laid out with the flags; a width limit above 0
    // wraps it (with FORMAT_WORD_BREAK). Overflow 2 first selects the
    // largest size up to fontSize at which the text fits both limits above
    // 0, and keeps that font selected.
    void sizeWithText(const std::u32string& text, unsigned flags, const std::string& fontName, int fontSize,
                      int widthLimit, int heightLimit, bool enableWrap, int overflow, int& outWidth,
                      int& outHeight);

    // A black bitmap of that size; a side of 0 or less leaves no bitmap
    // and succeeds.
    bool prepareBitmap(int width, int height);

    // Back to the default font; forgets the font file.
    void removeCustomFont();

    // The font file in use when a ".ttf" name was selected, else empty.
    const std::string& getFontFilePath() const { return _fontFilePath; }

private:
    struct FontDescription {
        std::string faceName;
        std::string filePath;
        int pixelSize = DEFAULT_FONT_SIZE;
        int weight = 400;

        bool operator==(const FontDescription& other) const
        {
            return faceName == other.faceName && filePath == other.filePath && pixelSize == other.pixelSize
                && weight == other.weight;
        }
    };

    struct Line {
        size_t begin;
        size_t end;
        int width;
    };

    FT_FaceRec_* openFace(const FontDescription& description);
    FT_FaceRec_* defaultFace();
    void useFace(FT_FaceRec_* face, const FontDescription& description);
    bool applyPixelSize();
    int advanceOf(char32_t ch);
    int widthOf(size_t begin, size_t end);
    int lineHeight() const;
    void layoutParagraph(size_t begin, size_t end, unsigned flags, int widthLimit);
    void layout(const std::u32string& text, unsigned flags, int widthLimit, int& outWidth, int& outHeight);
    void drawLines(int rectX, int rectY, int rectW, int rectH, unsigned flags);

    FT_LibraryRec_* _library = nullptr;
    FT_FaceRec_* _defaultFace = nullptr;
    bool _defaultFaceTried = false;
    // The current font: the default face or one opened by setFont.
    FT_FaceRec_* _font = nullptr;
    FontDescription _description;
    // The last request and its outcome, while the font is what it gave.
    FontDescription _requested;
    bool _hasRequest = false;
    bool _requestFound = false;
    bool _newlyMissing = false;
    // Requests that found no face, as keys of their descriptions.
    std::unordered_set<std::string> _missing;
    std::string _fontFilePath;
    std::unordered_map<char32_t, int> _advances;

    Bitmap _bitmap;
    bool _hasBitmap = false;

    // The last layout: the text and its lines.
    std::u32string _text;
    std::vector<Line> _lines;
};

} // namespace veved2d
