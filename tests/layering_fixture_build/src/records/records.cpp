/*
 * Adds one to media's figure, 6696 giving 6697, for engine above.
 */
#include "records/records.h"
#include "media/media.h"
namespace records {
int Best() { return media::FileSize() + 1; }
}  // namespace records
