/*
 * Keeps one current track and at most one outgoing track in g_music. PlayMusic starts the new
 * track and moves one still playing to the outgoing slot; MusicUpdate, run once per frame step,
 * then lowers the outgoing volume, and the current one during a fade-out, until the sounds are
 * stopped and deleted. The first start hooks StopMusic to the exit.
 */
#include "engine/music.h"

#include <cstring>

#include "core/core.h"
#include "core/sounds.h"
#include "engine/system.h"
#include "media/media.h"

namespace engine {

Music g_music;

int FadeVolume(int n, float loudness) {
    // At loudness 1, n = 33 halves the fraction to 0.5 and gives 9375; n = 66 gives 0.
    return core::VolumeCurve(loudness * (1.0f - float(n) / float(kMusicFadeFrames)));
}

// Drops 125 a frame: n = 16 gives 8000.
int HandoverVolume(int n) { return 10000 - 4000 * n / kHandoverFrames; }

namespace {

void StopOutgoing() {
    if (g_music.outgoing != media::kNone) {
        media::StopSound(g_music.outgoing);
        media::DeleteSound(g_music.outgoing);
    }
    g_music.outgoing = media::kNone;
    g_music.handover = 0;
}

void StopCurrent() {
    g_music.path[0] = '\0';
    if (g_music.handle != media::kNone) {
        media::StopSound(g_music.handle);
        media::DeleteSound(g_music.handle);
        g_music.handle = media::kNone;
    }
    g_music.state = MusicState::kIdle;
    g_music.fade = 0;
}

}  // namespace

void PlayMusic(const core::sounds::Sound& track) {
    const char* path = track.path;
    if (!path || strlen(path) >= sizeof g_music.path) return;
    // A fading track has an empty path, so asking for it again starts it afresh.
    if (strcmp(path, g_music.path) == 0) return;
    static bool hooked = false;
    if (!hooked) AtExit(StopMusic);
    hooked = true;
    if (g_music.state == MusicState::kPlaying && g_music.handle != media::kNone) {
        StopOutgoing();
        g_music.outgoing = g_music.handle;
        g_music.outgoing_base = core::VolumeCurve(g_music.loudness);
        // The sound now belongs to the outgoing slot; left here, StopCurrent would delete it.
        g_music.handle = media::kNone;
    }
    StopCurrent();
    g_music.handle = core::sounds::Load(track);
    media::SetSoundGroup(g_music.handle, media::SoundGroup::kMusic);
    media::PlaySound(g_music.handle, true);
    g_music.state = MusicState::kPlaying;
    g_music.fade = 0;
    g_music.loudness = track.loudness;
    g_music.frames = 0;
    strcpy(g_music.path, path);
}

void PlayMusic(const char* path) {
    for (const core::sounds::Sound* s : core::sounds::kAll)
        if (path && strcmp(s->path, path) == 0) return PlayMusic(*s);
    PlayMusic(core::sounds::Sound{path, true, 3, 1.0f});
}

void StopMusic() {
    StopCurrent();
    StopOutgoing();
}

void FadeOutMusic() {
    if (g_music.state == MusicState::kFading) return;
    g_music.path[0] = '\0';
    g_music.fade = 0;
    if (g_music.handle == media::kNone) {
        g_music.state = MusicState::kIdle;
        return;
    }
    media::SetSoundVolume(g_music.handle, core::VolumeCurve(g_music.loudness));
    g_music.state = MusicState::kFading;
}

void MusicUpdate() {
    g_music.frames++;
    if (g_music.outgoing != media::kNone) {
        // Subtracting the base's shortfall from 10000 starts the descent at the track's own level:
        // base 9000 gives 7000 on frame 16.
        const int n = ++g_music.handover;
        if (n >= kHandoverFrames)
            StopOutgoing();
        else
            media::SetSoundVolume(g_music.outgoing, HandoverVolume(n) - (10000 - g_music.outgoing_base));
    }
    if (g_music.state != MusicState::kFading) return;
    int n = ++g_music.fade;
    media::SetSoundVolume(g_music.handle, FadeVolume(n, g_music.loudness));
    if (n >= kMusicFadeFrames) StopMusic();
}

}  // namespace engine
