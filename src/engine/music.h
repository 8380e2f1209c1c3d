// Music control: one background track at a time, asked for by its entry in
// the sound table (or by path), with a fade-out of kMusicFadeFrames driven by
// the frame step.
#pragma once

#include <string>

namespace core::sounds {
struct Sound;
}

namespace engine {

// The fade-out's length: the track stops on its last frame.
constexpr int kMusicFadeFrames = 66;
// The fade-out's volume on its n-th frame (1 ... kMusicFadeFrames), for a
// track played at VolumeCurve(loudness).
int FadeVolume(int n, float loudness = 1.0f);

enum class MusicState { kIdle, kPlaying, kFading };

// Owned here; read by the --state report.
struct Music {
    char path[32] = {};
    int handle = -1;
    MusicState state = MusicState::kIdle;
    int fade = 0;
    float loudness = 1.0f;  // the track's, from its entry
};
extern Music g_music;

// Starts the track unless it is already the current one, loaded and played
// as its entry says (streamed or whole, its buffers, its loudness). A path of
// 32 characters or more does not fit the track path and is refused: nothing
// starts and nothing is cut.
void PlayMusic(const core::sounds::Sound& track);
// The same for a track named by path (the music room's list): the table's
// entry for that file, or a streamed track at full loudness when it has none.
void PlayMusic(const char* path);
void StopMusic();
void FadeOutMusic();
void MusicUpdate();

}  // namespace engine
