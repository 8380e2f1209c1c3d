// records reaching up to engine's header.
#include <engine/engine.h>
int RecordsPeeksAtFrames() { return engine::FrameCount(); }
