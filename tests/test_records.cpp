// The score table, replays and the configuration, written and read back
// through the end of a game as the game ends it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine/engine.h"
#include "fixtures.h"
#include "game/game.h"
#include "media/media.h"
#include "menus/menus.h"
#include "records/records.h"

namespace {

using namespace records;

// In a fresh game folder, with the headless platform and scripted Z presses.
class Records : public ::testing::Test {
protected:
    static uint32_t step_;
    static bool Z(int code) { return code == media::kKeyZ && (step_++ % 2 == 0); }
    static uint32_t NoPad() { return 0; }
    void SetUp() override {
        ASSERT_TRUE(getcwd(old_, sizeof old_));
        dir_ = fixtures::TempDir("records");
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        media::Config c;
        c.headless = true;
        ASSERT_EQ(media::Start(c), media::StartResult::kOk);
        // A fresh clock and a fresh pacer: the games' names are their start times.
        engine::g_frame.pacer = engine::Pacer{};
        g_input = Input{};
        SetInputSource({Z, NoPad});
        engine::g_system.return_to_title = false;
        LoadScoreTable();
    }
    void TearDown() override {
        DiscardRecording();
        SetInputSource({media::KeyHeld, media::JoypadState});
        media::End();
        ASSERT_EQ(chdir(old_), 0);
        fixtures::Run("rm -rf " + dir_);
    }
    // A recorded game that ended with this score, started at `second`, with
    // `events` button changes.
    void Game(int32_t score, int second, int events = 0) {
        media::SetCalendarStart(1230768000 + second);
        OpenGameRecord();
        ASSERT_TRUE(g_input.recording);
        for (int32_t f = 0; f < events; ++f) {
            g_input.events.push_back({f, f & 63});
            g_input.event_count++;
        }
        menus::EndOfGame(score);
        EXPECT_FALSE(g_input.recording);
    }
    std::string Name(int i) { return TableEntryAt(i).name; }
    char old_[4096];
    std::string dir_;
};
uint32_t Records::step_ = 0;

TEST_F(Records, FilesHaveTheirSizes) {
    Game(0, 0);  // no events
    EXPECT_EQ(FileSize(ReplayPath("2009_01_01_00_00_00")), 80);
    EXPECT_EQ(FileSize(TablePath()), 216);
    SaveConfig(6, 4);
    EXPECT_EQ(FileSize(ConfigPath()), 84);
    uint8_t p[8];
    ReadSaveFile(ConfigPath(), p, 8);
    EXPECT_EQ(p[0], 6);
    EXPECT_EQ(p[4], 4);
}

TEST_F(Records, TableOrderTiesAndScoresTooLow) {
    Game(0, 1);  // an empty table takes even 0, in first place
    EXPECT_EQ(Name(0), "2009_01_01_00_00_01");
    Game(50, 2);
    Game(50, 3);  // a tie with the best goes above it
    EXPECT_EQ(Name(0), "2009_01_01_00_00_03");
    EXPECT_EQ(Name(1), "2009_01_01_00_00_02");
    Game(40, 4);
    Game(30, 5);
    EXPECT_EQ(TableEntryAt(4).score, 0);
    std::string table = fixtures::ReadFile(TablePath());
    Game(-1, 6);  // below the fifth: nothing changes on disk
    EXPECT_EQ(fixtures::ReadFile(TablePath()), table);
    EXPECT_FALSE(FileExists(ReplayPath("2009_01_01_00_00_06")));
    // A score equal to the fifth enters and pushes the old fifth out, with its replay.
    EXPECT_TRUE(FileExists(ReplayPath("2009_01_01_00_00_01")));
    Game(0, 7);
    EXPECT_EQ(Name(4), "2009_01_01_00_00_07");
    EXPECT_FALSE(FileExists(ReplayPath("2009_01_01_00_00_01")));
    // The table survives a restart.
    LoadScoreTable();
    EXPECT_EQ(TableEntryAt(0).score, 50);
    EXPECT_EQ(Name(4), "2009_01_01_00_00_07");
}

TEST_F(Records, TheDroppedReplayStaysWhenTheNewTableCannotBeWritten) {
    for (int s = 0; s < 5; ++s) Game(10 + s, s);
    ASSERT_TRUE(FileExists(ReplayPath("2009_01_01_00_00_00")));
    mkdir("data/sd/sd.qv.tmp", 0755);  // the table cannot be written now
    Game(100, 9);
    EXPECT_TRUE(FileExists(ReplayPath("2009_01_01_00_00_00")));
    rmdir("data/sd/sd.qv.tmp");
}

TEST_F(Records, AGameWhoseReplayCannotBeWrittenIsNotEntered) {
    Game(10, 0);
    std::string table = fixtures::ReadFile(TablePath());
    // The replay's temporary name is taken by a folder: its write fails, as on
    // a full disk.
    mkdir("data/sd/r2009_01_01_00_00_05.qv.tmp", 0755);
    testing::internal::CaptureStderr();
    Game(100, 5);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not entered"), std::string::npos) << err;
    EXPECT_EQ(Name(0), "2009_01_01_00_00_00");
    EXPECT_EQ(TableEntryAt(1).name[0], '\0');
    EXPECT_EQ(fixtures::ReadFile(TablePath()), table);
    rmdir("data/sd/r2009_01_01_00_00_05.qv.tmp");
}

TEST_F(Records, AGameStartedInAKeptEntrysSecondNeverOverwritesItsReplay) {
    Game(10, 0);
    Game(20, 59);
    std::string kept = fixtures::ReadFile(ReplayPath("2009_01_01_00_00_59"));
    // The clock was set back: the next game starts in the same second, and so
    // does the one after.
    Game(30, 59, 1);
    Game(40, 59, 2);
    EXPECT_EQ(Name(0), "2009_01_01_00_01_01");
    EXPECT_EQ(Name(1), "2009_01_01_00_01_00");
    EXPECT_EQ(Name(2), "2009_01_01_00_00_59");
    EXPECT_EQ(fixtures::ReadFile(ReplayPath("2009_01_01_00_00_59")), kept);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ReplayEventsFromSize(FileSize(ReplayPath(TableEntryAt(i).name))), TableEntryAt(i).events) << i;
    // A name shared only with the entry that drops out is kept as it is.
    Game(50, 1);
    Game(60, 2);
    ASSERT_EQ(Name(4), "2009_01_01_00_00_59");  // the game of second 0 dropped out
    Game(70, 59, 3);
    EXPECT_EQ(Name(0), "2009_01_01_00_00_59");
    EXPECT_EQ(FileSize(ReplayPath("2009_01_01_00_00_59")), 80 + 3 * 8);
}

TEST_F(Records, NextSecondNamesCarryIntoMinutesDaysAndYears) {
    const std::pair<const char*, const char*> cases[] = {
        {"2009_01_01_00_00_00", "2009_01_01_00_00_01"},
        {"2009_01_01_00_00_59", "2009_01_01_00_01_00"},
        {"2008_02_28_23_59_59", "2008_02_29_00_00_00"},
        {"2009_12_31_23_59_59", "2010_01_01_00_00_00"},
    };
    for (auto [from, to] : cases) {
        char name[20];
        snprintf(name, sizeof name, "%s", from);
        NextSecondName(name);
        EXPECT_STREQ(name, to) << from;
    }
}

TEST_F(Records, AFolderThatCannotBeMadeIsNamedAsTheCause) {
    fixtures::Run("rm -rf data/sd");
    fixtures::WriteFile("data/sd", "a file where the folder should be");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteSaveFile(TablePath(), reinterpret_cast<const uint8_t*>("x"), 1));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Not a directory"), std::string::npos) << err;
    // Said once: the next save fails quietly.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteSaveFile(ConfigPath(), reinterpret_cast<const uint8_t*>("x"), 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    unlink("data/sd");
}

TEST_F(Records, StaleTemporariesOfOurNamesGoAtStart) {
    for (const char* f : {"sd.qv.tmp", "cfg.qv.tmp", "r2009_01_01_00_00_00.qv.tmp", "notes.tmp", "x.qv.tmp"})
        fixtures::WriteFile(std::string("data/sd/") + f, "partial");
    RemoveStaleTemporaries(SaveDir());
    EXPECT_FALSE(FileExists("data/sd/sd.qv.tmp"));
    EXPECT_FALSE(FileExists("data/sd/cfg.qv.tmp"));
    EXPECT_FALSE(FileExists("data/sd/r2009_01_01_00_00_00.qv.tmp"));
    EXPECT_TRUE(FileExists("data/sd/notes.tmp"));
    EXPECT_TRUE(FileExists("data/sd/x.qv.tmp"));
}

TEST_F(Records, LeavingThroughThePauseMenuRecordsNothing) {
    media::SetCalendarStart(1230768000);
    OpenGameRecord();
    engine::g_system.return_to_title = true;
    menus::EndOfGame(500);
    engine::g_system.return_to_title = false;
    EXPECT_FALSE(g_input.recording);
    EXPECT_FALSE(FileExists(TablePath()));
    EXPECT_FALSE(FileExists(ReplayPath("2009_01_01_00_00_00")));
}

TEST_F(Records, RecordedEventsComeBackFromTheFile) {
    media::SetCalendarStart(1230768000);
    OpenGameRecord();
    for (int32_t f = 0; f < 5; ++f) {
        g_input.events.push_back({f * 3, f & 63});
        g_input.event_count++;
    }
    std::string path = ReplayPath(g_record.name);
    WriteReplay();
    EXPECT_EQ(FileSize(path), 4 + 8 * 5 + 76);
    EXPECT_EQ(ReplayEventsFromSize(FileSize(path)), 5);
    LoadReplay(path, 5);
    ASSERT_TRUE(g_input.playing_back);
    ASSERT_EQ(g_input.events.size(), 5u);
    EXPECT_EQ(g_input.events[2].frame, 6);
    EXPECT_EQ(g_input.events[2].mask, 2);
    EndPlayback();
    EXPECT_FALSE(g_input.playing_back);
}

TEST_F(Records, DamagedSaveFilesAreFatalWithTheFileNamed) {
    fixtures::WriteFile(TablePath(), std::string(216, 'x'));
    EXPECT_EXIT(LoadScoreTable(), ::testing::ExitedWithCode(1), "data/sd/sd.qv");
    fixtures::WriteFile("data/sd/r1.qv", std::string(80 + 8 * 3, 'x'));
    // A count that does not fit the file is refused before anything is read.
    EXPECT_EXIT(LoadReplay("data/sd/r1.qv", 1 << 30), ::testing::ExitedWithCode(1), "r1.qv");
    EXPECT_EXIT(LoadReplay("data/sd/r1.qv", -1), ::testing::ExitedWithCode(1), "r1.qv");
    EXPECT_EQ(ReplayEventsFromSize(81), -1);
    EXPECT_EQ(ReplayEventsFromSize(79), -1);
}

}  // namespace
