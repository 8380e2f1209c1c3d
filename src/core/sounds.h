// Every sound the game plays, with how it is loaded and how loud the game
// plays it: one definition shared by the game, the sound tool
// (tools/soundgen, which levels each file for the volume given here) and the
// sound tests. A sound the game names and this table lacks has no file.
#pragma once

#include <cstddef>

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
enum Effect { kSeBall, kSeBeam, kSeFire, kSeHit, kSeWall, kSeGraze, kSeBanner, kSeLifeLost, kEffectCount };
inline constexpr Sound kEffects[kEffectCount] = {
    {"data/res/game/se0.ogg", false, 3, 0.6f},   // a ball enemy is born
    {"data/res/game/se1.ogg", false, 3, 0.7f},   // a beam is born
    {"data/res/game/se2.ogg", false, 3, 0.6f},   // enemies fire
    {"data/res/game/se3.ogg", false, 3, 0.7f},   // the player is hit
    {"data/res/game/se4.ogg", false, 3, 0.6f},   // a wall starts moving
    {"data/res/game/se5.ogg", false, 3, 0.55f, 10},  // the player grazes a shot
    {"data/res/game/se6.ogg", false, 3, 1.0f},   // a banner is born
    {"data/res/game/se7.ogg", false, 3, 0.6f},   // a life is lost: on to the next stage
};

// ---- the menus ----
enum MenuSound { kSelect, kOk, kCancel, kMenuSoundCount };
inline constexpr Sound kMenuSounds[kMenuSoundCount] = {
    {"data/res/system/seselect.ogg", false, 3, 0.5f},
    {"data/res/system/seok.ogg", false, 3, 0.5f},
    {"data/res/system/secancel.ogg", false, 3, 0.5f},
};

// ---- music: tracks go through the music control (streamed, 3 buffers, full
// volume); the staff roll's tune and the logo's jingle are plain sounds ----
inline constexpr Sound kTitleMusic{"data/res/title/title.ogg", true, 3, 1.0f};
inline constexpr Sound kStoryMusic{"data/res/game/bgmnov.ogg", true, 3, 1.0f};
inline constexpr Sound kStageMusic[] = {
    {"data/res/game/bgmstg0.ogg", true, 3, 1.0f},
    {"data/res/game/bgmstg1.ogg", true, 3, 1.0f},
    {"data/res/game/bgmstg2.ogg", true, 3, 1.0f},
};
inline constexpr Sound kRollTune{"data/res/roll/roll.ogg", true, 1, 1.0f};
inline constexpr Sound kJingle{"data/res/circle/circle.ogg", false, 1, 1.0f};

// Every sound above, once: what the tool makes and the tests walk. (Each
// entry is inline: one object, one address, in every file that includes it.)
inline constexpr const Sound* kAll[] = {
    &kEffects[0],     &kEffects[1],     &kEffects[2],     &kEffects[3],     &kEffects[4],
    &kEffects[5],     &kEffects[6],     &kEffects[7],     &kMenuSounds[0],  &kMenuSounds[1],
    &kMenuSounds[2],  &kTitleMusic,     &kStoryMusic,     &kStageMusic[0],  &kStageMusic[1],
    &kStageMusic[2],  &kRollTune,       &kJingle,
};

// True when two paths are the same text (compared by character: comparing
// the addresses of entries in different arrays is not a constant expression
// for every compiler setting).
constexpr bool SamePath(const char* a, const char* b) {
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// True when every entry of `list` has a path and buffers, and kAll names it.
template <int N>
constexpr bool Listed(const Sound (&list)[N]) {
    for (const Sound& s : list) {
        if (!s.path || s.buffers < 1) return false;
        bool found = false;
        for (const Sound* a : kAll) found = found || SamePath(a->path, s.path);
        if (!found) return false;
    }
    return true;
}
static_assert(Listed(kEffects) && Listed(kMenuSounds) && Listed(kStageMusic),
              "every sound has a file and buffers, and kAll lists it");
// The effects, the menus' sounds, the stage music and four more.
constexpr size_t kSoundTotal = size_t(kEffectCount) + kMenuSoundCount + sizeof kStageMusic / sizeof(Sound) + 4;
static_assert(sizeof kAll / sizeof kAll[0] == kSoundTotal, "kAll lists each sound once");

// Loads a sound as its entry says (streamed or whole, its buffers) and sets
// the volume it is played at; -1 when it cannot be loaded.
int Load(const Sound& s);

}  // namespace core::sounds
