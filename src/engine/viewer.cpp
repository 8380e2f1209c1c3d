#include "engine/viewer.h"

#include <algorithm>
#include <optional>

#include "core/pictures.h"
#include "engine/frame_step.h"
#include "engine/glyph_text.h"
#include "engine/music.h"
#include "engine/pause_menu.h"
#include "engine/report.h"
#include "engine/system.h"
#include "media/media.h"
#include "records/records.h"

namespace engine {

Viewer g_viewer;

namespace {

enum ViewerKey {
    kSpace,
    kRight,
    kLeft,
    kPageDown,
    kPageUp,
    kUp,
    kDown,
    kStage1,
    kStage2,
    kStage3,
    kTab,
    kReturn,
    kKeyCount
};
const char* const kKeyNames[kKeyCount] = {"Space", "Right", "Left", "PageDown", "PageUp", "Up",
                                          "Down",  "1",     "2",    "3",        "Tab",    "Return"};

uint32_t HeldKeys() {
    static int raw[kKeyCount] = {};
    static bool named = false;
    if (!named)
        for (int k = 0; k < kKeyCount; ++k) raw[k] = media::RawKeyFromName(kKeyNames[k]);
    named = true;
    uint32_t held = 0;
    for (int k = 0; k < kKeyCount; ++k)
        if (media::RawKeyHeld(raw[k])) held |= 1u << k;
    // A pad alone drives the viewer too (the replay does not use it): the
    // directions for the moves and the speed, the shoulders for the long
    // moves, and a button each for the pause, the lamps and taking over.
    struct PadToKey {
        int bit;
        ViewerKey key;
    };
    static constexpr PadToKey kPad[] = {{0, kDown},
                                        {1, kLeft},
                                        {2, kRight},
                                        {3, kUp},
                                        {8, kPageUp},
                                        {9, kPageDown},
                                        {records::kPadMore, kSpace},
                                        {records::kPadRetry, kTab},
                                        {records::kPadTakeOver, kReturn}};
    const uint32_t pad = media::JoypadState();
    for (const PadToKey& k : kPad)
        if ((pad >> k.bit) & 1u) held |= 1u << k.key;
    return held;
}

// Whether the next frames run unseen for a move (and so unheard), rather
// than for the speed.
bool g_moving = false;
// The picture of the frame on screen is kept (KeepPicture) this frame.
bool g_kept = false;
// Right while paused: one frame is run and shown, then the pause holds again.
bool g_step = false;
// What the next playback starts with, until it starts.
bool g_next_other_data = false, g_next_lamps = false;
// Never destroyed: the program may end in the middle of a playback, after
// the platform is gone.
GlyphText& g_notice_text = *new GlyphText;
// Releases the notice's glyphs when the program ends during the playback.
std::optional<ExitHook>& g_notice_hook = *new std::optional<ExitHook>;

void SetDrawing(bool drawing) {
    Viewer& v = g_viewer;
    v.drawing = drawing;
    media::SetDrawingDisabled(v.base_nodraw || !drawing);
}

// The music comes in where the game stands: as many frames into the track
// as the game ran since it began.
void ResyncMusic() {
    if (g_music.handle == media::kNone || g_music.state == MusicState::kIdle) return;
    if (!media::IsSoundPlaying(g_music.handle)) media::PlaySound(g_music.handle, true);
    media::SetSoundPosition(g_music.handle, int64_t(g_music.frames) * kFramePeriodMs);
}

void Silence(bool on) {
    if (g_viewer.silenced == on) return;
    g_viewer.silenced = on;
    media::SetPlaysSilenced(on);
    if (on) return;
    // What played before the move belongs to another moment of the game.
    media::StopSoundsBut(g_music.handle);
    ResyncMusic();
}

void Pause(bool on) {
    Viewer& v = g_viewer;
    if (v.paused == on) return;
    v.paused = on;
    if (on) {
        media::HoldSounds(media::kNone);
    } else {
        media::ReleaseSounds();
        ResyncMusic();
    }
}

void ChangeSpeed(int step) {
    Viewer& v = g_viewer;
    const int before = v.speed;
    v.speed = NextSpeed(v.speed, step);
    if (before != kNormalSpeed && v.speed == kNormalSpeed) ResyncMusic();
}

void Act(ViewerKey key) {
    Viewer& v = g_viewer;
    const uint32_t at = v.shown;
    auto back = [&](uint32_t n) { ViewerSeek(at > n ? at - n : 0); };
    switch (key) {
        case kSpace: Pause(!v.paused); break;
        case kRight:
            if (v.paused) {
                g_step = true;
                v.show_at = g_frame.counter;  // the very next frame, whatever the speed
            } else
                ViewerSeek(at + kShortMove);
            break;
        case kLeft: back(v.paused ? 1 : kShortMove); break;
        case kPageDown: ViewerSeek(at + kLongMove); break;
        case kPageUp: back(kLongMove); break;
        case kUp: ChangeSpeed(+1); break;
        case kDown: ChangeSpeed(-1); break;
        case kStage1:
        case kStage2:
        case kStage3:
            if (uint32_t m = v.marks[key - kStage1]) ViewerSeek(m);
            break;
        case kTab: v.lamps = !v.lamps; break;
        case kReturn:
            // Paused, the frame on screen is where the player takes over.
            v.take_over = true;
            if (v.paused) {
                Pause(false);
                g_step = true;
            }
            break;
        case kKeyCount: break;
    }
}

// The keys pressed on this frame step, acted on in a fixed order.
void ReadKeys() {
    Viewer& v = g_viewer;
    if (!v.keys) return;
    const uint32_t held = HeldKeys();
    const uint32_t pressed = held & ~v.keys_before;
    // Only a press on this step asks to take over: one in the story or the
    // ending, where nothing is taken over, is not kept for later.
    v.take_over = false;
    v.keys_before = held;
    if (pressed) v.timeline = kTimelineSteps;
    for (int k = 0; k < kKeyCount; ++k)
        if (pressed & (1u << k)) Act(ViewerKey(k));
}

// ---- the marks drawn over the picture ----

constexpr int kBarLeft = 40, kBarRight = 600, kBarTop = 466, kBarBottom = 470;

void DrawTimeline(const Viewer& v) {
    const uint32_t white = media::Rgb(255, 255, 255);
    media::SetBlend(media::kBlendAlpha, 160);
    media::DrawBox(kBarLeft - 4, kBarTop - 14, kBarRight + 4, kBarBottom + 4, media::Rgb(0, 0, 0));
    media::SetBlend(media::kBlendAlpha, 255);
    // The speeds as seven steps, the one in force lit.
    for (int s = 0; s < kSpeedCount; ++s) {
        const int x = kBarLeft + 8 * s;
        media::DrawBox(x, kBarTop - 10, x + 6, kBarTop - 4,
                       s == v.speed        ? white
                       : s == kNormalSpeed ? media::Rgb(120, 120, 140)
                                           : media::Rgb(60, 60, 70));
    }
    if (v.last <= v.first + 1) return;
    media::DrawBox(kBarLeft, kBarTop, kBarRight, kBarBottom, media::Rgb(70, 70, 90));
    const double span = double(v.last - v.first);
    auto place = [&](uint32_t frame) {
        const double f = std::clamp(double(frame) - double(v.first), 0.0, span) / span;
        return kBarLeft + int(f * (kBarRight - kBarLeft));
    };
    media::DrawBox(kBarLeft, kBarTop, place(v.shown), kBarBottom, media::Rgb(170, 200, 255));
    for (uint32_t m : v.marks)
        if (m) media::DrawBox(place(m) - 1, kBarTop - 3, place(m) + 1, kBarBottom + 3, media::Rgb(255, 210, 90));
    // Where the player took over: a taller mark in the practice's rose.
    if (const uint32_t t = v.taken_over_at)
        media::DrawBox(place(t) - 1, kBarTop - 8, place(t) + 2, kBarBottom + 3, media::Rgb(255, 111, 176));
    media::DrawBox(place(v.shown) - 1, kBarTop - 5, place(v.shown) + 2, kBarBottom + 5, white);
    // While a pad is connected, what its buttons do here.
    if (v.keys && media::PadConnected()) {
        media::SetBlend(media::kBlendAlpha, 160);
        media::DrawBox(kBarLeft - 4, kBarTop - 42, kBarRight + 4, kBarTop - 16, media::Rgb(0, 0, 0));
        media::SetBlend(media::kBlendAlpha, 255);
        media::DrawImage(0, kBarTop - 43, v.pad_hint);
    }
}

void DrawPauseMark() {
    media::SetBlend(media::kBlendAlpha, 220);
    media::DrawBox(600, 30, 606, 48, media::Rgb(255, 255, 255));
    media::DrawBox(611, 30, 617, 48, media::Rgb(255, 255, 255));
}

// The six buttons as lamps in the top left corner, lit while the replay
// holds them: the four directions as a cross, then Z and X.
void DrawLamps(int32_t mask) {
    struct Lamp {
        int bit, x, y;
    };
    constexpr Lamp kLamps[records::kButtonCount] = {{records::kDown, 28, 44},  {records::kLeft, 12, 28},
                                                    {records::kRight, 44, 28}, {records::kUp, 28, 12},
                                                    {records::kZ, 66, 36},     {records::kX, 82, 36}};
    media::SetBlend(media::kBlendAlpha, 200);
    for (const Lamp& l : kLamps) {
        const bool lit = (mask >> l.bit) & 1;
        media::DrawBox(l.x - 1, l.y - 1, l.x + 13, l.y + 13, media::Rgb(0, 0, 0));
        media::DrawBox(l.x, l.y, l.x + 12, l.y + 12, lit ? media::Rgb(255, 230, 120) : media::Rgb(60, 60, 80));
    }
}

// One line at the foot of the picture while the replay plays: its record
// names other game data, so what shows may not be the game it recorded.
void DrawOtherDataNotice() {
    static const std::string kNotice = "Made with other game data: it may show another game.";
    if (!g_notice_text.loaded()) return;
    const int w = GlyphText::Width(kNotice);
    const int x = (media::kScreenW - w) / 2;
    media::SetBlend(media::kBlendAlpha, 170);
    media::DrawBox(x - 8, 420, x + w + 8, 446, media::Rgb(0, 0, 0));
    media::SetBlend(media::kBlendAlpha, 255);
    g_notice_text.Draw(float(x), 422, kNotice);
}

bool MarksShown(const Viewer& v) { return v.paused || v.timeline > 0 || v.lamps || v.other_data; }

void DrawMarks() {
    const Viewer& v = g_viewer;
    if (!MarksShown(v)) return;
    const int mode = media::BlendMode();
    media::SetBrightness(255, 255, 255);
    if (v.paused) DrawPauseMark();
    if (v.paused || v.timeline > 0) DrawTimeline(v);
    if (v.lamps) DrawLamps(v.buttons);
    if (v.other_data) DrawOtherDataNotice();
    // The frame step's own overlays leave this state for the next frame's
    // first drawing: a marked frame leaves it the same.
    media::SetBrightness(255, 255, 255);
    media::SetBlend(mode, 200);
}

// Shows the picture again, marks redrawn, for one frame step.
void PresentAgain() {
    media::ShowKeptPicture();
    DrawMarks();
    PaceFrame(g_frame.pacer, media::Ticks, media::Sleep);
    TakeScheduledShots(g_frame.steps);
    media::Present();
    if (!media::PumpMessages()) Shutdown(ExitReason::kWindow);
    if (g_viewer.timeline > 0) g_viewer.timeline--;
    g_frame.steps++;
    CheckFrameLimit(g_frame.steps);
}

bool ZLeaves() {
    records::Input& in = records::g_input;
    const bool z = media::KeyHeld(media::kKeyZ) || ((media::JoypadState() >> (in.pad_bits[records::kZ] & 31)) & 1u);
    if (z && in.replay_frame >= 30) in.leave_playback = true;
    return in.leave_playback;
}

// The picture stands while paused, and for `extra` more frame steps when
// slow. True when the scene must unwind or leave.
bool Hold(int extra) {
    Viewer& v = g_viewer;
    if (!g_kept) media::KeepPicture();
    g_kept = true;
    for (int n = 0; v.paused || n < extra; ++n) {
        media::SetInputFrame(g_frame.steps);
        if (ZLeaves()) return true;
        if (!g_frame.escape_to_scene && media::KeyHeld(media::kKeyEscape)) {
            if (PauseMenu()) Shutdown(ExitReason::kQuit);
            if (v.paused) media::HoldSounds(media::kNone);  // the menu let them go
            if (g_system.return_to_title) return true;
        }
        ReadKeys();
        if (v.unwind) return true;
        if (g_step) break;
        PresentAgain();
    }
    g_step = false;
    media::ShowKeptPicture();
    return v.unwind;
}

// What the next game frame is: shown, or run unseen for a move or the speed.
void ChooseNext() {
    Viewer& v = g_viewer;
    const uint32_t next = g_frame.counter;
    if (v.show_at < next) v.show_at = next + uint32_t(std::max(kSpeeds[v.speed], 1) - 1);
    SetDrawing(next >= v.show_at);
}

}  // namespace

namespace {

void ReleasePadHint() {
    Viewer& v = g_viewer;
    media::DeleteImage(v.pad_hint);
    media::DeleteImage(v.pad_sheet);
    v.pad_hint = v.pad_sheet = media::kNone;
}

}  // namespace

int NextSpeed(int speed, int step) { return std::clamp(speed + step, 0, kSpeedCount - 1); }

void StartViewer(bool keys) {
    Viewer& v = g_viewer;
    v = Viewer{};
    v.active = true;
    v.keys = keys;
    v.first = g_frame.counter;
    v.show_at = v.first;
    v.shown = v.first;
    v.base_nodraw = media::DrawingDisabled();
    v.other_data = g_next_other_data;
    v.lamps = g_next_lamps;
    g_next_other_data = g_next_lamps = false;
    if (v.other_data) {
        g_notice_text.Load();
        g_notice_hook.emplace([] { g_notice_text.Release(); });
    }
    g_moving = g_kept = g_step = false;
    media::SetColorKey(255, 0, 255);
    static bool hooked = false;
    if (!hooked) AtExit(ReleasePadHint);
    hooked = true;
    v.pad_sheet = core::LoadSheet(core::sheets::kPractice);
    v.pad_hint = core::Cut(core::sheets::kPracticeHint.At(core::sheets::kPadHintViewer, 0, core::sheets::kPracticeLine),
                           v.pad_sheet);
}

void ViewerNextOtherData(bool other_data) { g_next_other_data = other_data; }
void ViewerNextLamps(bool on) { g_next_lamps = on; }

void DrawInputLamps(int32_t mask) {
    const int mode = media::BlendMode();
    media::SetBrightness(255, 255, 255);
    DrawLamps(mask);
    media::SetBlend(mode, 200);
}

void EndViewer() {
    Viewer& v = g_viewer;
    if (!v.active) return;
    Pause(false);
    Silence(false);
    media::SetDrawingDisabled(v.base_nodraw);
    ReleasePadHint();
    v = Viewer{};
    g_notice_hook.reset();
    g_notice_text.Release();
    g_moving = false;
}

void ViewerFromStart() {
    Viewer& v = g_viewer;
    v.unwind = false;
    v.show_at = v.shown = v.first;
    g_moving = false;
    Silence(false);
    SetDrawing(true);
}

void ViewerSeek(uint32_t frame) {
    Viewer& v = g_viewer;
    frame = std::max(frame, v.first + 1);
    if (v.last) frame = std::min(frame, v.last);
    if (frame == v.shown) return;
    v.target = frame;
    g_moving = true;
    if (frame < g_frame.counter || (v.prefers_to_move && v.prefers_to_move(frame))) {
        v.unwind = true;
        return;
    }
    v.show_at = frame;
    Silence(true);
}

void ViewerMoved() {
    Viewer& v = g_viewer;
    v.unwind = false;
    v.show_at = v.target;
    g_moving = true;
    Silence(true);
    SetDrawing(g_frame.counter >= v.show_at);
}

void ViewerTakenOver(uint32_t frame) {
    Viewer& v = g_viewer;
    v.keys = false;
    v.take_over = false;
    v.taken_over_at = frame;
    Pause(false);
    ChangeSpeed(kNormalSpeed - v.speed);
    v.show_at = g_frame.counter;
    v.timeline = kTimelineSteps;
}

void ViewerBackTo() {
    Viewer& v = g_viewer;
    v.show_at = g_frame.counter;
    v.timeline = kTimelineSteps;
    SetDrawing(true);
}

bool ViewerOn() { return g_viewer.active && !records::g_input.paused; }

bool ViewerUnseen() { return ViewerOn() && !g_viewer.drawing; }

void ViewerBeforePresent() {
    Viewer& v = g_viewer;
    v.shown = g_frame.counter;
    v.buttons = records::g_input.last_mask;
    if (g_moving && v.shown >= v.show_at) {
        g_moving = false;
        Silence(false);
    }
    g_kept = MarksShown(v);
    if (!g_kept) return;
    media::KeepPicture();
    DrawMarks();
}

bool ViewerAfterStep() {
    Viewer& v = g_viewer;
    if (g_kept) media::ShowKeptPicture();  // the scene draws on the game's own picture
    if (v.timeline > 0) v.timeline--;
    ReadKeys();
    if (v.unwind) return true;
    const int slow = kSpeeds[v.speed] < 0 ? -kSpeeds[v.speed] - 1 : 0;
    if ((v.paused || slow > 0) && Hold(slow)) return true;
    g_kept = false;
    ChooseNext();
    return false;
}

bool ViewerAfterUnseen() {
    if (g_viewer.unwind) return true;
    ChooseNext();
    return false;
}

}  // namespace engine
