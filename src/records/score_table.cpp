#include "records/score_table.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/automation.h"
#include "app/frame_step.h"
#include "app/music.h"
#include "app/shell.h"
#include "game/masked.h"
#include "game/scene.h"
#include "media/media.h"
#include "records/input.h"
#include "records/replay.h"
#include "records/save_file.h"
#include "screens/screens.h"

namespace records {

namespace {

struct Entry {
    game::Masked score{0};
    char name[20] = {};
    int32_t events = 0;
};
Entry g_table[kTableSize];

constexpr size_t kEntrySize = 28;
constexpr size_t kPayload = kEntrySize * kTableSize;

void Put32(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}
int32_t Get32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

bool SaveTable() {
    uint8_t payload[kPayload] = {};
    for (int i = 0; i < kTableSize; ++i) {
        uint8_t* e = payload + kEntrySize * size_t(i);
        Put32(e, g_table[i].score.Get());
        memcpy(e + 4, g_table[i].name, 20);
        Put32(e + 24, g_table[i].events);
    }
    return WriteSaveFile(kTablePath, payload, kPayload);
}

}  // namespace

TableEntry TableEntryAt(int i) {
    TableEntry e;
    if (i < 0 || i >= kTableSize) return e;
    e.score = g_table[i].score.Get();
    memcpy(e.name, g_table[i].name, 20);
    e.name[19] = '\0';
    e.events = g_table[i].events;
    return e;
}

void SetTableEntry(int i, const TableEntry& e) {
    if (i < 0 || i >= kTableSize) return;
    g_table[i].score.Set(e.score);
    memcpy(g_table[i].name, e.name, 20);
    g_table[i].events = e.events;
}

void LoadScoreTable() {
    for (Entry& e : g_table) e = Entry{};
    g_record = GameRecord{};
    if (!FileExists(kTablePath)) return;
    uint8_t payload[kPayload];
    ReadSaveFile(kTablePath, payload, kPayload);
    for (int i = 0; i < kTableSize; ++i) {
        const uint8_t* e = payload + kEntrySize * size_t(i);
        g_table[i].score.Set(Get32(e));
        memcpy(g_table[i].name, e + 4, 20);
        g_table[i].name[19] = '\0';
        g_table[i].events = Get32(e + 24);
    }
}

namespace {

// True when an entry that stays in the table after a new one enters (all but
// the fifth) has this name.
bool NameIsKept(const char* name) {
    for (int i = 0; i < kTableSize - 1; ++i)
        if (g_table[i].name[0] && strncmp(g_table[i].name, name, 20) == 0) return true;
    return false;
}

}  // namespace

int TablePlaceFor(int32_t score) {
    if (score < g_table[kTableSize - 1].score.Get()) return -1;
    int place = kTableSize - 1;
    while (place > 0 && score >= g_table[place - 1].score.Get()) --place;
    return place;
}

void EndOfGame(int32_t score) {
    Input& in = g_input;
    if (in.playing_back) return;
    if (!g_autoplay_path.empty()) {
        // A planned game: its replay is the result; the table is left alone.
        if (in.recording) {
            BeginRecordingPath(g_autoplay_path);
            WriteReplay();
        }
        return;
    }
    if (in.recording && app::g_shell.return_to_title) {
        DiscardRecording();
        return;
    }
    int place = TablePlaceFor(score);
    if (place < 0) {
        if (in.recording) DiscardRecording();
        ResultsScreen(-1, score);
        return;
    }
    // A game that started in the same second as a kept entry (a clock set
    // back, the repeated hour at the end of daylight saving) takes the next
    // free second as its name, so no kept replay is ever overwritten. The
    // fifth entry drops out, so its name may be reused.
    while (NameIsKept(g_record.name)) NextSecondName(g_record.name);
    if (in.recording) {
        BeginRecordingPath(ReplayPath(g_record.name));
        if (!WriteReplay()) {
            // A table entry without its replay would end the next demonstration.
            fprintf(stderr, "lun-tavo: the game is not entered in the score table (its replay was not saved)\n");
            ResultsScreen(-1, score);
            return;
        }
    }
    // The replay and the new table reach the disk before the dropped entry's
    // replay is deleted, so the table never names a missing file.
    char dropped[20];
    memcpy(dropped, g_table[kTableSize - 1].name, 20);
    int32_t events = in.event_count;
    for (int k = kTableSize - 1; k > place; --k) g_table[k] = g_table[k - 1];
    g_table[place].score.Set(score);
    memcpy(g_table[place].name, g_record.name, 20);
    g_table[place].events = events;
    bool saved = SaveTable();
    if (saved && dropped[0] && strncmp(dropped, g_record.name, 20) != 0) RemoveSaveFile(ReplayPath(dropped));
    ResultsScreen(place, score);
}

namespace {

struct ScoreImages {
    int sheet = -1, title = -1, help = -1, banner = -1, cursor = -1, current = -1;
    int label[5] = {-1, -1, -1, -1, -1}, digit[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    void Load() {
        media::SetColorKey(255, 0, 255);
        sheet = media::LoadImage("data/res/score/score.png");
        title = media::SubImage(0, 0, 375, 40, sheet);
        help = media::SubImage(0, 140, 498, 26, sheet);
        banner = media::SubImage(0, 200, 379, 63, sheet);
        for (int k = 0; k < 5; ++k) label[k] = media::SubImage(55 * k, 80, 55, 25, sheet);
        cursor = media::SubImage(275, 80, 17, 25, sheet);
        for (int d = 0; d < 10; ++d) digit[d] = media::SubImage(20 * d, 110, 17, 23, sheet);
        current = media::SubImage(1, 351, 78, 25, sheet);
    }
    void Release() {
        for (int* h : {&sheet, &title, &help, &banner, &cursor, &current}) media::DeleteImage(*h);
        for (int h : label) media::DeleteImage(h);
        for (int h : digit) media::DeleteImage(h);
        *this = ScoreImages{};
    }
    void Number(int32_t value, float base, float y) const {
        char text[16];
        snprintf(text, sizeof text, "%9d", value);
        for (int j = 0; j < 9; ++j)
            if (text[j] >= '0' && text[j] <= '9') media::DrawImage(base + 20.0f * float(j), y, digit[text[j] - '0']);
    }
};

void Backdrop() {
    media::SetBrightness(255, 255, 255);
    media::SetBlend(media::kBlendAlpha, 255);
    media::DrawImage(0, 0, app::g_shell.backdrop);
}

// The five rows; with `highlight` every row but `place` is dimmed.
void Rows(const ScoreImages& im, bool highlight, int place) {
    for (int i = 0; i < kTableSize; ++i) {
        int b = !highlight || i == place ? 255 : 100;
        media::SetBrightness(b, b, b);
        media::DrawImage(180, float(140 + 35 * i), im.label[i]);
        im.Number(g_table[i].score.Get(), 280, float(140 + 35 * i));
    }
    media::SetBrightness(255, 255, 255);
}

// Plays entry `i`'s replay in the game scene and ends the playback after it.
void WatchEntry(int i, bool demo) {
    LoadReplay(ReplayPath(g_table[i].name), g_table[i].events, demo);
    game::GameScene();
    EndPlayback();
}

}  // namespace

void ResultsScreen(int place, int32_t score) {
    app::SceneScope scene("results");
    app::FadeOutMusic();
    ScoreImages im;
    im.Load();
    for (;;) {
        if (app::FrameStep()) break;
        Backdrop();
        if (Pressed(kZ)) {
            app::PlayOk();
            break;
        }
        media::DrawImage(132.5f, 50, im.title);
        if (place != -1) media::DrawImage(130.5f, 380, im.banner);
        Rows(im, true, place);
        media::DrawImage(180, 330, im.current);
        im.Number(score, 280, 330);
    }
    im.Release();
}

void ReplayScreen() {
    app::SceneScope scene("replays");
    ScoreImages im;
    im.Load();
    screens::g_menu.index = 0;
    screens::g_menu.count = kTableSize;
    for (;;) {
        if (app::FrameStep()) break;
        Backdrop();
        int r = screens::RunMenuCursor();
        if (r == screens::kMenuCancel) break;
        if (r == screens::kMenuConfirm && g_table[screens::g_menu.index].name[0]) {
            WatchEntry(screens::g_menu.index, false);
            app::FadeOutMusic();
        }
        media::DrawImage(132.5f, 50, im.title);
        media::DrawImage(71, 400, im.help);
        media::DrawImage(160, float(140 + 35 * screens::g_menu.index), im.cursor);
        Rows(im, false, 0);
        const char* name = g_table[screens::g_menu.index].name;
        for (int j = 0; j < 19; ++j)
            if (name[j] >= '0' && name[j] <= '9') media::DrawImage(float(130 + 20 * j), 350, im.digit[name[j] - '0']);
    }
    im.Release();
}

void DemoReplay() {
    if (!g_table[0].name[0]) return;
    WatchEntry(0, true);
}

}  // namespace records
