#pragma once

// Reader of TGA images: true colour and grey, plain or run-length encoded.

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace veved2d {

enum {
    TGA_OK = 0,
    TGA_ERROR_READING_FILE = 2,  // the pixel data could not be read
    TGA_ERROR_INDEXED_COLOR = 3, // colour-mapped images are not supported
    TGA_ERROR_MEMORY = 4,        // header unreadable or unusable, or out of memory
    TGA_ERROR_UNSUPPORTED_TYPE = 5,
};

struct TGAImage {
    int32_t status;
    uint8_t type;       // TGA image type: 2 true colour, 3 grey, 10 run-length true colour
    uint8_t pixelDepth; // bits per pixel
    int16_t width;
    int16_t height;
    unsigned char* imageData; // owned by the record until taken over
    int32_t flipped;
};

// Reads a TGA held in memory. Null only for null bytes; otherwise a new
// record whose status tells the outcome (a failure is also logged). On
// success the pixels are stored R, G, B(, A) for depths of 24 bits and more,
// top row as stored unless the image descriptor's bit 0x20 asked for the
// rows to be reversed. Width and height must be positive, the depth 8, 16,
// 24 or 32 bits, and the data must reach the last pixel.
TGAImage* loadTGAFromBuffer(const unsigned char* buffer, ssize_t length);

// The file's bytes through the file utilities, then loadTGAFromBuffer; null
// for a missing or empty file.
TGAImage* loadTGAFile(const std::string& fileName);

// Converts a loaded true-colour image to 8-bit grey (0.30 R + 0.59 G +
// 0.11 B, truncated); type becomes 3 and depth 8. Other images are left.
void convertTGAToGreyscale(TGAImage* image);

// Frees the pixels and the record; null is ignored.
void freeTGAImage(TGAImage* image);

} // namespace veved2d
