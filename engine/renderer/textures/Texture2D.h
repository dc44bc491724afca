#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/math/Geometry.h"
#include "engine/renderer/textures/FontDefinition.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include <sys/types.h>

namespace veved2d {

class GLProgram;
class Image;
class SpriteFrame;

// One level of pixel data.
struct MipmapInfo {
    unsigned char* address = nullptr;
    int len = 0;
};

// A 2D OpenGL texture.
class Texture2D : public Ref {
public:
    enum class PixelFormat : int32_t {
        NONE = -1,
        AUTO = 0,
        BGRA8888 = 1,
        RGBA8888 = 2,
        RGB888 = 3,
        RGB565 = 4,
        A8 = 5,
        I8 = 6,
        AI88 = 7,
        RGBA4444 = 8,
        RGB5A1 = 9,
        PVRTC4 = 10,
        PVRTC4A = 11,
        PVRTC2 = 12,
        PVRTC2A = 13,
        ETC = 14,
        S3TC_DXT1 = 15,
        S3TC_DXT3 = 16,
        S3TC_DXT5 = 17,
        ATC_RGB = 18,
        ATC_EXPLICIT_ALPHA = 19,
        ATC_INTERPOLATED_ALPHA = 20
    };

    // GL description of a pixel format; compressed formats carry 0xFFFFFFFF
    // as format and type.
    struct PixelFormatInfo {
        uint32_t internalFormat;
        uint32_t format;
        uint32_t type;
        int32_t bitsPerPixel;
        bool compressed;
        bool hasAlpha;
    };

    using PixelFormatInfoMap = std::map<PixelFormat, PixelFormatInfo>;

    struct TexParameters {
        uint32_t minFilter;
        uint32_t magFilter;
        uint32_t wrapS;
        uint32_t wrapT;
    };

    Texture2D();

    // One level; the content size becomes pixelsWide x pixelsHigh.
    bool initWithData(const void* data, ssize_t dataLength, PixelFormat pixelFormat, int pixelsWide,
                      int pixelsHigh, const Size& contentSize);
    bool initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                         int pixelsHigh);
    // With the default alpha pixel format.
    bool initWithImage(Image* image);
    // NONE or AUTO keep the image's own format.
    bool initWithImage(Image* image, PixelFormat format);
    // The text drawn by the system-font renderer, converted to the default
    // alpha pixel format; false for an empty text or when nothing is drawn.
    bool initWithString(const char* text, const FontDefinition& textDefinition);
    // White, without shadow or stroke.
    bool initWithString(const char* text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size(0, 0), TextHAlignment hAlignment = TextHAlignment::CENTER,
                        TextVAlignment vAlignment = TextVAlignment::TOP, bool enableWrap = true, int overflow = 0);
    // Replaces a rectangle of level 0; false without a GL texture.
    bool updateSubImage(const void* data, int offsetX, int offsetY, int width, int height);
    void releaseGLTexture();
    void generateMipmap();

    void setTexParameters(const TexParameters& texParams);
    void setAntiAliasTexParameters();
    void setAliasTexParameters();

    virtual std::string getDescription() const;

    // Draw at once with the texture's program, outside the render queue.
    void drawAtPoint(const Vec2& point);
    void drawInRect(const Rect& rect);

    // Nine-slice insets: a null frame sets those of the whole texture.
    void setCapInsetsForFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    // The frame's insets, else the texture's. Valid when hasCapInsetInfo.
    Rect getCapInsetsForFrame(SpriteFrame* spriteFrame) const;
    bool hasCapInsetInfo() const { return _capInsetInfo != nullptr; }
    void removeCapInsetsForFrame(SpriteFrame* spriteFrame);

    // The formats a texture can be made in (no PVRTC, ETC or ATC entries).
    static const PixelFormatInfoMap& getPixelFormatInfoMap();

    // The name of the formats 2 to 20 ("RGBA8888" ...); null for any other
    // value, BGRA8888 included.
    static const char* getStringForFormat(PixelFormat format);

    // 0 for NONE, AUTO and the formats without a row in the info map.
    static unsigned int getBitsPerPixelForFormat(PixelFormat format);
    unsigned int getBitsPerPixelForFormat() const { return getBitsPerPixelForFormat(_pixelFormat); }

    // The format of textures made from images with alpha; AUTO until set.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    // Whether PVR images carry premultiplied alpha (the image decoder's
    // switch).
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
    {
        PVRImagesHavePremultipliedAlpha(haveAlphaPremultiplied);
    }

    // Converts decoded pixels to the requested format. Returns the format of
    // outData; outData is data itself (no copy) when nothing is converted,
    // otherwise a malloc'ed buffer that the caller frees.
    static PixelFormat convertPixelData(const unsigned char* data, size_t dataLength, PixelFormat sourceFormat,
                                        PixelFormat requestedFormat, unsigned char** outData,
                                        size_t* outDataLength);

    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    // The GL texture name; 0 for none.
    uint32_t getName() const { return _name; }
    // The separate alpha texture bound on unit 1; null for none.
    Texture2D* getAlphaTexture() const { return _alphaTexture.get(); }
    uint32_t getAlphaTextureName() const { return _alphaTexture ? _alphaTexture->getName() : 0; }

    float getMaxS() const { return _maxS; }
    void setMaxS(float maxS) { _maxS = maxS; }
    float getMaxT() const { return _maxT; }
    void setMaxT(float maxT) { _maxT = maxT; }
    const Size& getContentSizeInPixels() const { return _contentSize; }
    // The content size in points (divided by the content scale factor).
    Size getContentSize() const;
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    GLProgram* getGLProgram() const { return _shaderProgram.get(); }
    // Retains the new program, releases the old one.
    void setGLProgram(GLProgram* program);
    const std::string& getPath() const { return _filePath; }
    // Ignored when null; marks the alpha as premultiplied.
    void setAlphaTexture(Texture2D* alphaTexture);

    ~Texture2D() override;

protected:
    struct CapInsetInfo {
        Rect textureInsets;
        // Plain: keys only, compared by address and never called through.
        std::unordered_map<SpriteFrame*, Rect> frameInsets;
    };

    void drawQuad(const float* vertices, const float* coordinates);

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    uint32_t _name = 0;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    // Retained.
    Retained<GLProgram> _shaderProgram;
    bool _antialiasEnabled = true;
    // Owned; created on first use.
    CapInsetInfo* _capInsetInfo = nullptr;
    std::string _filePath;
    // Retained.
    Retained<Texture2D> _alphaTexture;
};

} // namespace veved2d
