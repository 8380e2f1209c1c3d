// The engine: what every screen runs on. The frame step (pacing, presenting,
// the overlays, the music and the input step, once per iteration of every
// scene loop), the music control, the pause menu, the system sounds and
// backdrop, the --state report, and the way out through exit hooks.
//
// Owns: g_frame (frame_step.h: the frame counts and pacing), g_music
// (music.h: the piece playing and its fade), g_viewer (viewer.h: the replay
// viewer's state while a replay plays), g_system (system.h: the system
// sounds and backdrop), g_automation (report.h: the automation options the
// frame step acts on) and the exit hooks (system.h), released newest first.
//
// Frames, named once. Every counter that says "frame" is one of these:
//   engine::g_frame.steps    every frame step since start, pause frames too;
//                            the automation options (--frames, --shot) count these.
//   engine::g_frame.counter  the global frame counter: frame steps outside the
//                            pause menu; game logic uses only its differences.
//   stage::GameState::clock  the game's copy of the counter for the frame being run.
//   records::Input::replay_frame  frames since a replay's recording began (no pauses).
//   stage::EventQueue::frame the stage frame: dispatches since the script loaded.
//   Pacer::count             frames in the current frame-rate window.
// and the ages of objects and fades are differences of GameState::clock.
#pragma once

#include "engine/frame_step.h"
#include "engine/glyph_text.h"
#include "engine/music.h"
#include "engine/pause_menu.h"
#include "engine/report.h"
#include "engine/system.h"
#include "engine/viewer.h"
