// The music room: the track list from "data/res/listen/listen.txt" (a count,
// then one path per track), shown as five title strips centred on the
// selected one; the selected track starts once the cursor has rested.
#include <cstring>
#include <vector>

#include "core/core.h"
#include "core/pictures.h"
#include "engine/engine.h"
#include "media/media.h"
#include "menus/menus.h"
#include "records/records.h"

namespace menus {

namespace {

constexpr int kSettleFrames = 15;

}  // namespace

std::vector<Track> ReadTrackList() {
    std::vector<Track> tracks;
    int file = media::FileOpen("data/res/listen/listen.txt");
    if (!file) return tracks;
    char tok[64];
    core::ReadToken(file, tok, sizeof tok);
    int32_t n = core::ParseInt(tok);
    for (int32_t i = 0; i < n && !media::FileEof(file); ++i) {
        Track t;
        core::ReadToken(file, t.path, sizeof t.path);
        t.strip = i;
        // The track path holds 31 characters: a longer path is skipped, and
        // so is one that leaves the game's data.
        if (t.path[0] && strlen(t.path) < 32 && core::IsResourcePath(t.path)) tracks.push_back(t);
    }
    media::FileClose(file);
    return tracks;
}

int StripRow(int selected, int offset, int count) { return ((selected + offset) % count + count) % count; }

void MusicRoom() {
    engine::SceneScope scene("music");
    std::vector<Track> tracks = ReadTrackList();
    const int n = int(tracks.size());
    media::SetColorKey(255, 0, 255);
    int back = core::LoadSheet(core::sheets::kListenBack);
    int sheet = core::LoadSheet(core::sheets::kListen);
    std::vector<int> strips;
    for (const Track& t : tracks) strips.push_back(core::Cut(core::sheets::kListenStrip.At(t.strip, 0, 30), sheet));
    auto release = [&] {
        media::DeleteImage(back);
        media::DeleteImage(sheet);
        for (int h : strips) media::DeleteImage(h);
        back = sheet = media::kNone;
        strips.clear();
    };
    engine::ExitHook hook(release);
    auto background = [&](int tint) {
        media::SetBrightness(tint, tint, tint);
        media::SetBlend(media::kBlendAlpha, 255);
        media::DrawImage(0, 0, back);
        media::SetBrightness(255, 255, 255);
    };
    auto run = [&] {
        if (n == 0) return;  // nothing to play: back to the title at once, its music as it is
        for (int i = 0; i < 15; ++i) {
            if (engine::FrameStep()) return;
            background(17 * i);
        }
        engine::PlayMusic(tracks[0].path);
        int selected = 0, settle = 0;
        for (;;) {
            if (engine::FrameStep()) return;
            media::SetBrightness(0, 0, 0);
            media::DrawBox(0, 0, media::kScreenW, media::kScreenH, 0);
            background(255);
            if (records::Pressed(records::kUp)) {
                selected--;
                settle = 0;
                engine::PlaySelect();
            }
            if (records::Pressed(records::kDown)) {
                selected++;
                settle = 0;
                engine::PlaySelect();
            }
            if (selected < 0) selected = n - 1;
            if (selected >= n) selected = 0;
            if (++settle == kSettleFrames) engine::PlayMusic(tracks[size_t(selected)].path);
            if (records::Pressed(records::kX)) {
                engine::PlayCancel();
                break;
            }
            for (int o = -2; o <= 2; ++o) {
                media::SetBlend(media::kBlendAlpha, 255 - 85 * (o < 0 ? -o : o));
                media::DrawImage(192, float(228 + 30 * o), strips[size_t(StripRow(selected, o, n))]);
            }
            media::SetBlend(media::kBlendAlpha, 255);
        }
        for (int j = 0; j < 15; ++j) {
            if (engine::FrameStep()) return;
            background(255 - 17 * j);
        }
    };
    run();
    release();
}

}  // namespace menus
