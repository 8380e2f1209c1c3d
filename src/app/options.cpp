#include "app/options.h"

#include <cstdlib>

namespace app {

namespace {

bool ParseInt(const char* s, int64_t* out) {
    char* end;
    long long v = strtoll(s, &end, 10);
    if (!*s || *end) return false;
    *out = v;
    return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string* v) {
            if (i + 1 >= argc) {
                *error = a + " needs a value";
                return false;
            }
            *v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o->headless = true;
        else if (a == "--window") o->windowed = true;
        else if (a == "--timedemo") o->timedemo = true;
        else if (a == "--nodraw") o->nodraw = true;
        else if (a == "--data") { if (!value(&o->data_dir)) return false; }
        else if (a == "--input") { if (!value(&o->input_script)) return false; }
        else if (a == "--state") { if (!value(&o->state_path)) return false; }
        else if (a == "--replay") { if (!value(&o->replay)) return false; }
        else if (a == "--autoplay") { if (!value(&o->autoplay)) return false; }
        else if (a == "--stage") {
            int64_t n;
            if (!value(&v) || !ParseInt(v.c_str(), &n) || n < 0 || n > 2) {
                *error = "--stage needs 0, 1 or 2";
                return false;
            }
            o->start_stage = int32_t(n);
            o->single_stage = true;
        }
        else if (a == "--frames" || a == "--clock") {
            int64_t n;
            if (!value(&v) || !ParseInt(v.c_str(), &n) || n < 0) {
                *error = a + " needs a non-negative number";
                return false;
            }
            (a == "--frames" ? o->frames : o->clock) = n;
        } else if (a == "--shot") {
            if (!value(&v)) return false;
            size_t colon = v.find(':');
            int64_t n;
            if (colon == std::string::npos || !ParseInt(v.substr(0, colon).c_str(), &n) || n < 0 ||
                colon + 1 == v.size()) {
                *error = "--shot needs N:PATH";
                return false;
            }
            o->shots.emplace_back(uint32_t(n), v.substr(colon + 1));
        } else {
            *error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

}  // namespace app
