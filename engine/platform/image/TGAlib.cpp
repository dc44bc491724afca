/*
 * Reads TGA images into a TGAImage that owns its pixels, and can reduce them to greyscale.
 * loadTGAFile fetches the bytes and hands them to loadTGAFromBuffer, which checks the header,
 * allocates, and then copies or unpacks the pixels. Both ways turn blue-first pixels of 24 or 32
 * bits into red-first ones, which convertTGAToGreyscale relies on. A failure shows as a null
 * pointer or as an error status in the image, so callers have to test both and release the image
 * with freeTGAImage.
 */
#include "engine/platform/image/TGAlib.h"

#include "engine/base/Data.h"
#include "engine/base/Log.h"
#include "engine/platform/files/FileUtils.h"

#include <cstdlib>
#include <cstring>

namespace veved2d {

namespace {

constexpr ssize_t kTGAHeaderSize = 18;
constexpr int kTGADescriptorTopDown = 0x20;

// Little-endian and signed: a stored 40000 comes back as -25536.
inline int16_t readTGA16(const unsigned char* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

// Where the pixels start: after the header, the image ID field and the
// colour map (present when the colour map type is 1).
size_t tgaPixelOffset(const unsigned char* header)
{
    size_t offset = static_cast<size_t>(kTGAHeaderSize) + header[0];
    if (header[1] == 1) {
        // The cast undoes the sign for maps of more than 32767 entries. Entry sizes round up to
        // whole bytes, so 15 bits take 2.
        const size_t entries = static_cast<uint16_t>(readTGA16(header + 5));
        offset += entries * ((header[7] + 7u) / 8u);
    }
    return offset;
}

bool loadTGAPlain(const unsigned char* data, size_t available, TGAImage* image, size_t bytesPerPixel)
{
    const size_t total = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * bytesPerPixel;
    if (available < total)
        return false;
    std::memcpy(image->imageData, data, total);
    if (bytesPerPixel >= 3) {
        for (size_t i = 0; i < total; i += bytesPerPixel) {
            unsigned char tmp = image->imageData[i];
            image->imageData[i] = image->imageData[i + 2];
            image->imageData[i + 2] = tmp;
        }
    }
    return true;
}

// False when the packets end before every pixel is written. A packet that
// runs past the last pixel is cut there.
bool loadTGARunLength(const unsigned char* data, size_t end, TGAImage* image, size_t bytesPerPixel)
{
    const size_t totalPixels = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    size_t pos = 0;
    size_t written = 0;
    unsigned char pixel[4] = {};
    unsigned char* out = image->imageData;
    while (written < totalPixels) {
        if (pos >= end)
            return false;
        const unsigned int header = data[pos++];
        const bool run = (header & 0x80u) != 0;
        // The low seven bits hold the count less one: 0x82 repeats one pixel 3 times, 0x02
        // precedes 3 separate pixels.
        size_t count = (run ? header - 128 : header) + 1;
        if (count > totalPixels - written)
            count = totalPixels - written;
        for (size_t i = 0; i < count; ++i) {
            if (!run || i == 0) {
                if (end - pos < bytesPerPixel)
                    return false;
                std::memcpy(pixel, data + pos, bytesPerPixel);
                pos += bytesPerPixel;
                // Swapped once per stored pixel; the repeats of a run copy the swapped bytes.
                if (bytesPerPixel > 2) {
                    unsigned char tmp = pixel[0];
                    pixel[0] = pixel[2];
                    pixel[2] = tmp;
                }
            }
            std::memcpy(out, pixel, bytesPerPixel);
            out += bytesPerPixel;
            ++written;
        }
    }
    return true;
}

// Whether the pixel data can hold the pixels at all: a plain image stores
// every pixel, a run-length packet at most 128.
bool tgaDataCanHold(const TGAImage* image, size_t available, size_t bytesPerPixel)
{
    const size_t pixels = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    if (image->type != 10)
        return available >= pixels * bytesPerPixel;
    // The least a packed image can take: 300 pixels of 3 bytes need 3 packets of 4 bytes, so 12.
    // Passing this does not prove that the packets are complete; loadTGARunLength checks that as
    // it goes.
    return available >= (pixels + 127) / 128 * (1 + bytesPerPixel);
}

// Reverses the row order; false when the temporary row cannot be allocated.
bool flipTGARows(TGAImage* image, size_t bytesPerPixel)
{
    const size_t rowSize = static_cast<size_t>(image->width) * bytesPerPixel;
    // malloc(0) may return null, which would look like a failure.
    auto* row = static_cast<unsigned char*>(std::malloc(rowSize > 0 ? rowSize : 1));
    if (!row)
        return false;
    // The middle row of an odd height stays put: 5 rows swap 0 with 4 and 1 with 3.
    for (int y = 0; y < image->height / 2; ++y) {
        unsigned char* top = image->imageData + static_cast<size_t>(y) * rowSize;
        unsigned char* bottom = image->imageData + static_cast<size_t>(image->height - 1 - y) * rowSize;
        std::memcpy(row, top, rowSize);
        std::memcpy(top, bottom, rowSize);
        std::memcpy(bottom, row, rowSize);
    }
    std::free(row);
    return true;
}

} // namespace

// Returns null only when buffer is null or the TGAImage itself cannot be allocated. Every other
// failure returns an image whose status names the error; its pixels may then be absent or
// incomplete.
TGAImage* loadTGAFromBuffer(const unsigned char* buffer, ssize_t length)
{
    if (!buffer)
        return nullptr;
    auto* image = static_cast<TGAImage*>(std::calloc(1, sizeof(TGAImage)));
    if (!image)
        return nullptr;
    if (length < kTGAHeaderSize) {
        log("TGA: %zd bytes hold no 18-byte header", length);
        image->status = TGA_ERROR_MEMORY;
        return image;
    }
    image->type = buffer[2];
    image->width = readTGA16(buffer + 12);
    image->height = readTGA16(buffer + 14);
    image->pixelDepth = buffer[16];
    image->flipped = (buffer[17] & kTGADescriptorTopDown) ? 1 : 0;

    if (image->type == 1) {
        log("TGA: colour-mapped images are not supported");
        image->status = TGA_ERROR_INDEXED_COLOR;
        return image;
    }
    if (image->type != 2 && image->type != 3 && image->type != 10) {
        log("TGA: image type %d is not supported", image->type);
        image->status = TGA_ERROR_UNSUPPORTED_TYPE;
        return image;
    }
    // Must come before the size arithmetic below, where a negative size would turn into a huge
    // size_t.
    if (image->width <= 0 || image->height <= 0) {
        log("TGA: the size %d x %d holds no pixels", image->width, image->height);
        image->status = TGA_ERROR_MEMORY;
        return image;
    }
    // Keeps bytesPerPixel between 1 and 4, which the 4-byte pixel buffer of loadTGARunLength
    // depends on.
    if (image->pixelDepth != 8 && image->pixelDepth != 16 && image->pixelDepth != 24 && image->pixelDepth != 32) {
        log("TGA: a pixel depth of %d bits is not supported", image->pixelDepth);
        image->status = TGA_ERROR_MEMORY;
        return image;
    }
    const size_t bytesPerPixel = image->pixelDepth / 8;
    const size_t offset = tgaPixelOffset(buffer);
    // The offset is built from header fields and may lie past the end, where a plain subtraction
    // would wrap.
    const size_t available = static_cast<size_t>(length) > offset ? static_cast<size_t>(length) - offset : 0;
    // Runs before the allocation, so a short file that claims a large size costs no pixel memory.
    if (!tgaDataCanHold(image, available, bytesPerPixel)) {
        log("TGA: %zd bytes are too few for %d x %d pixels", length, image->width, image->height);
        image->status = TGA_ERROR_READING_FILE;
        return image;
    }
    const size_t total = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * bytesPerPixel;
    image->imageData = static_cast<unsigned char*>(std::calloc(total, 1));
    if (!image->imageData) {
        log("TGA: no memory for %zu bytes of pixels", total);
        image->status = TGA_ERROR_MEMORY;
        return image;
    }
    const unsigned char* pixels = buffer + offset;
    const bool loaded = image->type == 10 ? loadTGARunLength(pixels, available, image, bytesPerPixel)
                                          : loadTGAPlain(pixels, available, image, bytesPerPixel);
    if (!loaded) {
        log("TGA: the pixel data ends before the last of %d x %d pixels", image->width, image->height);
        image->status = TGA_ERROR_READING_FILE;
        return image;
    }
    image->status = TGA_OK;
    // Top-down images are reversed, so a successful load has its rows bottom to top. If the
    // reversal fails, the pixels stay in stored order and flipped stays 1.
    if (image->flipped) {
        if (flipTGARows(image, bytesPerPixel)) {
            image->flipped = 0;
        } else {
            log("TGA: no memory to reverse the rows");
            image->status = TGA_ERROR_MEMORY;
        }
    }
    return image;
}

TGAImage* loadTGAFile(const std::string& fileName)
{
    FileUtils* fs = FileUtils::getInstance();
    if (!fs)
        return nullptr;
    const Data data = fs->getDataFromFile(fileName);
    if (data.isNull())
        return nullptr;
    // The pixels are copied out, so the image stays valid after data is destroyed.
    return loadTGAFromBuffer(data.getBytes(), data.getSize());
}

// Leaves the image untouched unless it holds colour of 24 or 32 bits, and also when memory runs
// out. Alpha is dropped. The new type and depth make a second call return at once.
void convertTGAToGreyscale(TGAImage* image)
{
    if (!image || !image->imageData || (image->type != 2 && image->type != 10) || image->pixelDepth < 24)
        return;
    const size_t bytesPerPixel = image->pixelDepth / 8;
    const size_t pixels = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    auto* grey = static_cast<unsigned char*>(std::malloc(pixels > 0 ? pixels : 1));
    if (!grey)
        return;
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned char* px = image->imageData + i * bytesPerPixel;
        // Integer weights (per mille) keep the result exact for the truncation.
        grey[i] = static_cast<unsigned char>((300u * px[0] + 590u * px[1] + 110u * px[2]) / 1000u);
    }
    std::free(image->imageData);
    image->imageData = grey;
    image->type = 3;
    image->pixelDepth = 8;
}

// Also takes images that failed before their pixels were allocated, since free ignores null.
void freeTGAImage(TGAImage* image)
{
    if (!image)
        return;
    std::free(image->imageData);
    std::free(image);
}

} // namespace veved2d
