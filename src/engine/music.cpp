#include "engine/music.h"

#include <cstring>

#include "core/core.h"
#include "engine/system.h"
#include "media/media.h"

namespace engine {

Music g_music;

int FadeVolume(int n) { return core::VolumeCurve(1.0f - float(n) / float(kMusicFadeFrames)); }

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

void PlayMusic(const char* path) {
    if (!path || strlen(path) >= sizeof g_music.path) return;
    if (strcmp(path, g_music.path) == 0) return;
    static bool hooked = false;
    if (!hooked) AtExit(StopMusic);
    hooked = true;
    if (g_music.state == MusicState::kPlaying && g_music.handle != media::kNone) {
        StopOutgoing();
        g_music.outgoing = g_music.handle;
        g_music.handle = media::kNone;
    }
    StopCurrent();
    media::SetSoundMode(media::SoundMode::kStream);
    g_music.handle = media::LoadSound(path, 3);
    media::SetSoundGroup(g_music.handle, media::SoundGroup::kMusic);
    media::SetSoundMode(media::SoundMode::kMemory);
    media::SetSoundVolume(g_music.handle, 10000);
    media::PlaySound(g_music.handle, true);
    g_music.state = MusicState::kPlaying;
    g_music.fade = 0;
    strcpy(g_music.path, path);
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
    media::SetSoundVolume(g_music.handle, 10000);
    g_music.state = MusicState::kFading;
}

void MusicUpdate() {
    if (g_music.outgoing != media::kNone) {
        const int n = ++g_music.handover;
        if (n >= kHandoverFrames)
            StopOutgoing();
        else
            media::SetSoundVolume(g_music.outgoing, HandoverVolume(n));
    }
    if (g_music.state != MusicState::kFading) return;
    int n = ++g_music.fade;
    media::SetSoundVolume(g_music.handle, FadeVolume(n));
    if (n >= kMusicFadeFrames) StopMusic();
}

}  // namespace engine
