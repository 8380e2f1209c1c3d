#include "records/score_table.h"

namespace records {

namespace {
TableEntry g_table[kTableSize];
}

TableEntry TableEntryAt(int i) { return (i >= 0 && i < kTableSize) ? g_table[i] : TableEntry{}; }
void SetTableEntry(int i, const TableEntry& e) {
    if (i >= 0 && i < kTableSize) g_table[i] = e;
}

}  // namespace records
