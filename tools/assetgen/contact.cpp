// The contact sheet: every picture of the staged tree, scaled into a grid of
// cells with its name under it, for review.
#include <dirent.h>

#include <algorithm>
#include <cstdio>

#include <jpeglib.h>
#include <functional>
#include <vector>

#include "canvas.h"
#include "pictures.h"

namespace assetgen {

namespace {

// Returns a surface the caller must destroy, or nullptr if the file cannot be opened.
cairo_surface_t* LoadJpeg(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    jpeg_decompress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, f);
    jpeg_read_header(&c, TRUE);
    // Set before decompression starts, so each pixel arrives as the three bytes that row is sized
    // for.
    c.out_color_space = JCS_RGB;
    jpeg_start_decompress(&c);
    int w = int(c.output_width), h = int(c.output_height);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    std::vector<unsigned char> row(size_t(w) * 3);
    while (c.output_scanline < c.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        int y = int(c.output_scanline);
        JSAMPROW r[1] = {row.data()};
        jpeg_read_scanlines(&c, r, 1);
        auto* px = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x)
            px[x] =
                (uint32_t(row[3 * size_t(x)]) << 16) | (uint32_t(row[3 * size_t(x) + 1]) << 8) | row[3 * size_t(x) + 2];
    }
    // Tells Cairo that the pixels were changed without going through it.
    cairo_surface_mark_dirty(s);
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    fclose(f);
    return s;
}

// Collects paths relative to root, sorted within each directory so the sheet's order is stable. A
// name without a picture extension is tried as a directory; for an ordinary file opendir fails and
// the call returns with nothing added.
void Walk(const std::string& root, const std::string& rel, std::vector<std::string>* out) {
    DIR* d = opendir((root + "/" + rel).c_str());
    if (!d) return;
    std::vector<std::string> names;
    // Skipping dot names also drops "." and "..", which would otherwise recurse without end.
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    for (auto& n : names) {
        std::string r = rel.empty() ? n : rel + "/" + n;
        if (n.size() > 4 && (n.substr(n.size() - 4) == ".png" || n.substr(n.size() - 4) == ".jpg"))
            out->push_back(r);
        else
            Walk(root, r, out);
    }
}

}  // namespace

bool ContactSheet(const std::string& root, const std::string& out) {
    std::vector<std::string> files;
    Walk(root, "", &files);
    const int cols = 6, cw = 220, ch = 190;
    // Rounds up: 13 files give 18 / 6 = 3 rows. With no files, the sheet below still gets one
    // empty row.
    int rows = int(files.size() + cols - 1) / cols;
    Canvas sheet(cols * cw, std::max(1, rows) * ch);
    sheet.Fill(Hex(0x404040));
    for (size_t i = 0; i < files.size(); ++i) {
        std::string path = root + "/" + files[i];
        // Walk lets through only names longer than four characters, so the subtraction cannot
        // wrap.
        bool jpeg = files[i].substr(files[i].size() - 4) == ".jpg";
        cairo_surface_t* s = jpeg ? LoadJpeg(path) : cairo_image_surface_create_from_png(path.c_str());
        double x = double(i % cols) * cw, y = double(i / cols) * ch;
        // LoadJpeg signals failure with nullptr, while Cairo's PNG loader returns a surface in an
        // error state, so both are checked. A picture that fails still gets its name in the grid.
        if (s && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
            // Shrinks to fit 200 by 150 but never enlarges: 600x300 scales by 1/3 to 200x100, and
            // 50x50 stays as it is.
            double scale = std::min({200.0 / w, 150.0 / h, 1.0});
            cairo_t* cr = sheet.cr();
            cairo_save(cr);
            // A checkerboard shows transparency.
            for (int cy = 0; cy < 150; cy += 10)
                for (int cx = 0; cx < 200; cx += 10) {
                    double g = ((cx + cy) / 10) % 2 ? 0.55 : 0.45;
                    cairo_set_source_rgb(cr, g, g, g);
                    cairo_rectangle(cr, x + 10 + cx, y + 10 + cy, 10, 10);
                    cairo_fill(cr);
                }
            // Translating before scaling keeps the 10 pixel margin at full size whatever the
            // scale.
            cairo_translate(cr, x + 10, y + 10);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, s, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            char size[32];
            snprintf(size, sizeof size, "%dx%d", w, h);
            // Drawn after the restore, so the label is neither moved nor scaled with the picture.
            sheet.Text(size, x + 10, y + 182, 11, Hex(0xC0C0C0));
        }
        if (s) cairo_surface_destroy(s);
        sheet.Text(files[i], x + 10, y + 170, 12, {1, 1, 1});
    }
    return sheet.WritePng(out);
}

}  // namespace assetgen
