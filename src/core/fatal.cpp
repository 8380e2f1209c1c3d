#include <cstdio>
#include <cstdlib>

#include "core/core.h"

namespace core {

namespace {

FatalHandler g_fatal_handler = nullptr;

}  // namespace

void SetFatalHandler(FatalHandler handler) { g_fatal_handler = handler; }

void Fatal(const std::string& file, const std::string& cause) {
    fprintf(stderr, "lun-tavo: %s: %s\n", file.c_str(), cause.c_str());
    if (g_fatal_handler) g_fatal_handler();
    exit(1);
}

}  // namespace core
