/*
 * Draws a new key before masking, since Get undoes the XOR with the key stored here.
 */
#include "core/core.h"

#include "media/media.h"

namespace core {

void Masked::Set(int32_t v) {
    key_ = media::RandomNext();
    stored_ = uint32_t(v) ^ key_;
}

}  // namespace core
