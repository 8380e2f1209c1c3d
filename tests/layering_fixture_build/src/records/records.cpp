#include "records/records.h"
namespace records {
int Best() { return 6697; }
}  // namespace records
