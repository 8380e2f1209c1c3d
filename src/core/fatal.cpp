#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/core.h"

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
    const std::string root = "data/res/";
    if (p.compare(0, root.size(), root) != 0 || p.size() == root.size()) return false;
    size_t start = root.size();
    for (;;) {
        size_t end = p.find('/', start);
        const std::string part = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    for (unsigned char c : p)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

void Fatal(const std::string& file, const std::string& cause) {
    fprintf(stderr, "lun-tavo: %s: %s\n", Printable(file).c_str(), Printable(cause).c_str());
    if (g_fatal_handler) g_fatal_handler();
    exit(1);
}

}  // namespace core
