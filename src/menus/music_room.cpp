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

namespace {

struct RoomPictures {
    int back = media::kNone, sheet = media::kNone;
    std::vector<int> strips;  // one a track, in the list's order

    void Load(const std::vector<Track>& tracks) {
        media::SetColorKey(255, 0, 255);
        back = core::LoadSheet(core::sheets::kListenBack);
        sheet = core::LoadSheet(core::sheets::kListen);
        for (const Track& t : tracks)
            strips.push_back(core::Cut(core::sheets::kListenStrip.At(t.strip, 0, core::sheets::kListenStep), sheet));
    }
    void Release() {
        media::DeleteImage(back);
        media::DeleteImage(sheet);
        for (int h : strips) media::DeleteImage(h);
        back = sheet = media::kNone;
        strips.clear();
    }
};

void Background(int back, int tint) {
    media::SetBrightness(tint, tint, tint);
    media::SetBlend(media::kBlendAlpha, 255);
    media::DrawImage(0, 0, back);
    media::SetBrightness(255, 255, 255);
}

// The backdrop comes up from black, or goes down to it, over 15 frames; true
// when the scene must leave.
bool Fade(int back, bool up) {
    for (int i = 0; i < 15; ++i) {
        if (engine::FrameStep()) return true;
        Background(back, up ? 17 * i : 255 - 17 * i);
    }
    return false;
}

// Five strips centred on the selected one, fainter away from it.
void DrawStrips(const RoomPictures& pictures, int selected) {
    const int n = int(pictures.strips.size());
    for (int o = -2; o <= 2; ++o) {
        media::SetBlend(media::kBlendAlpha, 255 - 85 * (o < 0 ? -o : o));
        media::DrawImage(192, float(228 + 30 * o), pictures.strips[size_t(StripRow(selected, o, n))]);
    }
    media::SetBlend(media::kBlendAlpha, 255);
}

// The list, until X; true when the scene must leave at once.
bool Browse(const RoomPictures& pictures, const std::vector<Track>& tracks) {
    const int n = int(tracks.size());
    int selected = 0, settle = 0;
    for (;;) {
        if (engine::FrameStep()) return true;
        media::SetBrightness(0, 0, 0);
        media::DrawBox(0, 0, media::kScreenW, media::kScreenH, 0);
        Background(pictures.back, 255);
        for (auto [button, step] : {std::pair{records::kUp, -1}, std::pair{records::kDown, 1}})
            if (records::Pressed(button)) {
                selected += step;
                settle = 0;
                engine::PlaySelect();
            }
        if (selected < 0) selected = n - 1;
        if (selected >= n) selected = 0;
        if (++settle == kSettleFrames) engine::PlayMusic(tracks[size_t(selected)].path);
        if (records::Pressed(records::kX)) {
            engine::PlayCancel();
            return false;
        }
        DrawStrips(pictures, selected);
    }
}

}  // namespace

void MusicRoom() {
    engine::SceneScope scene("music");
    std::vector<Track> tracks = ReadTrackList();
    RoomPictures pictures;
    pictures.Load(tracks);
    engine::ExitHook hook([&pictures] { pictures.Release(); });
    // With nothing to play: back to the title at once, its music as it is.
    if (!tracks.empty() && !Fade(pictures.back, true)) {
        engine::PlayMusic(tracks[0].path);
        if (!Browse(pictures, tracks)) Fade(pictures.back, false);
    }
    pictures.Release();
}

}  // namespace menus
