#include "engine/music.h"

#include <cstring>

#include "core/core.h"
#include "core/sounds.h"
#include "engine/system.h"
#include "media/media.h"

namespace engine {

Music g_music;

int FadeVolume(int n, float loudness) {
    return core::VolumeCurve(loudness * (1.0f - float(n) / float(kMusicFadeFrames)));
}

void PlayMusic(const core::sounds::Sound& track) {
    const char* path = track.path;
    if (!path || strlen(path) >= sizeof g_music.path) return;
    if (strcmp(path, g_music.path) == 0) return;
    static bool hooked = false;
    if (!hooked) AtExit(StopMusic);
    hooked = true;
    StopMusic();
    g_music.handle = core::sounds::Load(track);
    media::SetSoundGroup(g_music.handle, media::SoundGroup::kMusic);
    media::PlaySound(g_music.handle, true);
    g_music.state = MusicState::kPlaying;
    g_music.fade = 0;
    g_music.loudness = track.loudness;
    strcpy(g_music.path, path);
}

void PlayMusic(const char* path) {
    for (const core::sounds::Sound* s : core::sounds::kAll)
        if (path && strcmp(s->path, path) == 0) return PlayMusic(*s);
    PlayMusic(core::sounds::Sound{path, true, 3, 1.0f});
}

void StopMusic() {
    g_music.path[0] = '\0';
    if (g_music.handle != media::kNone) {
        media::StopSound(g_music.handle);
        media::DeleteSound(g_music.handle);
        g_music.handle = media::kNone;
    }
    g_music.state = MusicState::kIdle;
    g_music.fade = 0;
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
    if (g_music.state != MusicState::kFading) return;
    int n = ++g_music.fade;
    media::SetSoundVolume(g_music.handle, FadeVolume(n, g_music.loudness));
    if (n >= kMusicFadeFrames) StopMusic();
}

}  // namespace engine
