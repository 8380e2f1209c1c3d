// The picture table (core/sheets.h) and its loader. Apart from core/core.h so
// that only the files that draw pieces of the table compile it: a change to
// the table rebuilds those and nothing else.
#pragma once

#include "core/sheets.h"

namespace core {

// Loads a sheet (with whatever colour key is set) and cuts a piece of it; the
// platform's invalid handle when either fails.
int LoadSheet(const sheets::Sheet& sheet);
int Cut(const sheets::Piece& piece, int sheet);

}  // namespace core
