/*
 * Masks a value with a newly drawn key on each write.
 */
#include "game/masked.h"

#include "media/media.h"

namespace game {

void Masked::Set(int32_t v) {
    key_ = media::RandomNext();
    stored_ = uint32_t(v) ^ key_;
}

}  // namespace game
