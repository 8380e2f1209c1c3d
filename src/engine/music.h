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

// A track that gives way to another while it plays is not cut: it goes
// down under the new one over this many frames (about a second, evenly in
// decibels, to -40 dB), then stops.
constexpr int kHandoverFrames = 32;
// The outgoing track's volume on the n-th frame of its handover (1 ...).
int HandoverVolume(int n);

// Owned here; read by the --state report.
struct Music {
    char path[32] = {};
    int handle = -1;
    MusicState state = MusicState::kIdle;
    int fade = 0;
    float loudness = 1.0f;      // the track's, from its entry
    int outgoing = -1;          // the track handing over to this one, or none
    int outgoing_base = 10000;  // its volume when the handover began
    int handover = 0;           // frames since it began to
    uint32_t frames = 0;        // frame steps since the track began (where a replay's move puts it)
};
extern Music g_music;

// Starts the track unless it is already the current one, loaded and played
// as its entry says (streamed or whole, its buffers, its loudness). A path of
// 32 characters or more does not fit the track path and is refused: nothing
// starts and nothing is cut. A track still playing hands over to the new
// one (kHandoverFrames); one fading out stops at once.
void PlayMusic(const core::sounds::Sound& track);
// The same for a track named by path (the music room's list): the table's
// entry for that file, or a streamed track at full loudness when it has none.
void PlayMusic(const char* path);
// Stops the current track and any outgoing one at once.
void StopMusic();
void FadeOutMusic();
void MusicUpdate();

}  // namespace engine
