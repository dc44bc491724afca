// Image detection and decoding: every container (PNG, JPEG, TIFF, WebP,
// TGA, PVR v2/v3, PKM, DDS, KTX, each optionally inside CCZ or gzip) and the
// software block decoders. The first byte picks the GPU the configuration
// reports (none: every compressed payload goes through a software decoder),
// whether the TGA reader is called on its own and whether the GPU's largest
// texture is small enough (64 a side) for a gzip stream to unpack past it.

#include "FuzzSupport.h"

#include "engine/base/settings/Configuration.h"
#include "engine/platform/image/Image.h"
#include "engine/platform/image/TGAlib.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

class FuzzConfiguration : public veved2d::Configuration {
public:
    // As the GPU query would fill it in.
    static void applyExtensions(const char* extensions, int maxTextureSide)
    {
        auto apply = &FuzzConfiguration::applyGPUInfo;
        (veved2d::Configuration::getInstance()->*apply)("fuzz", "fuzz", "fuzz", extensions, maxTextureSide, 16);
    }
};

const char* const kGPUs[] = {
    "",
    "GL_IMG_texture_compression_pvrtc GL_IMG_texture_format_BGRA8888 GL_EXT_texture_compression_s3tc "
    "GL_AMD_compressed_ATC_texture GL_ARB_texture_non_power_of_two",
};

void checkImage(const veved2d::Image& image)
{
    // Printed with a broken invariant: what the reader said yes to.
    fuzzsupport::setFailureNote("decoded as format " + std::to_string(static_cast<int>(image.getFileType()))
                                + ", pixel format " + std::to_string(static_cast<int>(image.getRenderFormat()))
                                + ", " + std::to_string(image.getWidth()) + " x " + std::to_string(image.getHeight())
                                + ", " + std::to_string(image.getDataLen()) + " bytes, "
                                + std::to_string(image.getNumberOfMipmaps()) + " levels");
    FUZZ_CHECK(image.getWidth() > 0 && image.getHeight() > 0);
    const int levels = image.getNumberOfMipmaps();
    FUZZ_CHECK(levels >= 0 && levels <= veved2d::Image::MIPMAP_MAX);
    if (levels > 1) {
        for (int i = 0; i < levels; ++i) {
            const veved2d::Image::MipmapInfo& level = image.getMipmaps()[i];
            FUZZ_CHECK(level.len >= 0);
            fuzzsupport::touch(level.address, static_cast<size_t>(level.len));
        }
        return;
    }
    FUZZ_CHECK(image.getData() != nullptr && image.getDataLen() > 0);
    fuzzsupport::touch(image.getData(), static_cast<size_t>(image.getDataLen()));
    if (!image.isCompressed()) {
        const unsigned __int128 needed = static_cast<unsigned __int128>(image.getWidth()) * image.getHeight()
            * static_cast<unsigned>(image.getBitPerPixel()) / 8;
        FUZZ_CHECK(static_cast<unsigned __int128>(image.getDataLen()) >= needed);
    }
}

void checkTGA(const uint8_t* data, size_t size)
{
    veved2d::TGAImage* tga = veved2d::loadTGAFromBuffer(data, static_cast<ssize_t>(size));
    if (!tga)
        return;
    if (tga->status == veved2d::TGA_OK) {
        FUZZ_CHECK(tga->width > 0 && tga->height > 0 && tga->imageData);
        const size_t bytes = static_cast<size_t>(tga->width) * tga->height * (tga->pixelDepth / 8);
        fuzzsupport::touch(tga->imageData, bytes);
        veved2d::convertTGAToGreyscale(tga);
        if (tga->pixelDepth == 8)
            fuzzsupport::touch(tga->imageData, static_cast<size_t>(tga->width) * tga->height);
    }
    veved2d::freeTGAImage(tga);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t mode = 0;
    if (!fuzzsupport::takeSelector(data, size, mode))
        return 0;
    veved2d::Configuration::destroyInstance();
    FuzzConfiguration::applyExtensions(kGPUs[mode & 1], (mode & 16) ? 64 : 4096);
    veved2d::Image::setPVRImagesHavePremultipliedAlpha((mode & 2) != 0);
    veved2d::Image::setPNGPremultipliedAlphaEnabled((mode & 4) == 0);
    if (mode & 8) {
        checkTGA(data, size);
        return 0;
    }
    veved2d::Image::detectFormat(data, static_cast<ssize_t>(size));
    veved2d::Image* image = new veved2d::Image();
    if (image->initWithImageData(data, static_cast<ssize_t>(size)))
        checkImage(*image);
    image->release();
    return 0;
}
