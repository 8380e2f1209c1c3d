/*
 * Turns a sound table entry into a loaded sound.
 */
#include "core/sounds.h"

#include "core/core.h"
#include "media/media.h"

namespace core::sounds {

int Load(const Sound& s) {
    // The mode is shared state: it is set before the load and put back to in-memory afterwards,
    // even when the load fails.
    media::SetSoundMode(s.stream ? media::SoundMode::kStream : media::SoundMode::kMemory);
    const int sound = media::LoadSound(s.path, s.buffers);
    media::SetSoundMode(media::SoundMode::kMemory);
    media::SetSoundVolume(sound, VolumeCurve(s.loudness));
    if (s.under_music > 0) media::SetSoundUnderMusic(sound, s.under_music);
    return sound;
}

}  // namespace core::sounds
