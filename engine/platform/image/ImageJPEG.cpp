/*
 * Decodes JPEG data in memory into the image's buffer and writes the image's pixels out as a JPEG,
 * both through libjpeg. The library reports a fatal error through a callback that must not return,
 * so ErrorManager carries a jump buffer next to the library's error table, and both methods set
 * their jump target before they create the codec object. After a jump the method frees the codec
 * and its own resources and returns false.
 */
#include "engine/platform/image/Image.h"

#include "engine/platform/files/FileUtils.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace veved2d {

namespace jpegcodec {

struct ErrorManager {
    // Must stay the first member: exitWithError casts the library's pointer to pub back to the
    // whole ErrorManager.
    jpeg_error_mgr pub;
    jmp_buf jump;
    // format_message may fill JMSG_LENGTH_MAX characters, which is 200 in libjpeg.
    char message[200];
};

// Fatal library errors come back to the decoder or encoder.
void exitWithError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings about damaged data are not printed.
void skipMessage(j_common_ptr) {}

void installErrorManager(ErrorManager& manager)
{
    // jpeg_std_error fills the whole table with defaults, so the replacements must come after it.
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = exitWithError;
    manager.pub.output_message = skipMessage;
    manager.message[0] = '\0';
}

} // namespace jpegcodec

bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen)
{
    jpeg_decompress_struct cinfo;
    // Zeroed so that jpeg_destroy_decompress finds no memory manager to release if creating the
    // object fails.
    std::memset(&cinfo, 0, sizeof(cinfo));
    jpegcodec::ErrorManager errors;
    cinfo.err = &errors.pub;
    jpegcodec::installErrorManager(errors);
    if (setjmp(errors.jump)) {
        // Pixels already allocated stay in _data, which belongs to the image.
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(dataLen));
    jpeg_read_header(&cinfo, TRUE);

    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        _renderFormat = Texture2D::PixelFormat::I8;
    } else {
        // Must be set between reading the header and starting; grey pictures keep one byte a
        // pixel.
        cinfo.out_color_space = JCS_RGB;
        _renderFormat = Texture2D::PixelFormat::RGB888;
    }
    jpeg_start_decompress(&cinfo);
    _width = static_cast<int>(cinfo.output_width);
    _height = static_cast<int>(cinfo.output_height);
    // A 640 x 480 RGB picture has rows of 1920 bytes and a total of 921600.
    const size_t rowBytes = static_cast<size_t>(cinfo.output_width) * static_cast<size_t>(cinfo.output_components);
    const unsigned long long total = static_cast<unsigned long long>(rowBytes) * cinfo.output_height;
    if (total == 0 || total > largestUnpackedSize()) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    _dataLen = static_cast<int>(total);
    _data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(total)));
    if (!_data) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // jpeg_read_scanlines advances output_scanline, which moves both the loop and the row address.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = _data + static_cast<size_t>(cinfo.output_scanline) * rowBytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // No finishing pass: damaged data after the last scan line is ignored.
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool Image::saveImageToJPG(const std::string& filePath)
{
    FileUtils* fs = FileUtils::getInstance();
    FILE* volatile fp = std::fopen(fs->getSuitableFOpen(filePath).c_str(), "wb");
    if (!fp)
        return false;
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof(cinfo));
    jpegcodec::ErrorManager errors;
    cinfo.err = &errors.pub;
    jpegcodec::installErrorManager(errors);
    // volatile because it is assigned after setjmp: a plain local would have an indeterminate
    // value after the jump.
    unsigned char* volatile rgbRow = nullptr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::fclose(fp);
        std::free(rgbRow);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, fp);
    cinfo.image_width = static_cast<JDIMENSION>(_width);
    cinfo.image_height = static_cast<JDIMENSION>(_height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space and reset the quality, so they go between those two
    // settings.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    const bool withAlpha = hasAlpha();
    if (withAlpha) {
        // JPEG has no alpha, so one scratch row is reused for RGB copies of the RGBA rows; _data
        // is left unchanged.
        rgbRow = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(_width) * 3));
        if (!rgbRow) {
            jpeg_abort_compress(&cinfo);
            jpeg_destroy_compress(&cinfo);
            std::fclose(fp);
            return false;
        }
    }
    const size_t sourceRow = static_cast<size_t>(_width) * (withAlpha ? 4 : 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        unsigned char* source = _data + static_cast<size_t>(cinfo.next_scanline) * sourceRow;
        JSAMPROW row = source;
        if (withAlpha) {
            for (int x = 0; x < _width; ++x)
                std::memcpy(rgbRow + x * 3, source + x * 4, 3);
            row = rgbRow;
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::free(rgbRow);
    // Buffered bytes may fail to reach the disk as late as the close, so its result decides
    // success.
    return std::fclose(fp) == 0;
}

} // namespace veved2d
