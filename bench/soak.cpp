// A soak: the real program, headless, driven by random input through menus,
// games, pauses, replays, the configuration screen and the music room, for a
// given number of frames in all. Each run goes until the random input quits
// the game (or its share of frames is done); the next run starts where the
// game folder was left, so records and replays pile up as a player's would.
//
//   soak GAME_EXE GAME_FOLDER FRAMES [SEED] [-- extra options for the game]
//
// Meant for the sanitizer build: any AddressSanitizer, LeakSanitizer or
// UndefinedBehaviorSanitizer report, any exit status but 0, and the game's own
// line about pictures or sounds still held at the title fail the soak.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

namespace {

// Held keys change every 1 to 40 frames. Escape is rare, so that games and
// screens get to run; Z is common enough that menus are entered.
std::string RandomInput(std::mt19937& rng, uint32_t frames) {
    std::ostringstream out;
    std::uniform_int_distribution<int> hold(1, 40), percent(0, 99);
    for (uint32_t f = 0; f < frames; f += uint32_t(hold(rng))) {
        out << f;
        int keys = 0;
        const std::pair<const char*, int> odds[] = {{"up", 22}, {"down", 22}, {"left", 25}, {"right", 25},
                                                    {"z", 20},  {"x", 6},     {"esc", 1},   {"pad4", 3}};
        for (auto [key, chance] : odds)
            if (percent(rng) < chance) {
                out << ' ' << key;
                ++keys;
            }
        if (!keys) out << " -";
        out << '\n';
    }
    return out.str();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Reported(const std::string& err) {
    for (const char* sign : {"AddressSanitizer", "LeakSanitizer", "runtime error", "held at the title", "held at exit"})
        if (err.find(sign) != std::string::npos) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: soak GAME_EXE GAME_FOLDER FRAMES [SEED] [-- game options]\n");
        return 2;
    }
    const std::string exe = argv[1], folder = argv[2];
    const uint64_t total = strtoull(argv[3], nullptr, 10);
    uint32_t seed = argc > 4 && std::string(argv[4]) != "--" ? uint32_t(strtoul(argv[4], nullptr, 10)) : 1;
    std::string extra;
    for (int i = 4; i < argc; ++i)
        if (std::string(argv[i]) == "--")
            for (int j = i + 1; j < argc; ++j) extra += std::string(" ") + argv[j];
    std::mt19937 rng(seed);
    const std::string input = folder + "/soak-input.txt", state = folder + "/soak-state.json",
                      err = folder + "/soak-stderr.txt";
    uint64_t done = 0;
    int runs = 0;
    std::map<std::string, int> ended_in;
    const auto start = std::chrono::steady_clock::now();
    while (done < total) {
        const uint32_t share = uint32_t(std::min<uint64_t>(total - done, 200000));
        std::ofstream(input) << RandomInput(rng, share);
        std::remove(state.c_str());
        const std::string cmd = exe + " --headless --data " + folder + " --input " + input + " --state " + state +
                                " --frames " + std::to_string(share) + " --clock " +
                                std::to_string(1230768000 + runs * 977) + extra + " > /dev/null 2> " + err;
        int status = system(cmd.c_str());
        ++runs;
        const std::string report = ReadAll(err);
        if (status != 0 || Reported(report)) {
            fprintf(stderr, "soak: run %d (seed %u) failed with status %d:\n%s\n", runs, seed, status, report.c_str());
            return 1;
        }
        // Frame steps the run took: the report's global counter (pauses aside),
        // at least one so that the soak always moves on.
        const std::string s = ReadAll(state);
        size_t at = s.find("\"frame\":");
        uint64_t frames =
            at == std::string::npos ? 1 : std::max<uint64_t>(1, strtoull(s.c_str() + at + 8, nullptr, 10));
        done += frames;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Where the run ended tells which screens the input reaches.
        std::string scene = "?";
        if (size_t q = s.find("\"scene\": \""); q != std::string::npos)
            scene = s.substr(q + 10, s.find('"', q + 10) - (q + 10));
        ++ended_in[scene];
        printf("run %d: %llu frames, ended in %s (%llu of %llu, %.0f s)\n", runs, (unsigned long long)frames,
               scene.c_str(), (unsigned long long)done, (unsigned long long)total, seconds);
        fflush(stdout);
    }
    printf("soak passed: %llu frames in %d runs, no report, no leak, handles steady at every title\nruns ended in:",
           (unsigned long long)done, runs);
    for (const auto& [scene, n] : ended_in) printf(" %s %d", scene.c_str(), n);
    printf("\n");
    return 0;
}
