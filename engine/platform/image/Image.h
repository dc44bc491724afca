#pragma once

#include "engine/base/Ref.h"
#include "engine/renderer/textures/Texture2D.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace veved2d {

struct TGAImage;

// An encoded picture (PNG, JPEG, TIFF, WebP, TGA, or the texture containers
// PVR, PKM, DDS and KTX; any of them optionally CCZ- or gzip-compressed)
// decoded into one pixel buffer or a list of mipmap levels with a texture
// pixel format. Decoder output comes from malloc.
class Image : public Ref {
public:
    // PVR version 2 files carry no premultiplication flag: this switch
    // (false initially) says whether their colours are premultiplied.
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    // When on (initially), RGBA PNGs are premultiplied after decoding; when
    // off they are taken as premultiplied already.
    static void setPNGPremultipliedAlphaEnabled(bool enabled);
    // Key and signature of encrypted image files: a file that starts with
    // the signature is XXTEA-decrypted with the key (its first 16 bytes)
    // before decoding. Both start as the build or deployment settings
    // VEVED_XXTEA_KEY and VEVED_XXTEA_SIGN; an empty signature turns
    // decryption off. Set them at start-up, before images load.
    static void setXXTEAKeyAndSign(const std::string& key, const std::string& sign);

    static constexpr int MIPMAP_MAX = 16;

    // The most bytes compressed image data (a gzip stream, an embedded
    // texture) may unpack to, and a decoded JPEG, PNG, TIFF or WebP picture
    // may take: the largest texture the renderer accepts (its maximum side
    // squared, four bytes a pixel) with its mipmap chain.
    static size_t largestUnpackedSize();

    // How unpackImageData takes its bytes: as an image file's (a CCZ
    // container or a gzip stream) or as an embedded image's (a zlib or gzip
    // stream).
    enum class Packing { FILE, EMBEDDED };
    // Unpacks a compressed image under the bound its own header states:
    // twice its pixels at 8 bytes each plus 1 MiB, never above
    // largestUnpackedSize. The first 1 MiB is read for the format and the
    // size (a size stated later is looked for through a window that keeps
    // nothing); bytes that hold no image, state no size or unpack past the
    // bound are refused with one line that starts with what. The unpacked
    // length (*out from malloc), 0 when refused or broken, -1 for a file
    // that is not packed.
    static ssize_t unpackImageData(const unsigned char* data, ssize_t dataLen, Packing packing,
                                   const std::string& what, unsigned char** out);

    struct MipmapInfo {
        unsigned char* address;
        int len;
    };

    enum class Format {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        RAW_DATA = 9,
        UNKNOWN = 10,
    };

    Image();
    ~Image() override;

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Resolves the path through the file utilities, reads the file, decrypts
    // it when it starts with the image signature, then decodes it.
    bool initWithImageFile(const std::string& path);
    // For loader threads: reads the file at the full path as given and
    // decodes it, without decryption.
    bool initWithImageFileThreadSafe(const std::string& fullpath);
    // Detects the format of the bytes (after unpacking CCZ or gzip) and
    // decodes them.
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);
    // Copies width x height RGBA8888 pixels; false when a size is not
    // positive or dataLen is below width x height x 4.
    bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int bitsPerComponent,
                         bool preMulti = false);

    unsigned char* getData() const { return _data; }
    ssize_t getDataLen() const { return _dataLen; }
    Format getFileType() const { return _fileType; }
    Texture2D::PixelFormat getRenderFormat() const { return _renderFormat; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    // 0 means one plain buffer (getData).
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    const MipmapInfo* getMipmaps() const { return _mipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }

    // From the pixel format's information; the compressed formats that
    // textures here cannot take report their nominal values.
    int getBitPerPixel() const;
    bool hasAlpha() const;
    bool isCompressed() const;

    // Writes RGB888 or RGBA8888 pixels as ".png" (to RGB: alpha dropped) or
    // ".jpg" (quality 90), chosen by the lower-cased extension.
    bool saveToFile(const std::string& filename, bool isToRGB = true);

    // The container or codec the bytes begin with; UNKNOWN when no test
    // matches.
    static Format detectFormat(const unsigned char* data, ssize_t dataLen);

protected:
    bool initWithJpgData(const unsigned char* data, ssize_t dataLen);
    bool initWithPngData(const unsigned char* data, ssize_t dataLen);
    bool initWithTiffData(const unsigned char* data, ssize_t dataLen);
    bool initWithWebpData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, ssize_t dataLen);
    bool initWithETCData(const unsigned char* data, ssize_t dataLen);
    bool initWithS3TCData(const unsigned char* data, ssize_t dataLen);
    bool initWithATITCData(const unsigned char* data, ssize_t dataLen);
    // Takes the record's pixels over on success.
    bool initWithTGAData(TGAImage* tgaData);

    bool saveImageToPNG(const std::string& filePath, bool isToRGB);
    bool saveImageToJPG(const std::string& filePath);

    // PVRTC formats become RGBA8888 and ETC becomes RGB888 where the GPU
    // cannot take them.
    static Texture2D::PixelFormat getDevicePixelFormat(Texture2D::PixelFormat format);
    // c := (c x (a + 1)) >> 8 for every RGBA pixel of the image, or of
    // the given run of pixels.
    void premultiplyAlpha();
    static void premultiplyPixels(unsigned char* rgba, size_t pixels);

    // Levels of a block-compressed payload (DDS, KTX) from _width x
    // _height down, each at most levelCount, halving until both sizes are
    // 0; levelGap bytes follow each level. With a GPU format the levels
    // point into a copy of the payload; with NONE each is decoded into
    // RGBA8888 by the decoder. False when a level runs past the payload.
    using BlockDecoder = void (*)(const unsigned char* blocks, uint32_t* pixels, int width, int height);
    bool initWithBlockLevels(const unsigned char* payload, size_t payloadLength, int levelCount, size_t blockBytes,
                             size_t levelGap, Texture2D::PixelFormat gpuFormat, BlockDecoder decoder);

    // Frees the pixels and levels and forgets them; used before a decoder
    // starts and when one fails half-way.
    void releasePixels();
    // Hands the first software-decoded level over as the image's buffer,
    // freeing the payload copy.
    void adoptFirstUnpackedLevel();

    static std::atomic<bool> s_PNGPremultipliedAlphaEnabled;
    static std::atomic<bool> s_PVRImagesHavePremultipliedAlpha;

    unsigned char* _data = nullptr;
    int _dataLen = 0;
    int _width = 0;
    int _height = 0;
    bool _unpack = false;
    Format _fileType = Format::UNKNOWN;
    Texture2D::PixelFormat _renderFormat = Texture2D::PixelFormat::NONE;
    MipmapInfo _mipmaps[MIPMAP_MAX] = {};
    int _numberOfMipmaps = 0;
    bool _hasPremultipliedAlpha = false;
    std::string _filePath;
};

} // namespace veved2d
