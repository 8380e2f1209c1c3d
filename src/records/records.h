// Records: the input step and its recording, replay files, the save-file
// envelope, the score table's data and rules, the configuration file, and
// the player's settings.
//
// Owns: g_input (input.h: buttons, press states, the replay event list and
// its flags, and where input comes from), g_record (replay.h: the game in
// progress's table name) and the recording in progress (replay.cpp), the
// score table (score_table.cpp), the save folder (save_file.cpp) and
// g_settings (settings.h: the player's settings in force and their file).
#pragma once

#include "records/config.h"
#include "records/input.h"
#include "records/replay.h"
#include "records/save_file.h"
#include "records/score_table.h"
#include "records/settings.h"
