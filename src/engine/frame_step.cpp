#include "engine/frame_step.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "core/pictures.h"
#include "engine/music.h"
#include "engine/pause_menu.h"
#include "engine/report.h"
#include "engine/system.h"
#include "engine/viewer.h"
#include "media/media.h"
#include "records/records.h"

namespace engine {

Frame g_frame;

void PaceFrame(Pacer& p, const std::function<uint32_t()>& now, const std::function<void(uint32_t)>& sleep) {
    uint32_t t = now();
    const bool first = !p.started;
    if (first) {
        p.started = true;
        p.reference = t;
    }
    int32_t w = int32_t(p.reference + p.period - t);
    if (w >= 1) {
        sleep(uint32_t(w));
        t = now();
        p.reference = t;
    } else {
        // Late: the next wait is shortened by the lateness, at most 32 ms.
        p.reference = t + uint32_t(std::max(w, -32));
    }
    p.count++;
    // Every measuring window starts at the end of a frame, the first one too.
    if (first) p.window_start = t;
    if (t - p.window_start > 1000) {
        p.measured = int32_t(p.count);
        p.count = 0;
        p.window_start = t;
    }
}

// Scales by 100/33 and rounds: 33 measured frames give 100. The cap at 999 keeps the result within
// the three digits DrawFps has room for.
int FpsDisplayValue(int32_t measured) {
    float rate = float(float(measured) * 0.030303031f);
    int v = int(rate * 100.0f + 0.5f);
    return std::min(v, 999);
}

// Spreads the starts of 16 strips over all but the last 20 steps, which the final strip needs to
// finish. With duration 60, strips start 2.5 steps apart: strip 15 starts at 37 and is done at 57.
int WipeStripStart(int duration, int strip) { return int(float(duration - 20) * 0.0625f * float(strip)); }

// Each strip is 40 pixels wide and changes by 2 pixels a step for 20 steps. Closing strips grow
// leftward from their right edge, opening ones shrink toward their left edge, and both run from
// the right of the screen to the left. Five steps after its start, a closing strip is 10 pixels
// wide and an opening one 30.
void DrawWipe(Wipe& w, const std::function<void(int, int, int, int)>& box) {
    if (w.kind == WipeKind::kNone) return;
    const int c = w.step;
    for (int j = 0; j < 16; ++j) {
        int s = WipeStripStart(w.duration, j);
        if (w.kind == WipeKind::kClose && c >= s) {
            int width = c > s + 20 ? 40 : 2 * (c - s);
            int right = media::kScreenW - 40 * j;
            box(right - width, 0, right, media::kScreenH);
        } else if (w.kind == WipeKind::kOpen && c <= s + 20) {
            int width = c < s ? 40 : 2 * (s + 20 - c);
            int left = 40 * (15 - j);
            box(left, 0, left + width, media::kScreenH);
        }
    }
    // The last step is drawn before the wipe is switched off, so a wipe is drawn duration + 1
    // times, from step 0 through duration.
    if (c == w.duration) w.kind = WipeKind::kNone;
    w.step++;
}

// Replaces a wipe already in progress and starts again from step 0.
void StartWipe(WipeKind kind, int duration, int r, int g, int b) { g_frame.wipe = Wipe{kind, duration, 0, r, g, b}; }

// Turns false once step reaches duration, while one final draw is still due.
bool WipeRunning() { return g_frame.wipe.kind != WipeKind::kNone && g_frame.wipe.step < g_frame.wipe.duration; }

namespace {

void ReleaseFpsImages() {
    media::DeleteImage(g_frame.fps_sheet);
    media::DeleteImage(g_frame.fps_label);
    media::DeleteImage(g_frame.fps_suffix);
    for (int& d : g_frame.fps_digits) {
        media::DeleteImage(d);
        d = media::kNone;
    }
    g_frame.fps_sheet = g_frame.fps_label = g_frame.fps_suffix = media::kNone;
}

}  // namespace

void LoadFpsImages() {
    // The colour key applies to images loaded after it, so it must be set before the sheet is
    // loaded.
    media::SetColorKey(255, 0, 255);
    using namespace core::sheets;
    g_frame.fps_sheet = core::LoadSheet(kFps);
    for (int d = 0; d < 10; ++d) g_frame.fps_digits[d] = core::Cut(kFpsDigit.At(d, kFpsDigit.w, 0), g_frame.fps_sheet);
    g_frame.fps_label = core::Cut(kFpsLabel, g_frame.fps_sheet);
    g_frame.fps_suffix = core::Cut(kFpsSuffix, g_frame.fps_sheet);
    AtExit(ReleaseFpsImages);
}

void LoadPlaybackBanner(bool demo) {
    media::SetColorKey(255, 0, 255);
    g_frame.banner_sheet = core::LoadSheet(demo ? core::sheets::kDemoBanner : core::sheets::kReplayBanner);
    g_frame.banner = core::Cut(core::sheets::kBanner, g_frame.banner_sheet);
    // The banner may be loaded many times, but its exit hook is registered once.
    static bool hooked = false;
    if (!hooked) AtExit(ReleasePlaybackBanner);
    hooked = true;
}

void ReleasePlaybackBanner() {
    media::DeleteImage(g_frame.banner);
    media::DeleteImage(g_frame.banner_sheet);
    // Cleared handles keep the exit hook from deleting stale ones after an earlier release.
    g_frame.banner = g_frame.banner_sheet = media::kNone;
}

namespace {

void DrawWipeOverlay() {
    Wipe& w = g_frame.wipe;
    media::SetBrightness(w.r, w.g, w.b);
    media::SetBlend(media::BlendMode(), 255);
    uint32_t colour = media::Rgb(w.r, w.g, w.b);
    DrawWipe(w, [&](int x1, int y1, int x2, int y2) { media::DrawBox(x1, y1, x2, y2, colour); });
}

void DrawBanner() {
    if (g_frame.banner_held) return;
    int f = int(g_frame.counter % 60);
    int opacity = 255 - std::abs(int((30 - f) * 8.5f));
    media::SetBrightness(255, 255, 255);
    media::SetBlend(media::BlendMode(), opacity);
    media::DrawImage(67.5f, 153.5f, g_frame.banner);
}

void DrawFps() {
    int v = FpsDisplayValue(g_frame.pacer.measured);
    media::SetBrightness(255, 255, 255);
    media::SetBlend(media::BlendMode(), 200);
    media::DrawImage(520, 6, g_frame.fps_label);
    media::DrawImage(563, 6, g_frame.fps_digits[v / 100 % 10]);
    media::DrawImage(578, 6, g_frame.fps_digits[v / 10 % 10]);
    media::DrawImage(593, 6, g_frame.fps_digits[v % 10]);
    media::DrawImage(608, 7, g_frame.fps_suffix);
}

}  // namespace

namespace {

// A frame of a replay run on unseen to reach another (a move in the viewer):
// nothing is presented or paced, but everything that keeps the game's time
// runs as on a shown frame (drawing is off, so the overlays only move on).
bool UnseenFrameStep() {
    DrawWipeOverlay();
    DrawBanner();
    DrawFps();
    MusicUpdate();
    records::InputStep();
    g_frame.counter++;
    CheckFrameLimit(g_frame.steps);
    if (g_frame.counter >= g_viewer.unseen_limit) g_viewer.unwind = true;
    return ViewerAfterUnseen();
}

}  // namespace

bool FrameStep() {
    records::Input& in = records::g_input;
    if (g_system.return_to_title || in.leave_playback || g_viewer.unwind) return true;
    if (ViewerUnseen()) return UnseenFrameStep();
    media::SetInputFrame(g_frame.steps);
    // With the player's setting, a window that loses the focus during a game
    // (or a replay) opens the pause menu as Escape does.
    const bool focus_lost =
        media::TakeFocusLoss() && records::g_settings.settings.pause_on_focus_loss && std::strcmp(Scene(), "game") == 0;
    // The pad's pause button opens the menu as Escape does, on its press.
    const bool escape =
        !g_frame.escape_to_scene && (media::KeyHeld(media::kKeyEscape) || records::PadPressed(records::kPadPause));
    if ((escape || focus_lost) && PauseMenu()) Shutdown(ExitReason::kQuit);
    const bool viewing = ViewerOn();
    if (!in.paused) DrawWipeOverlay();
    if (in.playing_back && !in.paused) DrawBanner();
    DrawFps();
    if (viewing) ViewerBeforePresent();
    PaceFrame(g_frame.pacer, media::Ticks, media::Sleep);
    // A pause menu opened above ran frame steps of its own: the rest of this
    // one counts as the step after them.
    media::SetInputFrame(g_frame.steps);
    TakeScheduledShots(g_frame.steps);
    media::Present();
    if (!media::PumpMessages()) Shutdown(ExitReason::kWindow);
    MusicUpdate();
    records::InputStep();
    if (!in.paused) g_frame.counter++;
    g_frame.steps++;
    CheckFrameLimit(g_frame.steps);
    return viewing && ViewerAfterStep();
}

}  // namespace engine
