/*
 * Passes the archive's 6696 up unchanged, so records needs only media.
 */
#include "media/media.h"
#include "archive/archive.h"
namespace media {
int FileSize() { return archive::Size(); }
}  // namespace media
