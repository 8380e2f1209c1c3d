#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/core.h"
#include "media/media.h"

namespace core {

namespace {

FatalHandler g_fatal_handler = nullptr;

}  // namespace

void SetFatalHandler(FatalHandler handler) { g_fatal_handler = handler; }

std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f || c == '\\') {
            char esc[5];
            snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
        } else {
            out += char(c);
        }
    }
    return out;
}

bool IsResourcePath(const char* path) {
    const std::string p = path ? path : "";
    for (unsigned char c : p)
        if (c < 0x20 || c == 0x7f) return false;
    // Judged as the archive layer resolves it, both separators and "..": a
    // path inside data/res whose normalising drops nothing (no ".", "..",
    // empty part or leading separator) opens the same file from the archive
    // and from a plain tree.
    const std::string normalised = media::NormaliseResourcePath(p);
    const std::string root = "\\DATA\\RES\\";
    return normalised.size() == p.size() + 1 && normalised.size() > root.size() &&
           normalised.compare(0, root.size(), root) == 0;
}

void Fatal(const std::string& file, const std::string& cause) {
    fprintf(stderr, "lun-tavo: %s: %s\n", Printable(file).c_str(), Printable(cause).c_str());
    if (g_fatal_handler) g_fatal_handler();
    exit(1);
}

}  // namespace core
