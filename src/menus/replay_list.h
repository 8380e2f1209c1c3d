// The replays screen's second page: every replay the player has, a row each
// (records/replay_library.h), with the figures of each replay measured one
// a frame by an unseen run and kept in the index.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "records/records.h"

namespace menus {

// A row's cells: kind, date, score, stage, cleared, length, and "!" for a
// replay made with other game data; or its kind, its name and what it is
// (in the date's cell).
enum RowCell { kKindCell, kDateCell, kScoreCell, kStageCell, kClearedCell, kLengthCell, kMarkCell, kCellCount };
using RowCells = std::array<std::string, kCellCount>;
RowCells Cells(const records::ListedReplay& r);
// The cells in one line, two spaces apart.
std::string RowText(const records::ListedReplay& r);

class ReplayList {
public:
    enum Result { kStay, kBack, kLeave };
    void Open();
    void Close();
    // One frame of the page: keys, a measure, and what the page wants.
    Result Update();
    void Draw() const;
    const std::vector<records::ListedReplay>& rows() const { return rows_; }

private:
    void MeasureOne();
    void Watch(const records::ListedReplay& r);
    std::vector<records::ListedReplay> rows_;
    engine::GlyphText text_;
    int index_ = 0;
    bool asking_ = false;  // the delete question stands
    bool told_ = false;    // "cannot be deleted" on the hint line
    int delete_key_ = 0;
};

}  // namespace menus
