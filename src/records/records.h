// Records: the input step and its recording, replay files, the save-file
// envelope, the score table's data and rules, the configuration file, and
// the player's settings, and the one path every file of the player's takes
// (player_files.h).
//
// Owns: g_input (input.h: buttons, press states, the replay event list and
// its flags, and where input comes from), g_record (replay.h: the game in
// progress's table name) and the recording in progress (replay.cpp), the
// score table (score_table.cpp), g_settings (settings.h: the player's
// settings in force and their file) and g_player_files (player_files.h: the
// folders and how the player's files are flushed).
#pragma once

#include "records/config.h"
#include "records/input.h"
#include "records/player_files.h"
#include "records/practice_record.h"
#include "records/replay.h"
#include "records/replay_library.h"
#include "records/replay_record.h"
#include "records/save_file.h"
#include "records/score_table.h"
#include "records/settings.h"
#include "records/settings_notices.h"
