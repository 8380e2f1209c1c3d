#include "archive/archive.h"
namespace archive {
int Size() { return 6696; }
}  // namespace archive
