/*
 * Makes a folder of flat-coloured pictures for the real program, runs it there headless, and reads
 * back what it left behind. MakeGameFolder comes first, then RunGame, which writes the input
 * script into the folder and collects the exit status, both output streams and the state report.
 * StateField and ShotPixel then pick single values out of a report or a screenshot.
 * StartOnBuiltData instead starts the platform inside the test process.
 */
#include "game_folder.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdio>

#include "media/codec.h"
#include "media/media.h"

namespace fixtures {

std::string MakeGameFolder(const std::string& tag, bool marker, uint32_t marker_value) {
    std::string dir = TempDir(tag);
    std::string res = dir + "/data/res";
    if (marker) {
        std::string b(4, '\0');
        // Lowest byte first, whatever the machine's own order: 0x01020304 is written as 04 03 02
        // 01.
        for (int i = 0; i < 4; ++i) b[size_t(i)] = char(marker_value >> (8 * i));
        WriteFile(res + "/mirel.mrl", b);
    }
    // WritePicture stores PNG bytes under this .jpg name too, so the flat colours are kept
    // exactly.
    WritePicture(res + "/title/title.jpg", Picture(640, 480, kTitleBack));
    // Magenta is none of the named fixture colours, so it marks the areas outside the pieces.
    Picture menu(480, 505, 0xFF00FF);
    menu.Fill(0, 0, 480, 40, kPrompt);
    menu.Fill(0, 80, 220, 220, kPanel);
    menu.Fill(0, 480, 22, 25, kMenuCursor);
    WritePicture(res + "/title/menu.png", menu);
    WritePicture(res + "/system/back.jpg", Picture(640, 480, kBackdrop));
    Picture pause(389, 273, 0xFF00FF);
    pause.Fill(0, 0, 389, 57, kPauseHeading);
    pause.Fill(0, 240, 30, 33, kPauseCursor);
    WritePicture(res + "/pause/pause.png", pause);
    Picture circle(512, 320, 0xFF00FF);
    // The first three bands are 64 rows high and the last 128, filling rows 192 to 319.
    for (int k = 0; k < 4; ++k) circle.Fill(0, 64 * k, 512, k == 3 ? 128 : 64, kLogoPiece[k]);
    WritePicture(res + "/circle/circle.png", circle);
    return dir;
}

GameRun RunGame(const std::string& folder, const std::string& input, const std::string& options) {
    // "--name value --name value ...": a value (a path) may hold spaces, never " --".
    std::vector<std::string> words;
    // The added space lets the first option match " --" like the rest. "--a x y --b" becomes
    // "--a", "x y" and "--b"; anything before the first option is dropped.
    std::string text = " " + options;
    for (size_t at = text.find(" --"); at != std::string::npos;) {
        const size_t next = text.find(" --", at + 3);
        const std::string option = text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        const size_t space = option.find(' ');
        words.push_back(option.substr(0, space));
        if (space != std::string::npos && option.find_first_not_of(' ', space) != std::string::npos)
            words.push_back(option.substr(option.find_first_not_of(' ', space)));
        at = next;
    }
    return RunGame(folder, input, words);
}

GameRun RunGame(const std::string& folder, const std::string& input, const std::vector<std::string>& options) {
    GameRun r;
    std::string script = folder + "/input.txt", state = folder + "/state.json";
    WriteFile(script, input);
    // Removes the report of an earlier run in this folder, so a program that stops before writing
    // one leaves r.state empty.
    remove(state.c_str());
    r.status = Run(Join({LT_GAME_EXE, "--headless", "--data", folder, "--input", script, "--state", state}, options),
                   &r.out, &r.err);
    r.state = ReadFile(state);
    return r;
}

// The change of folder lasts for the whole process, also when the start fails, so later relative
// paths resolve from build_dir.
bool StartOnBuiltData(const std::string& build_dir) {
    if (chdir(build_dir.c_str()) != 0) return false;
    media::Config c;
    c.headless = true;
    if (media::Start(c) != media::StartResult::kOk) return false;
    media::SetArchiveEnabled(true);
    media::SetArchiveExtension("qv");
    media::SetArchiveKey(core::kArchiveKey);
    return true;
}

// The failure value has its top byte set, which no 0xRRGGBB result has, so it cannot be taken for
// a colour. x and y must not be negative.
uint32_t ShotPixel(const std::string& png, int x, int y) {
    media::Pixels px;
    if (!media::DecodeImage(ReadFile(png), &px) || x >= px.w || y >= px.h) return 0xDEADBEEF;
    const uint8_t* p = px.rgba.data() + (size_t(y) * size_t(px.w) + size_t(x)) * 4;
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

std::string StateField(const std::string& state, const std::string& key) {
    // Parses without exceptions; bad text gives a discarded value instead.
    auto j = nlohmann::json::parse(state, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return "<none>";
    // "/table/0/name" reaches into the report; a plain key names a top-level field.
    const auto pointer = nlohmann::json::json_pointer(key[0] == '/' ? key : "/" + key);
    if (!j.contains(pointer)) return "<none>";
    const auto& v = j[pointer];
    // A string loses its quotes, so the text "3" and the number 3 read the same.
    return v.is_string() ? v.get<std::string>() : v.dump();
}

}  // namespace fixtures
