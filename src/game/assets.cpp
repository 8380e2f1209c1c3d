/*
 * Fills g_assets with picture and sound handles, frees them again, and plays the effects. Most
 * sprites are cut by pixel rectangle from a larger sheet, so a sheet has to be loaded before its
 * cuts. One set is held at a time: a second load without a release would overwrite handles still
 * held.
 */
#include "game/assets.h"

#include "app/music.h"
#include "media/media.h"

namespace game {

GameAssets g_assets;
bool g_quiet = false;

namespace {

// Indexed by Sound, as are kSoundLoudness and se, so the order must match the enum. An enumerator
// added without entries here would get a null path and loudness 0.
constexpr const char* kSoundPaths[kSoundCount] = {
    "data/res/game/se0.ogg", "data/res/game/se1.ogg", "data/res/game/se2.ogg", "data/res/game/se3.ogg",
    "data/res/game/se4.ogg", "data/res/game/se5.ogg", "data/res/game/se6.ogg", "data/res/game/se7.ogg",
};
// Loudness of each effect on the volume curve.
constexpr float kSoundLoudness[kSoundCount] = {0.6f, 0.7f, 0.6f, 0.7f, 0.6f, 0.55f, 1.0f, 0.6f};

}  // namespace

void LoadGameAssets() {
    GameAssets& a = g_assets;
    media::SetColorKey(255, 0, 255);
    a.foone = media::LoadImage("data/res/game/foone.png");
    for (int k = 0; k < 3; ++k) {
        // The player cells lie side by side, so k = 2 starts at x = 192; the life cells are
        // stacked, so k = 2 starts at y = 128.
        a.player[k] = media::SubImage(96 * k, 0, 96, 96, a.foone);
        a.life[k] = media::SubImage(350, 64 * k, 64, 64, a.foone);
    }
    a.ring = media::SubImage(0, 100, 124, 124, a.foone);
    a.satellite = media::SubImage(200, 100, 32, 32, a.foone);
    a.enemy = media::LoadImage("data/res/game/enemy.png");
    a.ball = media::SubImage(1, 1, 153, 154, a.enemy);
    a.pellet = media::SubImage(256, 1, 42, 42, a.enemy);
    a.hbeam = media::SubImage(0, 155, 160, 160, a.enemy);
    a.vbeam = media::SubImage(160, 155, 160, 160, a.enemy);
    for (int k = 0; k < 4; ++k) a.boss[k] = media::SubImage(96 * k, 350, 96, 96, a.enemy);
    a.lineh = media::LoadImage("data/res/game/lineh.png");
    a.linev = media::LoadImage("data/res/game/linev.png");
    a.tips = media::LoadImage("data/res/game/tips.png");
    for (int k = 0; k < 4; ++k) a.banner[k] = media::SubImage(0, 35 * k, 272, 35, a.tips);
    a.score = media::LoadImage("data/res/game/score.png");
    for (int k = 0; k < 11; ++k) a.glyph[k] = media::SubImage(31 * k, 0, 31, 31, a.score);
    for (int s = 0; s < kSoundCount; ++s) {
        media::SetSoundMode(media::SoundMode::kMemory);
        a.se[s] = media::LoadSound(kSoundPaths[s], 3);
        media::SetSoundVolume(a.se[s], app::VolumeCurve(kSoundLoudness[s]));
    }
}

void ReleaseGameAssets() {
    GameAssets& a = g_assets;
    // A new handle field must join this list or the loops below, or the reset at the end loses it.
    // LoadGameAssets leaves background, catch_sheet and catch_pic at -1, but whatever they hold by
    // now is released here too.
    int* images[] = {&a.foone, &a.ring, &a.satellite, &a.enemy, &a.ball, &a.pellet, &a.hbeam, &a.vbeam,
                     &a.lineh, &a.linev, &a.tips, &a.score, &a.background, &a.catch_sheet};
    for (int* h : images) media::DeleteImage(*h);
    for (int h : a.player) media::DeleteImage(h);
    for (int h : a.life) media::DeleteImage(h);
    for (int h : a.boss) media::DeleteImage(h);
    for (int h : a.banner) media::DeleteImage(h);
    for (int h : a.glyph) media::DeleteImage(h);
    for (int h : a.catch_pic) media::DeleteImage(h);
    for (int s : a.se) media::DeleteSound(s);
    a = GameAssets{};
}

int g_se_count[kSoundCount];

void PlaySe(Sound s) {
    // Counted before the quiet check, so a silent copy of the game tallies its effects as an
    // audible one does.
    g_se_count[s]++;
    if (!g_quiet) media::PlaySound(g_assets.se[s], false);
}

}  // namespace game
