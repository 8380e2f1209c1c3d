#include "media/vorbis_decoder.h"

#include <algorithm>
#include <cstring>

namespace media {

namespace {

size_t MemRead(void* dst, size_t size, size_t count, void* src) {
    auto* r = static_cast<MemReader*>(src);
    size_t want = size * count, left = r->bytes->size() - r->pos;
    size_t n = std::min(want, left);
    memcpy(dst, r->bytes->data() + r->pos, n);
    r->pos += n;
    return size ? n / size : 0;
}

int MemSeek(void* src, ogg_int64_t offset, int whence) {
    auto* r = static_cast<MemReader*>(src);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(r->pos) : int64_t(r->bytes->size());
    int64_t p = base + offset;
    if (p < 0 || p > int64_t(r->bytes->size())) return -1;
    r->pos = size_t(p);
    return 0;
}

long MemTell(void* src) { return long(static_cast<MemReader*>(src)->pos); }

const ov_callbacks kMemCallbacks = {MemRead, MemSeek, nullptr, MemTell};

}  // namespace

bool Decoder::Open(const std::string* bytes) {
    reader.bytes = bytes;
    reader.pos = 0;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, kMemCallbacks) != 0) return false;
    open = true;
    // Opening a chained stream leaves the decoder at the start of its
    // second link: go back to the first.
    if (ov_streams(&vf) > 1 && ov_raw_seek(&vf, 0) != 0) return false;
    vorbis_info* info = ov_info(&vf, 0);
    channels = info->channels;
    rate = info->rate;
    return channels > 0 && rate > 0;
}

int64_t Decoder::TotalFrames() {
    ogg_int64_t n = ov_pcm_total(&vf, -1);
    return n > 0 ? int64_t(n) : 0;
}

int Decoder::Read(float* out, int frames) {
    float** pcm;
    int section;
    long n = ov_read_float(&vf, &pcm, frames, &section);
    if (n <= 0) return 0;
    // A chained stream may change its channel count from one link to the
    // next: the block just read has its own link's count.
    const vorbis_info* link = ov_info(&vf, section);
    if (!link || link->channels < 1) return 0;
    const int right = link->channels > 1 ? 1 : 0;
    for (long i = 0; i < n; ++i) {
        out[2 * i] = pcm[0][i];
        out[2 * i + 1] = pcm[right][i];
    }
    return int(n);
}

bool Decoder::Seek(int64_t frame) { return open && ov_pcm_seek(&vf, ogg_int64_t(frame)) == 0; }

Decoder::~Decoder() {
    if (open) ov_clear(&vf);
}

}  // namespace media
