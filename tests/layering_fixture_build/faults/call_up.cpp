// records reaching up to engine without its header: compiles, must not link.
namespace engine {
int FrameCount();
}
int RecordsPeeksAtFrames() { return engine::FrameCount(); }
