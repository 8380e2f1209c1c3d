/*
 * Passes picture table entries to the media layer: a sheet by path, a piece by its rectangle.
 */
#include "core/pictures.h"
#include "media/media.h"

namespace core {

int LoadSheet(const sheets::Sheet& sheet) { return media::LoadImage(sheet.path); }

int Cut(const sheets::Piece& piece, int sheet) { return media::SubImage(piece.x, piece.y, piece.w, piece.h, sheet); }

}  // namespace core
