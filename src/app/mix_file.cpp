// --mix FILE: the game's sound, block by block as the virtual clock pulls the
// mixer, written to a WAV file, so that tools and tests measure what a
// player hears.
//
// The file (little-endian, fields in file order):
//   "RIFF" u32 size of what follows, "WAVE"
//   "fmt " u32 18, u16 3 (IEEE float), u16 2 channels, u32 44100 frames per
//          second, u32 352800 bytes per second, u16 8 bytes per frame,
//          u16 32 bits per sample, u16 0 (no extension)
//   "fact" u32 4, u32 frames
//   "data" u32 bytes, then each frame's left and right sample as f32
// The sizes are written last, as the program ends; a run ended by a fatal
// condition leaves them at their largest, as streams that never end do.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "core/core.h"
#include "engine/engine.h"
#include "media/media.h"

namespace app {

namespace {

struct MixFile {
    FILE* file = nullptr;
    uint64_t frames = 0;
};

void Put(std::string* out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(char((v >> (8 * i)) & 0xff));
}

std::string Header(uint64_t frames) {
    const uint64_t data = frames * 8;
    auto size = [](uint64_t n) { return n > 0xffffffffu ? 0xffffffffu : uint32_t(n); };
    std::string h = "RIFF";
    Put(&h, size(4 + 26 + 12 + 8 + data), 4);
    h += "WAVEfmt ";
    Put(&h, 18, 4);
    Put(&h, 3, 2);
    Put(&h, 2, 2);
    Put(&h, media::kMixRate, 4);
    Put(&h, media::kMixRate * 8, 4);
    Put(&h, 8, 2);
    Put(&h, 32, 2);
    Put(&h, 0, 2);
    h += "fact";
    Put(&h, 4, 4);
    Put(&h, size(frames), 4);
    h += "data";
    Put(&h, size(data), 4);
    return h;
}

void Write(MixFile* m, const float* lr, int frames) {
    std::string bytes;
    bytes.reserve(size_t(frames) * 8);
    for (int i = 0; i < 2 * frames; ++i) {
        uint32_t v;
        memcpy(&v, &lr[i], 4);
        Put(&bytes, v, 4);
    }
    if (fwrite(bytes.data(), 1, bytes.size(), m->file) != bytes.size()) core::Fatal("--mix", "cannot be written");
    m->frames += uint64_t(frames);
}

// True when `head` (a file's first bytes) is a header this file writes, its
// two sizes aside: an earlier --mix run's output, which may be written over.
bool IsOurHeader(const std::string& head) {
    const std::string ours = Header(0);
    auto same = [&](size_t from, size_t to) { return head.compare(from, to - from, ours, from, to - from) == 0; };
    return head.size() == ours.size() && same(0, 4) && same(8, 46) && same(50, 54);
}

// The file --mix writes: a new one, or an earlier --mix output written over.
// Anything else at the path is the player's (a replay named by a slip of tab
// completion, say) and stays as it is; a link is never followed.
FILE* OpenMixFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0 && errno == ELOOP) core::Fatal(path, "is a link; --mix writes only to a file itself");
    if (fd < 0) core::Fatal(path, std::string("cannot be written (") + strerror(errno) + ")");
    struct stat st;
    std::string head(Header(0).size(), '\0');
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) core::Fatal(path, "not a regular file; --mix writes only to one");
    if (st.st_size > 0 && (pread(fd, head.data(), head.size(), 0) != ssize_t(head.size()) || !IsOurHeader(head)))
        core::Fatal(path, "exists and is not a sound file --mix wrote; left as it is");
    FILE* file = ftruncate(fd, 0) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!file) core::Fatal(path, std::string("cannot be written (") + strerror(errno) + ")");
    return file;
}

}  // namespace

void StartMixFile(const std::string& path, const std::vector<std::string>& only) {
    if (path.empty()) return;
    static MixFile mix;
    mix.file = OpenMixFile(path);
    const std::string header = Header(UINT64_MAX / 16);
    fwrite(header.data(), 1, header.size(), mix.file);
    media::SetHeardPaths(only);
    media::SetMixSink([](const float* lr, int frames) { Write(&mix, lr, frames); });
    engine::AtExit([] {
        media::SetMixSink(nullptr);
        const std::string header = Header(mix.frames);
        if (fseek(mix.file, 0, SEEK_SET) != 0 || fwrite(header.data(), 1, header.size(), mix.file) != header.size())
            fprintf(stderr, "lun-tavo: --mix: the file's sizes could not be written\n");
        fclose(mix.file);
        mix.file = nullptr;
    });
}

}  // namespace app
