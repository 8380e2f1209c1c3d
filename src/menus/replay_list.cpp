/*
 * Lists every replay file with its figures, and lets the player watch or delete one. Open fills
 * rows_, then Update handles a frame's keys and Draw shows the result; Close stores the figures
 * index. Update also measures unmeasured replays, at most one a call, so the list appears at once
 * and its figures fill in over the following frames. Update and Draw share rows_, index_ and the
 * asking_ and told_ flags, which decide what the keys do and which hint is shown. Playing goes
 * through PlayLoaded, which also serves a replay named by its path.
 */
#include "menus/replay_list.h"

#include <algorithm>
#include <cstdio>

#include "core/core.h"
#include "game/game.h"
#include "media/media.h"
#include "menus/menus.h"

namespace menus {

using namespace records;

namespace {

constexpr int kRowsShown = 12;
// Where each cell of a row is set (the score and the length: where they end).
constexpr float kColumn[kCellCount] = {40, 140, 374, 392, 468, 598, 608};
// Twelve rows of 24 pixels from 120 end at 408, just above the hint line at 420; more rows or a
// larger step would run into it.
constexpr float kRowTop = 120, kRowStep = 24, kTextLeft = 40;  // below the moon

// Plays the replay loaded now under the viewer, as the replay screen does.
void PlayLoaded(const std::string& path) {
    // Expects a replay already loaded, and ends that playback itself. The flag is set before the
    // play starts; record states other than kOtherData leave it false.
    engine::ViewerNextOtherData(ReadReplayRecord(path) == RecordState::kOtherData);
    engine::LoadPlaybackBanner(false);
    game::PlayReplay(game::PracticeReplayParams(path), true);
    engine::ReleasePlaybackBanner();
    EndPlayback();
    engine::FadeOutMusic();
}

// Part seconds are dropped and minutes are not split into hours: 75.9 seconds gives "1:15", 3700
// seconds gives "61:40".
std::string Length(int64_t frames) {
    const int64_t s = frames * engine::kFramePeriodMs / 1000;
    char text[32];
    snprintf(text, sizeof text, "%lld:%02lld", (long long)(s / 60), (long long)(s % 60));
    return text;
}

}  // namespace

// Fills as much as is known. A file that is no playable replay gets its quoted name and state in
// the date cell; a replay not measured yet gets "..." for its score; the rest get all their
// figures. Cells left empty are skipped by RowText.
RowCells Cells(const ListedReplay& r) {
    RowCells c;
    c[kKindCell] = KindWords(r.kind);
    if (r.state != ListState::kReplay) {
        c[kDateCell] = Quoted(r.name, 24) + ": " + StateWords(r.state);
        return c;
    }
    c[kDateCell] = r.when.empty() ? "----------------" : r.when;
    c[kMarkCell] = r.other_data ? "!" : "";
    if (!r.measured) {
        c[kScoreCell] = "...";
        return c;
    }
    const ReplayFigures& f = r.figures;
    c[kScoreCell] = std::to_string(f.score);
    // Stages are counted from 0 in the figures and from 1 on screen.
    c[kStageCell] = "stage " + std::to_string(f.stage + 1);
    c[kClearedCell] = f.cleared ? "cleared" : "";
    c[kLengthCell] = Length(f.frames);
    return c;
}

std::string RowText(const ListedReplay& r) {
    std::string text;
    for (const std::string& cell : Cells(r))
        if (!cell.empty()) text += (text.empty() ? "" : "  ") + cell;
    return text;
}

void ReplayList::Open() {
    rows_ = ListReplays();
    // The cursor keeps its place from the last visit as far as the new list allows: index 19
    // becomes 4 in a list of 5, and 0 in an empty one.
    index_ = std::min(index_, std::max(int(rows_.size()) - 1, 0));
    asking_ = told_ = false;
    text_.Load();
    delete_key_ = media::RawKeyFromName("Delete");
}

void ReplayList::Close() {
    // Keeps the figures found so far even when the player leaves before every row has been
    // measured.
    SaveReplayIndex();
    text_.Release();
}

// Takes the first replay without figures, loads it, has the game measure it and ends the playback
// again. It returns after that one row, so a single call never works through the whole list.
void ReplayList::MeasureOne() {
    for (ListedReplay& r : rows_) {
        if (r.state != ListState::kReplay || r.measured) continue;
        r.measured = true;  // once, whatever comes of it
        if (!LoadListedReplay(r)) {
            // The new state makes later calls pass this row over, shows it as damaged in Cells,
            // and stops Z from playing it.
            r.state = ListState::kDamaged;
            return;
        }
        const std::string summary = game::MeasureLoadedReplay(game::PracticeReplayParams(r.path));
        EndPlayback();
        engine::SetScene(engine::Scene());  // the report says this screen again, nothing playing
        // Figures are stored under the file's size and digest, not its path. A summary that does
        // not parse is not stored.
        if (ParseSummary(summary, &r.figures)) IndexFigures(r.size, r.digest, r.figures);
        return;
    }
    SaveReplayIndex();  // all measured: written once, when anything changed
}

void ReplayList::Watch(const ListedReplay& r) {
    if (!LoadListedReplay(r)) return;
    PlayLoaded(r.path);
}

// While the delete question is open, nothing else is handled, measuring included, so the row asked
// about stays the one at index_. X and Left are read before the check for an empty list, so the
// player can leave one.
ReplayList::Result ReplayList::Update() {
    const int count = int(rows_.size());
    if (asking_) {
        if (Pressed(kZ)) {
            engine::PlayOk();
            // The row goes only if the file was deleted. The cursor then stays on the same index,
            // or moves up when the last row went: from 4 to 3 in a list that had five.
            if (DeleteListedReplay(rows_[size_t(index_)])) rows_.erase(rows_.begin() + index_);
            index_ = std::min(index_, std::max(int(rows_.size()) - 1, 0));
            asking_ = false;
        } else if (Pressed(kX)) {
            engine::PlayCancel();
            asking_ = false;
        }
        return kStay;
    }
    MeasureOne();
    if (Pressed(kX)) {
        engine::PlayCancel();
        return kLeave;
    }
    if (Pressed(kLeft)) {
        engine::PlaySelect();
        return kBack;
    }
    if (count > 0 && (Pressed(kUp) || Pressed(kDown))) {
        engine::PlaySelect();
        index_ = (index_ + (Pressed(kUp) ? count - 1 : 1)) % count;
        told_ = false;
    }
    // Below this line index_ points at a real row.
    if (count == 0) return kStay;
    const ListedReplay& r = rows_[size_t(index_)];
    // The zero test keeps "no key pressed" from matching a delete_key_ that is itself 0.
    const int key = media::TakeRawKeyPress();
    // Delete, or on a pad alone its west button.
    if ((key != 0 && key == delete_key_) || PadPressed(kPadMore)) {
        // The table's replays keep the table's rules; nothing else that is
        // no file of the player's is touched.
        const bool may = r.kind != ListKind::kBest && r.state != ListState::kFolder && r.state != ListState::kLink &&
                         r.state != ListState::kNotRegular && r.state != ListState::kMissing;
        // This only opens the question; the file is deleted by a later call, when Z is pressed.
        if (may) {
            engine::PlaySelect();
            asking_ = true;
        } else {
            engine::PlayCancel();
            told_ = true;
        }
    }
    if (Pressed(kZ) && r.state == ListState::kReplay) {
        engine::PlayOk();
        Watch(r);
    }
    return kStay;
}

void ReplayList::Draw() const {
    const int count = int(rows_.size());
    // Keeps the chosen row near the middle without scrolling past either end: with 30 replays,
    // index 20 gives top 14, index 28 gives 18 instead of 22, and a list of 12 or fewer stays at
    // 0.
    int top = std::clamp(index_ - kRowsShown / 2, 0, std::max(count - kRowsShown, 0));
    media::SetBrightness(255, 255, 255);
    media::SetBlend(media::kBlendAlpha, 255);
    text_.Draw(kTextLeft, 40, "EVERY REPLAY  (" + std::to_string(count) + ")");
    if (count == 0) text_.Draw(kTextLeft, kRowTop, "No replays yet: play a game, or put replay files in replays/.");
    for (int k = 0; k < kRowsShown && top + k < count; ++k) {
        const int i = top + k;
        const float y = kRowTop + kRowStep * float(k);
        if (i == index_) {
            media::SetBlend(media::kBlendAlpha, 110);
            media::DrawBox(int(kTextLeft) - 8, int(y) - 1, 612, int(y + kRowStep) - 1, media::Rgb(80, 100, 170));
            media::SetBlend(media::kBlendAlpha, 255);
        }
        const int b = rows_[size_t(i)].state == ListState::kReplay ? 255 : 170;
        media::SetBrightness(b, b, b);
        // Each cell at its column; the score and the length end at theirs.
        const RowCells cells = Cells(rows_[size_t(i)]);
        for (int c = 0; c < kCellCount; ++c) {
            const bool right = c == kScoreCell || c == kLengthCell;
            // For the right-aligned cells the column is where the text ends, so the text's width
            // is taken off to find where it starts.
            const float x = kColumn[c] - (right ? float(engine::GlyphText::Width(cells[size_t(c)])) : 0.0f);
            text_.Draw(x, y, cells[size_t(c)]);
        }
        media::SetBrightness(255, 255, 255);
    }
    // The open question comes before the refusal, and the refusal before the usual keys; told_
    // lasts until the cursor moves or the list is opened again.
    const char* hint = asking_ ? "Delete this replay for good?    Z: delete    X: keep it"
                       : told_ ? "Only recent, practice and your own replay files can be deleted."
                       : media::PadConnected()
                           ? "Pad: Z button: watch    West: delete    Left: best nights    X button: back"
                           : "Z: watch    Delete: delete    Left: best nights    X: back";
    text_.Draw(kTextLeft, 420, hint);
    if (count > 0 && rows_[size_t(index_)].other_data)
        text_.Draw(kTextLeft, 444, "!  made with other game data: it may show another game");
}

void WatchReplayFile(const std::string& path) {
    std::string cause;
    if (!TryLoadReplayFile(path, true, &cause)) core::Fatal(path, cause);
    PlayLoaded(path);
}

}  // namespace menus
