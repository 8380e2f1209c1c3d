// Every sound the game plays, with how it is loaded and how loud the game
// plays it: one definition shared by the game, the sound tool
// (tools/soundgen, which levels each file for the volume given here) and the
// sound tests. A sound the game names and this table lacks has no file.
#pragma once

#include <array>
#include <cstddef>

#include "core/effects.h"  // enum Effect

namespace core::sounds {

struct Sound {
    const char* path;
    bool stream;     // decoded a block at a time while it plays; otherwise whole at load
    int buffers;     // playback buffers, used in turn
    float loudness;  // the game plays it at VolumeCurve(loudness)
    // > 0: its plays follow the music, turned down as far as they must be for
    // their stream to stay this many LU under the music's last 3 seconds
    // (media::SetSoundUnderMusic).
    float under_music = 0;
};

// ---- the game's effects, numbered as the game counts them ----
inline constexpr Sound kEffects[kEffectCount] = {
    {"data/res/game/se0.ogg", false, 3, 0.6f},       // a ball enemy is born
    {"data/res/game/se1.ogg", false, 3, 0.7f},       // a beam is born
    {"data/res/game/se2.ogg", false, 3, 0.6f},       // enemies fire
    {"data/res/game/se3.ogg", false, 3, 0.7f},       // the player is hit
    {"data/res/game/se4.ogg", false, 3, 0.6f},       // a wall starts moving
    {"data/res/game/se5.ogg", false, 3, 0.55f, 10},  // the player grazes a shot
    {"data/res/game/se6.ogg", false, 3, 1.0f},       // a banner is born
    {"data/res/game/se7.ogg", false, 3, 0.6f},       // a life is lost: on to the next stage
};

// ---- the menus ----
enum MenuSound { kSelect, kOk, kCancel, kMenuSoundCount };
inline constexpr Sound kMenuSounds[kMenuSoundCount] = {
    {"data/res/system/seselect.ogg", false, 3, 0.5f},
    {"data/res/system/seok.ogg", false, 3, 0.5f},
    {"data/res/system/secancel.ogg", false, 3, 0.5f},
};

// ---- music: tracks go through the music control, which loads and plays them
// as their entries say; the staff roll's tune and the logo's jingle are plain
// sounds ----
inline constexpr Sound kTitleMusic{"data/res/title/title.ogg", true, 3, 1.0f};
inline constexpr Sound kStoryMusic{"data/res/game/bgmnov.ogg", true, 3, 1.0f};
inline constexpr Sound kStageMusic[] = {
    {"data/res/game/bgmstg0.ogg", true, 3, 1.0f},
    {"data/res/game/bgmstg1.ogg", true, 3, 1.0f},
    {"data/res/game/bgmstg2.ogg", true, 3, 1.0f},
};
inline constexpr Sound kRollTune{"data/res/roll/roll.ogg", true, 1, 1.0f};
inline constexpr Sound kJingle{"data/res/circle/circle.ogg", false, 1, 1.0f};

// The sounds above that belong to no list: each new one goes here too.
inline constexpr const Sound* kStandalone[] = {&kTitleMusic, &kStoryMusic, &kRollTune, &kJingle};

// Every sound above, once: the lists and the standalone sounds, gathered
// here so that no one counts them by hand. What the tool makes and the tests
// walk. (Each entry is inline: one object, one address, in every file that
// includes it.)
inline constexpr size_t kSoundTotal =
    std::size(kEffects) + std::size(kMenuSounds) + std::size(kStageMusic) + std::size(kStandalone);
constexpr std::array<const Sound*, kSoundTotal> Gather() {
    std::array<const Sound*, kSoundTotal> all{};
    size_t n = 0;
    for (const Sound& s : kEffects) all[n++] = &s;
    for (const Sound& s : kMenuSounds) all[n++] = &s;
    for (const Sound& s : kStageMusic) all[n++] = &s;
    for (const Sound* s : kStandalone) all[n++] = s;
    return all;
}
inline constexpr std::array<const Sound*, kSoundTotal> kAll = Gather();

// True when two paths are the same text (compared by character: comparing
// the addresses of entries in different arrays is not a constant expression
// for every compiler setting).
constexpr bool SamePath(const char* a, const char* b) {
    for (; *a && *a == *b; ++a, ++b) {}
    return *a == *b;
}

// True when every sound has a path and buffers, and no two share a file.
constexpr bool EachFileOnce() {
    for (size_t i = 0; i < kSoundTotal; ++i) {
        if (!kAll[i]->path || kAll[i]->buffers < 1) return false;
        for (size_t j = 0; j < i; ++j)
            if (SamePath(kAll[i]->path, kAll[j]->path)) return false;
    }
    return true;
}
static_assert(EachFileOnce(), "every sound has a file and buffers, and each file is one sound");

// Loads a sound as its entry says (streamed or whole, its buffers) and sets
// the volume it is played at; -1 when it cannot be loaded.
int Load(const Sound& s);

}  // namespace core::sounds
