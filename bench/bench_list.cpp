// How long the replays screen's list takes to open on a crowded save folder:
// 500 replays in replays/, each with its own bytes (so each its own index
// entry), beside hostile entries (empty, a folder, a FIFO, a link out of the
// folder, a 1 GB sparse file). Prints the time to read the list with no
// index, the time once the index holds every figure, and what one replay's
// figures cost to measure (an unseen run of the whole game).
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/core.h"
#include "engine/engine.h"
#include "fixtures.h"
#include "game/game.h"
#include "headless_build.h"
#include "media/media.h"
#include "records/records.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

constexpr int kReplays = 500;

// The recorded full game sealed again with another stamp: the same game in
// other bytes.
std::string Variant(const std::string& file, int k) {
    const int32_t events = records::ReplayEventsFromSize(int64_t(file.size()));
    std::vector<uint8_t> bytes(file.begin(), file.end());
    std::string cause;
    if (!records::UnsealInPlace(bytes.data(), bytes.size(), 4 + 8 * size_t(events), &cause)) return file;
    core::Put32(bytes.data(), uint32_t(k));
    const std::vector<uint8_t> sealed = records::SealPayload(bytes.data(), 4 + 8 * size_t(events), uint32_t(k));
    return std::string(sealed.begin(), sealed.end());
}

}  // namespace

int main() {
    if (!fixtures::StartHeadlessOnBuild("bench_list", false)) {
        fprintf(stderr, "bench_list: cannot start on the build's data\n");
        return 1;
    }
    records::g_replay_records.course_digest = game::CourseDigest;
    const std::string game = fixtures::ReadFile(std::string(LT_SOURCE_DIR) + "/tests/data/full-game.qv");
    const std::string dir = records::ImportFolder();
    records::MakeFolders(dir + "/a folder");
    for (int k = 0; k < kReplays; ++k)
        fixtures::WriteFile(dir + "/game " + std::to_string(k) + ".qv", Variant(game, k));
    fixtures::WriteFile(dir + "/empty.qv", "");
    mkfifo((dir + "/fifo.qv").c_str(), 0644);
    if (symlink("/etc/passwd", (dir + "/link.qv").c_str()) != 0) perror("link");
    fixtures::WriteFile(dir + "/huge.qv", "");
    if (truncate((dir + "/huge.qv").c_str(), int64_t(1) << 30) != 0) perror("huge");

    Clock::time_point t = Clock::now();
    std::vector<records::ListedReplay> rows = records::ListReplays();
    const double cold = MsSince(t);

    // The figures, as the screen measures them a row a frame: the first few
    // timed, the same game's figures kept for the rest.
    constexpr int kTimed = 10;
    int timed = 0;
    double measured = 0;
    records::ReplayFigures figures;
    for (records::ListedReplay& r : rows) {
        if (r.state != records::ListState::kReplay) continue;
        if (timed < kTimed) {
            t = Clock::now();
            records::LoadListedReplay(r);
            records::ParseSummary(game::MeasureLoadedReplay(), &figures);
            records::EndPlayback();
            measured += MsSince(t);
            ++timed;
        }
        records::IndexFigures(r.size, r.digest, figures);
    }
    records::SaveReplayIndex();
    records::ForgetReplayIndex();

    t = Clock::now();
    rows = records::ListReplays();
    const double warm = MsSince(t);
    int known = 0;
    for (const records::ListedReplay& r : rows) known += r.measured;
    printf("list of %zu entries (%d replays): %.1f ms with no index, %.1f ms with the index (%d figures known)\n",
           rows.size(), kReplays, cold, warm, known);
    printf("figures measured: %.1f ms a replay (an unseen run of the whole game)\n", measured / timed);
    return 0;
}
