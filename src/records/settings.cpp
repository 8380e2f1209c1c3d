#include "records/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "media/media.h"

namespace records {

SettingsState g_settings;

const char* const kSettingsButtonNames[6] = {"down", "left", "right", "up", "z", "x"};

namespace {

using nlohmann::json;

constexpr int kButtonCodes[6] = {media::kKeyDown, media::kKeyLeft, media::kKeyRight,
                                 media::kKeyUp,   media::kKeyZ,    media::kKeyX};

// Keys the game keeps for itself: the pause menu, screenshots, full screen.
bool Reserved(const std::string& name) {
    const int key = media::RawKeyFromName(name);
    return key == media::RawKeyFromName("Escape") || key == media::RawKeyFromName("F12") ||
           key == media::RawKeyFromName("Return") || key == media::RawKeyFromName("Left Alt") ||
           key == media::RawKeyFromName("Right Alt");
}

void ReadVolume(const json& j, const char* name, int* out, std::vector<std::string>* warnings) {
    if (!j.contains(name)) return;
    const json& v = j[name];
    if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 10)
        *out = v.get<int>();
    else
        warnings->push_back(std::string("bad value for ") + name + " (" + v.dump() + "; 0 to 10); " +
                            std::to_string(*out) + " used");
}

void ReadBool(const json& j, const char* name, bool* out, std::vector<std::string>* warnings) {
    if (!j.contains(name)) return;
    if (j[name].is_boolean())
        *out = j[name].get<bool>();
    else
        warnings->push_back(std::string("bad value for ") + name + " (" + j[name].dump() + "; true or false); " +
                            (*out ? "true" : "false") + " used");
}

}  // namespace

Settings ParseSettings(const std::string& text, std::vector<std::string>* warnings, bool* newer) {
    Settings s;
    *newer = false;
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        warnings->push_back("damaged (not a settings file); the defaults used");
        return s;
    }
    int version = Settings::kVersion;
    if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<int64_t>() < 1) {
        warnings->push_back("no format version; read as version 1");
    } else if (j["version"].get<int64_t>() > Settings::kVersion) {
        *newer = true;
        version = int(std::min<int64_t>(j["version"].get<int64_t>(), 1 << 30));
        warnings->push_back("written by a newer version (" + std::to_string(version) +
                            "); read for what this one knows and left as it is");
    }
    ReadVolume(j, "music_volume", &s.music_volume, warnings);
    ReadVolume(j, "effect_volume", &s.effect_volume, warnings);
    ReadBool(j, "fullscreen", &s.fullscreen, warnings);
    ReadBool(j, "pause_on_focus_loss", &s.pause_on_focus_loss, warnings);
    if (j.contains("scaling")) {
        const json& v = j["scaling"];
        if (v == "fill" || v == "whole")
            s.whole_multiples = v == "whole";
        else
            warnings->push_back("bad value for scaling (" + v.dump() + "; \"fill\" or \"whole\"); \"fill\" used");
    }
    if (j.contains("keys")) {
        const json& keys = j["keys"];
        if (!keys.is_object()) {
            warnings->push_back("bad value for keys (not a table); the buttons' own keys used");
        } else {
            // In the buttons' order, so that of two buttons given one key the first keeps it.
            for (auto it = keys.begin(); it != keys.end(); ++it) {
                bool known = false;
                for (const char* b : kSettingsButtonNames) known = known || it.key() == b;
                if (!known && !*newer) warnings->push_back("unknown button \"" + it.key() + "\" in keys; ignored");
            }
            for (int b = 0; b < 6; ++b) {
                if (!keys.contains(kSettingsButtonNames[b])) continue;
                const json& value = keys[kSettingsButtonNames[b]];
                const std::string name = value.is_string() ? value.get<std::string>() : "?";
                if (name.empty()) continue;
                std::string why;
                if (!media::RawKeyFromName(name))
                    why = "no such key";
                else if (Reserved(name))
                    why = "a key the game keeps";
                for (int c = 0; c < b && why.empty(); ++c)
                    if (!s.keys[c].empty() && media::RawKeyFromName(s.keys[c]) == media::RawKeyFromName(name))
                        why = std::string("already the key for ") + kSettingsButtonNames[c];
                if (why.empty())
                    s.keys[b] = media::RawKeyName(media::RawKeyFromName(name));
                else
                    warnings->push_back(std::string("bad key for ") + kSettingsButtonNames[b] + " (" + value.dump() +
                                        ": " + why + "); the button's own key used");
            }
        }
    }
    if (!*newer)
        for (auto it = j.begin(); it != j.end(); ++it) {
            static const char* known[] = {"version",    "music_volume", "effect_volume",      "keys",
                                          "fullscreen", "scaling",      "pause_on_focus_loss"};
            bool found = false;
            for (const char* k : known) found = found || it.key() == k;
            if (!found) warnings->push_back("unknown entry \"" + it.key() + "\"; ignored");
        }
    return s;
}

std::string FormatSettings(const Settings& s) {
    // Written in a fixed order, the version first, for a reader of the file.
    std::ostringstream o;
    o << "{\n"
      << "  \"version\": " << Settings::kVersion << ",\n"
      << "  \"music_volume\": " << s.music_volume << ",\n"
      << "  \"effect_volume\": " << s.effect_volume << ",\n"
      << "  \"keys\": {";
    for (int b = 0; b < 6; ++b)
        o << (b ? ", " : "") << json(kSettingsButtonNames[b]).dump() << ": " << json(s.keys[b]).dump();
    o << "},\n"
      << "  \"fullscreen\": " << (s.fullscreen ? "true" : "false") << ",\n"
      << "  \"scaling\": " << (s.whole_multiples ? "\"whole\"" : "\"fill\"") << ",\n"
      << "  \"pause_on_focus_loss\": " << (s.pause_on_focus_loss ? "true" : "false") << "\n"
      << "}\n";
    return o.str();
}

std::string DefaultSettingsPath() {
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/lun-tavo/settings";
    const char* home = getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/lun-tavo/settings";
    return "";
}

void LoadSettings(const std::string& path) {
    g_settings = SettingsState{};
    g_settings.path = path;
    if (path.empty()) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // no file yet: the defaults
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> warnings;
    g_settings.settings = ParseSettings(text.str(), &warnings, &g_settings.read_only);
    for (const std::string& w : warnings) fprintf(stderr, "lun-tavo: settings: %s: %s\n", path.c_str(), w.c_str());
}

bool SaveSettings() {
    const std::string& path = g_settings.path;
    if (path.empty() || g_settings.read_only) return false;
    auto fail = [&](const char* what) {
        fprintf(stderr, "lun-tavo: settings: %s: cannot %s; not saved\n", path.c_str(), what);
        return false;
    };
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        for (size_t i = 1; i <= slash; ++i)
            if (i == slash || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
    const std::string tmp = path + ".tmp";
    const std::string text = FormatSettings(g_settings.settings);
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("write");
    bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return fail("write");
    }
    return true;
}

void ApplySettings() {
    const Settings& s = g_settings.settings;
    media::SetGroupVolume(media::SoundGroup::kMusic, s.music_volume);
    media::SetGroupVolume(media::SoundGroup::kEffects, s.effect_volume);
    for (int b = 0; b < 6; ++b) media::SetButtonKey(kButtonCodes[b], media::RawKeyFromName(s.keys[b]));
    media::SetWholeMultiples(s.whole_multiples);
}

}  // namespace records
