/*
 * Fills one shared set of picture and sound handles for a game, plays effects from it and empties
 * it again. Each sheet is loaded before the pieces cut from it, since a cut takes the sheet's
 * handle. PlaySe reads the same set, so loading has to come before the first audible effect.
 */
#include "core/core.h"
#include "core/pictures.h"
#include "core/sounds.h"
#include "stage/stage.h"

#include "media/media.h"

namespace stage {

GameAssets g_assets;

// Overwrites the handles without deleting old ones, so a second load needs ReleaseGameAssets in
// between.
void LoadGameAssets() {
    GameAssets& a = g_assets;
    media::SetColorKey(255, 0, 255);
    using namespace core::sheets;
    using core::Cut;
    a.player_sheet = core::LoadSheet(kPlayerSheet);
    for (int k = 0; k < 3; ++k) {
        a.player[k] = Cut(kPlayer.At(k, kPlayer.w, 0), a.player_sheet);
        a.life[k] = Cut(kLife.At(k, 0, kLife.h), a.player_sheet);
    }
    a.ring = Cut(kRing, a.player_sheet);
    a.satellite = Cut(kSatellite, a.player_sheet);
    a.enemy = core::LoadSheet(kEnemy);
    a.ball = Cut(kBall, a.enemy);
    a.pellet = Cut(kPellet, a.enemy);
    a.pellet_heart = Cut(kPelletHeart, a.enemy);
    a.spark = Cut(kSpark, a.enemy);
    a.shard = Cut(kShard, a.enemy);
    a.hbeam = Cut(kHBeam, a.enemy);
    a.vbeam = Cut(kVBeam, a.enemy);
    for (int k = 0; k < 4; ++k) a.boss[k] = Cut(kBoss.At(k, kBoss.w, 0), a.enemy);
    a.lineh = core::LoadSheet(kLineH);
    a.linev = core::LoadSheet(kLineV);
    a.banners = core::LoadSheet(kBanners);
    for (int k = 0; k < 4; ++k) a.banner[k] = Cut(kBannerRow.At(k, 0, kBannerRow.h), a.banners);
    a.score = core::LoadSheet(kScoreGlyphs);
    for (int k = 0; k < 11; ++k) a.glyph[k] = Cut(kGlyph.At(k, kGlyph.w, 0), a.score);
    // The effect's number indexes both lists, which lets PlaySe look up its sound directly.
    for (int s = 0; s < kEffectCount; ++s) a.se[s] = core::sounds::Load(core::sounds::kEffects[s]);
}

void ReleaseGameAssets() {
    GameAssets& a = g_assets;
    // The background and captions are freed here too, though LoadGameAssets leaves them at -1.
    int* images[] = {&a.player_sheet, &a.ring,    &a.satellite, &a.enemy,      &a.ball,         &a.pellet,
                     &a.pellet_heart, &a.spark,   &a.shard,     &a.hbeam,      &a.vbeam,        &a.lineh,
                     &a.linev,        &a.banners, &a.score,     &a.background, &a.caption_sheet};
    for (int* h : images) media::DeleteImage(*h);
    for (int h : a.player) media::DeleteImage(h);
    for (int h : a.life) media::DeleteImage(h);
    for (int h : a.boss) media::DeleteImage(h);
    for (int h : a.banner) media::DeleteImage(h);
    for (int h : a.glyph) media::DeleteImage(h);
    for (int h : a.caption) media::DeleteImage(h);
    for (int s : a.se) media::DeleteSound(s);
    // Puts every handle back to -1 and drops queued shot draws, which hold handles just deleted.
    a = GameAssets{};
}

void PlaySe(GameState& g, Effect s) {
    // Counted before the quiet test, so a silent game keeps the same counts as an audible one.
    g.se_count[s]++;
    if (!g.quiet) media::PlaySound(g_assets.se[s], false);
}

}  // namespace stage
