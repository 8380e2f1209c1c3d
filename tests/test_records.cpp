// The score table, replays and the configuration, written and read back
// through the end of a game as records settles it (the results screen that
// follows is the menus' and tested with them).
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "core/core.h"
#include "fixtures.h"
#include "input_reset.h"
#include "media/media.h"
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
        fixtures::ResetInput({Z, NoPad});
        LoadScoreTable();
    }
    void TearDown() override {
        DiscardRecording();
        fixtures::ResetInput();
        media::End();
        ASSERT_EQ(chdir(old_), 0);
        fixtures::RemoveAll(dir_);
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
        SettleGame(score, false);
        EXPECT_FALSE(g_input.recording);
    }
    std::string Name(int i) { return TableEntryAt(i).name; }
    char old_[4096];
    std::string dir_;
};
uint32_t Records::step_ = 0;

// A file system that fails one kind of step for the paths holding `part`, as
// a full disk would, for as long as it lives.
class FailingStep {
public:
    FailingStep(FileStep step, const std::string& part, int cause = ENOSPC) {
        step_ = step, part_ = part, cause_ = cause;
        g_player_files.fault = Fail;
    }
    ~FailingStep() { g_player_files.fault = nullptr; }

private:
    static bool Fail(FileStep step, const std::string& path) {
        if (step != step_ || path.find(part_) == std::string::npos) return false;
        errno = cause_;
        return true;
    }
    static inline FileStep step_;
    static inline std::string part_;
    static inline int cause_;
};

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
    const std::string replay = fixtures::ReadFile(ReplayPath("2009_01_01_00_00_00"));
    for (FileStep step : {FileStep::kCreate, FileStep::kWrite, FileStep::kFlush, FileStep::kRename}) {
        FailingStep fail(step, "/.sd.qv.");  // the table cannot be written now
        testing::internal::CaptureStderr();
        Game(100, 9);
        testing::internal::GetCapturedStderr();
        // The dropped replay is back in its place, byte for byte; the game's
        // own, named by no table, is ours and goes.
        EXPECT_EQ(fixtures::ReadFile(ReplayPath("2009_01_01_00_00_00")), replay) << int(step);
        EXPECT_FALSE(FileExists(ReplayPath("2009_01_01_00_00_09"))) << int(step);
        EXPECT_EQ(Name(4), "2009_01_01_00_00_00");
    }
}

TEST_F(Records, AGameWhoseReplayCannotBeWrittenIsNotEntered) {
    Game(10, 0);
    std::string table = fixtures::ReadFile(TablePath());
    // The replay's write fails, as on a full disk.
    FailingStep fail(FileStep::kWrite, "/.r2009_01_01_00_00_05.qv.");
    testing::internal::CaptureStderr();
    Game(100, 5);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("r2009_01_01_00_00_05.qv: cannot save (write: No space left on device)"), std::string::npos)
        << err;
    EXPECT_NE(err.find("not entered"), std::string::npos) << err;
    EXPECT_EQ(Name(0), "2009_01_01_00_00_00");
    EXPECT_EQ(TableEntryAt(1).name[0], '\0');
    EXPECT_EQ(fixtures::ReadFile(TablePath()), table);
    EXPECT_FALSE(FileExists(ReplayPath("2009_01_01_00_00_05")));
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
}

// A name shared only with the entry that drops out is not taken either: the
// table on disk names that replay until the new table is written, and that
// write may fail (a full disk).
TEST_F(Records, ANewGameNeverWritesOverAReplayTheTableOnDiskNames) {
    for (int s = 0; s < 5; ++s) Game(10 + s, s, s + 1);
    ASSERT_EQ(Name(4), "2009_01_01_00_00_00");
    std::map<std::string, std::string> named;
    for (int i = 0; i < kTableSize; ++i) named[Name(i)] = fixtures::ReadFile(ReplayPath(TableEntryAt(i).name));
    const std::string table = fixtures::ReadFile(TablePath());
    {
        FailingStep fail(FileStep::kRename, "/.sd.qv.");
        testing::internal::CaptureStderr();
        Game(100, 0, 9);  // starts in the fifth entry's second
        testing::internal::GetCapturedStderr();
    }
    ASSERT_EQ(fixtures::ReadFile(TablePath()), table);
    for (auto& [name, bytes] : named) EXPECT_EQ(fixtures::ReadFile(ReplayPath(name.c_str())), bytes) << name;
    // The game took the next free second; once the table is written, the
    // dropped entry's replay goes and the new one is named.
    Game(200, 0, 9);
    EXPECT_EQ(Name(0), "2009_01_01_00_00_05");
    EXPECT_EQ(FileSize(ReplayPath("2009_01_01_00_00_05")), 80 + 9 * 8);
    EXPECT_FALSE(FileExists(ReplayPath("2009_01_01_00_00_00")));
}

// A table save stopped at any step, by a kill or by the step failing (a full
// disk, an I/O error), leaves the save folder so that the next start settles
// it: every replay the table names is in place and whole, no replay of ours
// is left that no entry names, no temporary of ours stays, and the player's
// own files are untouched. The save runs in a child, stopped at step k, for
// every k until a save runs through.
// Stops the save at its step number `at`: a kill, or the step failing.
struct StopAt {
    static inline int at = 0, steps = 0;
    static inline bool kill = false;
    static bool Hook(FileStep, const std::string&) {
        if (steps++ != at) return false;
        if (kill) _exit(9);
        errno = EIO;
        return true;
    }
};

std::vector<std::string> FolderNames(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

TEST_F(Records, ATableSaveStoppedAtAnyStepLeavesNothingNobodyWillRemove) {
    for (int s = 0; s < 5; ++s) Game(10 + s, s, s + 1);  // full: the next game drops the fifth
    fixtures::WriteFile(ReplayPath("2009_01_01_00_00_40"), "a friend's replay");
    const std::string pristine = dir_ + "/pristine";
    ASSERT_EQ(fixtures::Run({"cp", "-a", "data/sd", pristine}), 0);
    int runs = 0;
    for (bool kill : {true, false}) {
        bool through = false;
        for (int at = 0; !through; ++at) {
            StopAt::at = at, StopAt::steps = 0, StopAt::kill = kill;
            const pid_t child = fork();
            if (child == 0) {
                g_player_files.fault = StopAt::Hook;
                testing::internal::CaptureStderr();
                Game(100, 20, 3);
                _exit(StopAt::steps > at ? 1 : 0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            through = WEXITSTATUS(status) == 0;
            ++runs;
            const std::string how = (kill ? "killed before step " : "failed at step ") + std::to_string(at);
            // The next start.
            LoadScoreTable();
            TidySaveFolder();
            const bool entered = Name(0) == "2009_01_01_00_00_20";
            EXPECT_EQ(Name(4), entered ? "2009_01_01_00_00_01" : "2009_01_01_00_00_00") << how;
            if (through) { EXPECT_TRUE(entered) << how; }
            // Beside them: the recent games' folder, and a record by each replay.
            std::set<std::string> named = {"sd.qv", "r2009_01_01_00_00_40.qv", "recent"};
            for (int i = 0; i < kTableSize; ++i) {
                named.insert("r" + Name(i) + ".qv");
                named.insert("r" + Name(i) + ".json");
                EXPECT_EQ(ReplayEventsFromSize(FileSize(ReplayPath(TableEntryAt(i).name))), TableEntryAt(i).events)
                    << how << ": " << Name(i);
            }
            for (const std::string& f : FolderNames("data/sd")) EXPECT_TRUE(named.count(f)) << how << ": " << f;
            EXPECT_EQ(fixtures::ReadFile(ReplayPath("2009_01_01_00_00_40")), "a friend's replay") << how;
            fixtures::RemoveAll("data/sd");
            ASSERT_EQ(fixtures::Run({"cp", "-a", pristine, "data/sd"}), 0);
            LoadScoreTable();
        }
    }
    EXPECT_GT(runs, 20);
}

// A table entry's name becomes a file name: anything but a name the game
// makes is a damaged table, refused before any file is opened, written or
// deleted for it.
TEST_F(Records, ATableNameThatIsNotAReplayNameIsADamagedTable) {
    const std::string bad[] = {"/../../victim",
                               "../victim",
                               "2009_01_01/00_00_00",
                               "2009_01_01_00_00_0x",
                               std::string(20, '9'),
                               "2009_01_01_00_00_00\n",
                               std::string("2009_01_01_00_00_\0009", 20),
                               "\x1b[2J"};
    fixtures::WriteFile("data/victim.qv", "not the game's");
    for (const std::string& name : bad) {
        uint8_t payload[140] = {};
        memcpy(payload + 4, name.data(), std::min<size_t>(name.size(), 20));
        ASSERT_EQ(WriteSaveFile(TablePath(), payload, sizeof payload), WriteResult::kSaved);
        EXPECT_EXIT(LoadScoreTable(), ::testing::ExitedWithCode(1),
                    "lun-tavo: data/sd/sd.qv: damaged \\(an entry's name is not a replay name\\)")
            << name;
    }
    EXPECT_EQ(fixtures::ReadFile("data/victim.qv"), "not the game's");
    // Empty entries and the game's own names pass.
    uint8_t payload[140] = {};
    memcpy(payload + 28 + 4, "2009_01_01_00_00_00", 19);
    ASSERT_EQ(WriteSaveFile(TablePath(), payload, sizeof payload), WriteResult::kSaved);
    LoadScoreTable();
    EXPECT_EQ(Name(1), "2009_01_01_00_00_00");
}

// A folder flush that fails after the table's rename: the new table is what
// the next start reads, so the game is entered and stays entered.
TEST_F(Records, AFailedFolderFlushAfterTheRenameIsSavedNotYetDurable) {
    for (int s = 0; s < 5; ++s) Game(10 + s, s);
    std::string err;
    {
        FailingStep fail(FileStep::kFlushFolder, "data/sd", EIO);
        testing::internal::CaptureStderr();
        Game(100, 9);
        err = testing::internal::GetCapturedStderr();
    }
    EXPECT_NE(err.find("saved, but its folder could not be flushed"), std::string::npos) << err;
    EXPECT_EQ(err.find("not entered"), std::string::npos) << err;
    EXPECT_EQ(Name(0), "2009_01_01_00_00_09");
    EXPECT_EQ(FileSize(ReplayPath("2009_01_01_00_00_09")), 80);
    // The dropped replay waits aside for the next start: the table that start
    // reads decides (here the new one, which does not name it).
    EXPECT_FALSE(FileExists(ReplayPath("2009_01_01_00_00_00")));
    LoadScoreTable();
    TidySaveFolder();
    EXPECT_EQ(Name(0), "2009_01_01_00_00_09");
    EXPECT_FALSE(FileExists(ReplayPath("2009_01_01_00_00_00")));
    Game(50, 10);
    LoadScoreTable();
    EXPECT_EQ(Name(0), "2009_01_01_00_00_09");
    EXPECT_EQ(Name(1), "2009_01_01_00_00_10");
}

// What a crafted table cannot make the game delete or misread.
TEST_F(Records, CraftedTablesAndReplaysAreRefusedBeforeAnythingIsDeleted) {
    // Two entries naming one replay: when one dropped out, its replay would go
    // while the other still named it.
    uint8_t payload[140] = {};
    memcpy(payload + 4, "2009_01_01_00_00_00", 19);
    memcpy(payload + 28 + 4, "2009_01_01_00_00_00", 19);
    ASSERT_EQ(WriteSaveFile(TablePath(), payload, sizeof payload), WriteResult::kSaved);
    EXPECT_EXIT(LoadScoreTable(), ::testing::ExitedWithCode(1), "sd.qv: damaged \\(two entries name one replay\\)");
    // A table at a link whose target is missing (a synced folder not yet
    // mounted) is not an empty table.
    unlink(TablePath().c_str());
    ASSERT_EQ(symlink("/nonexistent/lt-sd.qv", TablePath().c_str()), 0);
    EXPECT_EXIT(LoadScoreTable(), ::testing::ExitedWithCode(1), "sd.qv: cannot be read");
    unlink(TablePath().c_str());
    // A replay the table names that is a FIFO or a folder: named as what it is.
    mkfifo("data/sd/r2009_01_01_00_00_01.qv", 0644);
    EXPECT_EXIT(LoadReplay("data/sd/r2009_01_01_00_00_01.qv", 0), ::testing::ExitedWithCode(1),
                "r2009_01_01_00_00_01.qv: not a regular file");
    mkdir("data/sd/r2009_01_01_00_00_02.qv", 0755);
    EXPECT_EXIT(LoadReplay("data/sd/r2009_01_01_00_00_02.qv", 0), ::testing::ExitedWithCode(1),
                "r2009_01_01_00_00_02.qv: not a regular file");
}

// A replay of the game's name form that no entry names is the player's (one
// copied in from a backup or a friend): a new game of that second takes the
// next free one instead of writing over it.
TEST_F(Records, AReplayNoEntryNamesIsThePlayersAndNeverWrittenOver) {
    fixtures::WriteFile(ReplayPath("2009_01_01_00_00_03"), "a friend's replay");
    Game(10, 3);
    EXPECT_EQ(Name(0), "2009_01_01_00_00_04");
    EXPECT_EQ(fixtures::ReadFile(ReplayPath("2009_01_01_00_00_03")), "a friend's replay");
}

// Whatever stands at a temporary's name (a link to a file outside, another
// copy's temporary, an older version's leftover) is passed over: never
// written through, never removed. The file outside keeps its bytes.
TEST_F(Records, WritesPassOverWhateverStandsAtATemporarysName) {
    const std::string outside = dir_ + "/outside";
    fixtures::WriteFile(outside, "the player's own file");
    fixtures::MakeDirs("data/sd");
    std::vector<std::string> planted;
    for (const char* target : {"sd.qv", "cfg.qv", "r2009_01_01_00_00_00.qv"}) {
        planted.push_back(SavePath(target) + ".tmp");
        for (int n = 0; n < 3; ++n) planted.push_back(TemporaryPath(SavePath(target), n));
    }
    for (const std::string& tmp : planted) ASSERT_EQ(symlink(outside.c_str(), tmp.c_str()), 0) << tmp;
    Game(10, 0);
    SaveConfig(6, 4);
    EXPECT_EQ(fixtures::ReadFile(outside), "the player's own file");
    struct stat st;
    for (const std::string& tmp : planted) EXPECT_TRUE(lstat(tmp.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << tmp;
    EXPECT_EQ(FileSize(TablePath()), 216);
    EXPECT_EQ(FileSize(ConfigPath()), 84);
    EXPECT_EQ(FileSize(ReplayPath("2009_01_01_00_00_00")), 80);
}

// A temporary's name says whose it is: the one function that names it and
// its reading agree, and no other name reads as one.
TEST(PlayerFiles, ATemporarysNameSaysWhoseItIs) {
    std::string target;
    long process = 0;
    const std::string made = TemporaryPath("data/sd/r2009_01_01_00_00_00.qv", 7);
    EXPECT_EQ(FolderOf(made), "data/sd");
    ASSERT_TRUE(TemporaryTarget(NameOf(made), &target, &process)) << made;
    EXPECT_EQ(target, "r2009_01_01_00_00_00.qv");
    EXPECT_EQ(process, long(getpid()));
    EXPECT_EQ(TemporaryPath("best.webm", 0), ".best.webm." + std::to_string(getpid()) + "-0.tmp");
    for (const char* other :
         {"sd.qv.tmp", ".sd.qv.tmp", ".sd.qv.12.tmp", ".sd.qv.-0.tmp", ".sd.qv.12-.tmp", ".sd.qv.x2-0.tmp",
          ".sd.qv.0-0.tmp", ".sd.qv.12-0.tmp.old", "..12-0.tmp", ".12-0.tmp", ".sd.qv.99999999999-0.tmp"})
        EXPECT_FALSE(TemporaryTarget(other, &target, &process)) << other;
    // A temporary of this process's number that it does not hold is an
    // earlier process's; one it holds is a save under way.
    EXPECT_TRUE(TemporaryIsStale(".sd.qv." + std::to_string(getpid()) + "-0.tmp"));
    EXPECT_TRUE(TemporaryIsStale(".sd.qv.2147483646-0.tmp"));
    EXPECT_FALSE(TemporaryIsStale(".sd.qv.1-0.tmp"));  // a process that runs
    const std::string dir = fixtures::TempDir("held");
    PendingFile held;
    ASSERT_TRUE(held.Open(dir + "/sd.qv"));
    EXPECT_FALSE(TemporaryIsStale(NameOf(held.temporary())));
    RemoveStaleTemporaries(dir, IsSaveFileName);
    EXPECT_TRUE(FileExists(held.temporary()));
    held.Abandon();
    EXPECT_FALSE(FileExists(dir + "/sd.qv"));
}

// A read takes only a regular file within its cap, sized before anything is
// allocated, and never waits on what it opens.
TEST(PlayerFiles, ReadsTakeRegularFilesWithinTheirCap) {
    const std::string dir = fixtures::TempDir("reads");
    fixtures::WriteFile(dir + "/at-cap", std::string(100, 'a'));
    fixtures::WriteFile(dir + "/over-cap", std::string(101, 'a'));
    fixtures::WriteFile(dir + "/empty", "");
    ASSERT_EQ(truncate((fixtures::WriteFile(dir + "/huge", ""), dir + "/huge").c_str(), int64_t(1) << 40), 0);
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink((dir + "/nowhere").c_str(), (dir + "/dangling").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/at-cap").c_str(), (dir + "/link").c_str()), 0);
    fixtures::MakeDirs(dir + "/folder");
    const std::pair<std::string, ReadResult> cases[] = {
        {dir + "/at-cap", ReadResult::kRead},       {dir + "/empty", ReadResult::kRead},
        {dir + "/link", ReadResult::kRead},         {dir + "/over-cap", ReadResult::kTooLarge},
        {dir + "/huge", ReadResult::kTooLarge},     {dir + "/fifo", ReadResult::kNotRegular},
        {dir + "/folder", ReadResult::kNotRegular}, {"/dev/zero", ReadResult::kNotRegular},
        {dir + "/dangling", ReadResult::kFailed},   {dir + "/missing", ReadResult::kMissing},
    };
    for (const auto& [path, result] : cases) {
        std::string out = "stale";
        EXPECT_EQ(ReadPlayerFile(path, 100, &out), result) << path;
        EXPECT_EQ(out.size(), result == ReadResult::kRead ? fixtures::ReadFile(path).size() : 0u) << path;
    }
    fixtures::RemoveAll(dir);
}

// A move never replaces what is at its target, a dangling link included.
TEST(PlayerFiles, AMoveNeverReplacesAnything) {
    const std::string dir = fixtures::TempDir("moves");
    fixtures::WriteFile(dir + "/a", "a");
    fixtures::WriteFile(dir + "/taken", "taken");
    ASSERT_EQ(symlink((dir + "/nowhere").c_str(), (dir + "/dangling").c_str()), 0);
    for (const char* target : {"/taken", "/dangling"}) {
        EXPECT_FALSE(MovePlayerFile(dir + "/a", dir + target)) << target;
        EXPECT_EQ(errno, EEXIST) << target;
    }
    EXPECT_EQ(fixtures::ReadFile(dir + "/taken"), "taken");
    EXPECT_FALSE(FileExists(dir + "/nowhere"));
    EXPECT_TRUE(MovePlayerFile(dir + "/a", dir + "/b"));
    EXPECT_EQ(fixtures::ReadFile(dir + "/b"), "a");
    EXPECT_FALSE(FileExists(dir + "/a"));
    // A commit that may not replace keeps the file that is there.
    PendingFile file;
    ASSERT_TRUE(file.Open(dir + "/taken", {.make_folders = false, .replace = false}));
    ASSERT_TRUE(file.Write("new", 3));
    EXPECT_EQ(file.Commit(), WriteResult::kFailed);
    file.Abandon();
    EXPECT_EQ(fixtures::ReadFile(dir + "/taken"), "taken");
    fixtures::RemoveAll(dir);
}

TEST(PlayerFiles, MessagesQuoteValuesEscapedAndCutShort) {
    const std::pair<std::string, std::string> cases[] = {
        {"W", "\"W\""},
        {"a\nb", "\"a\\x0ab\""},
        {"\x1b[2J", "\"\\x1b[2J\""},
        {"\xc2\x9b"
         "31m",
         "\"\\xc2\\x9b31m\""},
        {std::string(1000000, 'x'), "\"" + std::string(40, 'x') + "\"..."},
        {std::string(39, 'x') + "\xc3\xa9", "\"" + std::string(39, 'x') + "\"..."},  // never half a letter
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae",
         "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae\""},  // letters as they are
        {"\x9b"
         "31m\x85",
         "\"\\x9b31m\\x85\""},                                             // C1 as raw bytes
        {"\xc2\x85\xc2\x9f\xc2\xa0", "\"\\xc2\\x85\\xc2\\x9f\xc2\xa0\""},  // U+0085, U+009F; U+00A0 is no control
        {"\xff\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xe2\x82",  // no character, overlong, surrogate, past U+10FFFF, cut
                                                              // off
         "\"\\xff\\xc0\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80\\xe2\\x82\""},
        {"\x7f\\", "\"\\x7f\\x5c\""},
        {std::string(100, '\x80'), "\"" +
                                       [] {
                                           std::string s;
                                           for (int i = 0; i < 40; ++i) s += "\\x80";
                                           return s;
                                       }() +
                                       "\"..."},  // a run of stray bytes is cut, not emptied
    };
    for (const auto& [value, quoted] : cases) EXPECT_EQ(Quoted(value), quoted);
}

// Without a usable HOME (unset, or relative, which would put the player's
// files wherever the game was started) every folder is under the password
// database's home.
TEST(PlayerFiles, FoldersFallBackToThePasswordDatabasesHome) {
    const char* saved_home = getenv("HOME");
    const std::string home = saved_home ? saved_home : "";
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    for (const char* bad : {static_cast<const char*>(""), "relative/home", static_cast<const char*>(nullptr)}) {
        if (bad)
            setenv("HOME", bad, 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(PlayerHome()[0], '/') << (bad ? bad : "unset");
        const std::string under = PlayerHome() == "/" ? "" : PlayerHome();
        EXPECT_EQ(DataFolder(), under + "/.local/share/lun-tavo");
        EXPECT_EQ(ConfigFolder(), under + "/.config/lun-tavo");
    }
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(ConfigFolder(), "/home/someone/.config/lun-tavo");
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(ConfigFolder(), "/xdg/lun-tavo");
    setenv("XDG_CONFIG_HOME", "xdg-relative", 1);
    EXPECT_EQ(ConfigFolder(), "/home/someone/.config/lun-tavo");
    unsetenv("XDG_CONFIG_HOME");
    if (saved_home) setenv("HOME", home.c_str(), 1);
}

TEST(Names, ReplayNamesAndResourcePaths) {
    EXPECT_TRUE(IsReplayName("2009_01_01_00_00_00"));
    EXPECT_FALSE(IsReplayName("2009_01_01_00_00_0"));
    EXPECT_FALSE(IsReplayName("2009_01_01_00_00_00", 19));  // no room for the end
    for (const char* p : {"data/res/game/a.jpg", "data/res/listen/t.ogg"}) EXPECT_TRUE(core::IsResourcePath(p)) << p;
    for (const char* p : {"/etc/passwd", "data/res/../../x", "data/res/a/../b", "data/res//a", "data/res/",
                          "data/resx/a", "data/res/./a", "data/res/a\nb", "", "data/res/a/",
                          "data/res/..\\..\\..\\x.png", "data/res/a\\..\\..\\..\\x", "data\\res\\..\\..\\x"})
        EXPECT_FALSE(core::IsResourcePath(p)) << p;
    EXPECT_EQ(core::Printable("a\nb\x1b[0m\\c"), "a\\x0ab\\x1b[0m\\x5cc");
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
    fixtures::RemoveAll("data/sd");
    fixtures::WriteFile("data/sd", "a file where the folder should be");
    testing::internal::CaptureStderr();
    EXPECT_EQ(WriteSaveFile(TablePath(), reinterpret_cast<const uint8_t*>("x"), 1), WriteResult::kFailed);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("data/sd/sd.qv\": cannot save (create folder: Not a directory)"), std::string::npos) << err;
    // Every failure says its cause, the next file's and another folder's too.
    fixtures::WriteFile("other", "a file");
    testing::internal::CaptureStderr();
    EXPECT_EQ(WriteSaveFile(ConfigPath(), reinterpret_cast<const uint8_t*>("x"), 1), WriteResult::kFailed);
    EXPECT_EQ(WritePlayerFile("other/deeper/f", "x"), WriteResult::kFailed);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("data/sd/cfg.qv\": cannot save (create folder: Not a directory)"), std::string::npos) << err;
    EXPECT_NE(err.find("other/deeper/f\": cannot save (create folder: Not a directory)"), std::string::npos) << err;
    unlink("data/sd");
}

TEST_F(Records, LeavingThroughThePauseMenuRecordsNothing) {
    media::SetCalendarStart(1230768000);
    OpenGameRecord();
    SettleGame(500, true);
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

namespace {

std::vector<std::string> SortedNames(const std::string& dir) {
    std::vector<std::string> names = FolderNames(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Every game that ends is kept in recent/ with its record, whatever its
// score; the 21st drops the oldest of the game's own names and nothing else.
TEST_F(Records, RecentKeepsTheLastTwentyGamesWhateverTheirScoreAndTouchesNothingElse) {
    ASSERT_TRUE(MakeFolders(RecentFolder()));
    fixtures::WriteFile(RecentFolder() + "/notes.txt", "mine");
    fixtures::WriteFile(RecentFolder() + "/r1999_01_01_00_00_00.json", "not a record");
    for (int s = 0; s < 22; ++s) Game(s % 3, 60 * s, 2);  // low scores: most miss the table
    std::vector<std::string> names = SortedNames(RecentFolder());
    std::vector<std::string> replays;
    for (const std::string& n : names)
        if (n.size() > 3 && n.compare(n.size() - 3, 3, ".qv") == 0) replays.push_back(n);
    ASSERT_EQ(replays.size(), size_t(kRecentKept));
    EXPECT_EQ(replays.front(), "r2009_01_01_00_02_00.qv");  // the first two games went
    EXPECT_EQ(replays.back(), "r2009_01_01_00_21_00.qv");
    for (const std::string& r : replays) {
        ReplayRecord record;
        EXPECT_EQ(ReadReplayRecord(RecentFolder() + "/" + r, &record), RecordState::kSameData) << r;
        EXPECT_EQ(record.kind, "game");
        EXPECT_EQ(ReplayEventsFromSize(FileSize(RecentFolder() + "/" + r)), 2) << r;
    }
    EXPECT_EQ(fixtures::ReadFile(RecentFolder() + "/notes.txt"), "mine");
    EXPECT_EQ(fixtures::ReadFile(RecentFolder() + "/r1999_01_01_00_00_00.json"), "not a record");
    EXPECT_EQ(names.size(), 2 * size_t(kRecentKept) + 2);
    // The table keeps its own five, each with its record beside it.
    for (int i = 0; i < kTableSize; ++i)
        EXPECT_EQ(ReadReplayRecord(ReplayPath(TableEntryAt(i).name)), RecordState::kSameData) << i;
}

// A game that was left through the pause menu is not a game that ended.
TEST_F(Records, AGameLeftIsNotKeptAmongTheRecentOnes) {
    media::SetCalendarStart(1230768000);
    OpenGameRecord();
    SettleGame(500, true);
    EXPECT_TRUE(FolderNames(RecentFolder()).empty());
}

// What the list finds in the player's folders: each entry a row that says
// what it is, nothing followed, nothing deleted, a foreign file never read.
TEST_F(Records, HostileEntriesInTheReplaysFolderAreEachARowThatSaysWhatTheyAre) {
    Game(300, 0, 4);
    const std::string table_replay = ReplayPath(TableEntryAt(0).name);
    const std::string good = fixtures::ReadFile(table_replay);
    const std::string dir = ImportFolder();
    ASSERT_TRUE(MakeFolders(dir + "/a folder"));
    const std::string outside = dir_ + "/outside.qv";
    fixtures::WriteFile(outside, good);
    struct Case {
        const char* name;
        ListState state;
    };
    const Case cases[] = {
        {"empty.qv", ListState::kForeign}, {"a folder", ListState::kFolder},  {"fifo.qv", ListState::kNotRegular},
        {"link.qv", ListState::kLink},     {"huge.qv", ListState::kTooLarge}, {"cut.qv", ListState::kDamaged},
        {"friend.qv", ListState::kReplay}, {"other.qv", ListState::kReplay},  {"odd size.qv", ListState::kForeign},
    };
    fixtures::WriteFile(dir + "/empty.qv", "");
    ASSERT_EQ(mkfifo((dir + "/fifo.qv").c_str(), 0644), 0);
    ASSERT_EQ(symlink(outside.c_str(), (dir + "/link.qv").c_str()), 0);
    fixtures::WriteFile(dir + "/huge.qv", "");
    ASSERT_EQ(truncate((dir + "/huge.qv").c_str(), int64_t(1) << 30), 0);  // sparse: nothing on disk
    std::string cut = good;
    cut[10] ^= 0x55;
    fixtures::WriteFile(dir + "/cut.qv", cut);
    fixtures::WriteFile(dir + "/friend.qv", good);
    fixtures::WriteFile(dir + "/other.qv", good);
    ReplayRecord other = RecordOfThisGame("game", "frames=1 score=0 lives=2 stage=0 cleared=0");
    other.data = "0123456789abcdef";
    ASSERT_TRUE(WriteReplayRecord(dir + "/other.qv", other));
    fixtures::WriteFile(dir + "/odd size.qv", good + "x");
    // Stand-in for the game's digest: the record above names other data.
    g_replay_records.course_digest = [] { return std::string("fedcba9876543210"); };
    const std::vector<std::string> before = SortedNames(dir);
    const std::vector<ListedReplay> rows = ListReplays();
    std::map<std::string, ListedReplay> by_name;
    for (const ListedReplay& r : rows)
        if (r.kind == ListKind::kImported) by_name[r.name] = r;
    ASSERT_EQ(by_name.size(), std::size(cases));
    for (const Case& c : cases) {
        ASSERT_TRUE(by_name.count(c.name)) << c.name;
        EXPECT_EQ(int(by_name[c.name].state), int(c.state)) << c.name;
        EXPECT_NE(StateWords(c.state), nullptr);
    }
    EXPECT_TRUE(by_name["other.qv"].other_data);
    EXPECT_FALSE(by_name["friend.qv"].other_data);
    EXPECT_EQ(rows.front().kind, ListKind::kBest);
    // Only a file may go, and only by the player's choice: never a folder, a
    // link (nor what it points at) or a table entry's replay.
    EXPECT_FALSE(DeleteListedReplay(by_name["a folder"]));
    EXPECT_FALSE(DeleteListedReplay(by_name["link.qv"]));
    EXPECT_FALSE(DeleteListedReplay(rows.front()));
    EXPECT_EQ(SortedNames(dir), before);
    EXPECT_EQ(fixtures::ReadFile(outside), good);
    EXPECT_EQ(fixtures::ReadFile(table_replay), good);
    EXPECT_TRUE(DeleteListedReplay(by_name["other.qv"]));
    EXPECT_FALSE(PlayerFileExists(dir + "/other.qv"));
    EXPECT_FALSE(PlayerFileExists(dir + "/other.json"));
    g_replay_records.course_digest = nullptr;
}
