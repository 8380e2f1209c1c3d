// records reaching past media into the archive's header.
#include "archive/archive.h"
int RecordsSizesFiles() { return archive::Size(); }
