// Music control: one background track at a time, asked for by path, with a
// fade-out of kMusicFadeFrames driven by the frame step.
#pragma once

#include <string>

namespace engine {

// The fade-out's length: the track stops on its last frame.
constexpr int kMusicFadeFrames = 66;
// The fade-out's volume on its n-th frame (1 ... kMusicFadeFrames).
int FadeVolume(int n);

enum class MusicState { kIdle, kPlaying, kFading };

// Owned here; read by the --state report.
struct Music {
    char path[32] = {};
    int handle = -1;
    MusicState state = MusicState::kIdle;
    int fade = 0;
};
extern Music g_music;

// Starts the track unless it is already the current one. A path of 32
// characters or more does not fit the track path and is refused: nothing
// starts and nothing is cut.
void PlayMusic(const char* path);
void StopMusic();
void FadeOutMusic();
void MusicUpdate();

}  // namespace engine
