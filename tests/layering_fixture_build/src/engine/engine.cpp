/*
 * Tops the chain of calls, adding one to the 6697 from below.
 */
#include "engine/engine.h"
#include "records/records.h"
namespace engine {
int FrameCount() { return records::Best() + 1; }
}  // namespace engine
