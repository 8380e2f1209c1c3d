// records reaching past media into the archive without its header: links
// (media brings the archive in), must still fail the layer checks.
namespace archive {
int Size();
}
int RecordsSizesFiles() { return archive::Size(); }
