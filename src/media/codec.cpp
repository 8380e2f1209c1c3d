/*
 * Turns PNG or JPEG bytes into 8-bit RGBA rows and RGBA rows into PNG, in memory or in a file.
 * Decoding picks a library by the leading bytes, reads the header, checks the claimed size, and
 * only then allocates and reads pixels. PNG work goes through libpng's simplified interface, which
 * reports failure by return value; libjpeg reports it through a callback, which jumps back into
 * the decoder.
 */
#include "media/codec.h"

#include <png.h>
#include <cstdio>
#include <csetjmp>
#include <jpeglib.h>

namespace media {

namespace {

// No picture of the game comes near this; a file that claims more is refused
// before its pixels are allocated.
constexpr uint64_t kMaxPixels = uint64_t(1) << 24;
constexpr uint32_t kMaxSide = 16384;

// Both limits apply: 16384 x 1024 is exactly 2^24 and passes, 16384 x 1025 does not. The product
// is taken in 64 bits so that it cannot wrap.
bool SizeAllowed(uint32_t w, uint32_t h) { return w <= kMaxSide && h <= kMaxSide && uint64_t(w) * h <= kMaxPixels; }

bool DecodePng(const std::string& bytes, Pixels* out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return false;
    if (!SizeAllowed(img.width, img.height)) {
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    // From here on a failure leaves the new size in out, so its content counts only when the
    // result is true.
    out->w = int(img.width);
    out->h = int(img.height);
    out->rgba.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, out->rgba.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    return true;
}

// mgr must stay the first member: JpegFail receives a pointer to it and casts that back to reach
// jump.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// libjpeg requires that error_exit never returns, and its default ends the process.
void JpegFail(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void JpegQuiet(j_common_ptr, int) {}

bool DecodeJpeg(const std::string& bytes, Pixels* out) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegQuiet;
    // Declared ahead of setjmp, so that a jump back does not skip its destructor.
    std::vector<uint8_t> row;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    if (!SizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out->w = int(cinfo.output_width);
    out->h = int(cinfo.output_height);
    // Filling with 255 makes every pixel opaque; the loop below writes only the three colours.
    out->rgba.assign(size_t(out->w) * size_t(out->h) * 4, 255);
    row.resize(size_t(out->w) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        size_t y = cinfo.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        uint8_t* dst = out->rgba.data() + y * size_t(out->w) * 4;
        for (int x = 0; x < out->w; ++x) {
            dst[4 * x] = row[3 * size_t(x)];
            dst[4 * x + 1] = row[3 * size_t(x) + 1];
            dst[4 * x + 2] = row[3 * size_t(x) + 2];
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

bool DecodeImage(const std::string& bytes, Pixels* out) {
    if (bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0)
        return DecodePng(bytes, out);
    // The casts matter where char is signed: there the byte 0xFF reads as -1 and would not equal
    // 0xFF.
    if (bytes.size() >= 3 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xD8) return DecodeJpeg(bytes, out);
    return false;
}

bool EncodePng(const Pixels& px, std::string* out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(px.w);
    img.height = png_uint_32(px.h);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer this call only measures, setting size for the second call that writes.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, px.rgba.data(), 0, nullptr)) return false;
    out->resize(size);
    return png_image_write_to_memory(&img, out->data(), &size, 0, px.rgba.data(), 0, nullptr) != 0;
}

bool WritePng(const std::string& path, const Pixels& px) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(px.w);
    img.height = png_uint_32(px.h);
    img.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&img, path.c_str(), 0, px.rgba.data(), 0, nullptr) != 0;
}

}  // namespace media
