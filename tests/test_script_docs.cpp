// docs/stage-scripts.md against the readers it describes: the command letters
// its tables list are exactly the ones the interpreters act on, and every
// example in it reads back as its notes say (the stage examples are also the
// shipped stages' own lines).
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <sstream>

#include "engine/engine.h"
#include "fixtures.h"
#include "game/game.h"
#include "media/media.h"
#include "menus/menus.h"
#include "stage/stage.h"
#include "stage_sim.h"

namespace {

const std::string kDoc = std::string(LT_SOURCE_DIR) + "/docs/stage-scripts.md";

// The lines of the document from the heading `from` to the next heading of the same level.
std::vector<std::string> Section(const std::string& from) {
    std::istringstream in(fixtures::ReadFile(kDoc));
    std::vector<std::string> out;
    bool inside = false;
    const std::string level = from.substr(0, from.find(' ') + 1);
    for (std::string line; std::getline(in, line);) {
        if (inside && line.rfind(level, 0) == 0) break;
        if (line == from) inside = true;
        if (inside) out.push_back(line);
    }
    EXPECT_FALSE(out.empty()) << "no section " << from;
    return out;
}

// The letters of a section's command table: rows that open with | `x` |.
// Every row of the table names one letter, and no letter has two rows.
std::set<char> TableLetters(const std::string& section) {
    std::set<char> letters;
    static const std::regex row(R"(^\| `(.)` \|)");
    std::smatch m;
    size_t rows = 0;
    for (const std::string& line : Section(section)) {
        if (line.rfind("| `", 0) == 0) ++rows;
        if (std::regex_search(line, m, row)) letters.insert(m[1].str()[0]);
    }
    EXPECT_GT(rows, 0u) << section;
    EXPECT_EQ(letters.size(), rows) << section << ": a row without a single letter, or a letter twice";
    return letters;
}

struct Example {
    std::string kind, file;
    int first_line = 0;
    std::vector<std::string> script, notes;  // each line split at its first run of two spaces
};

std::vector<Example> Examples(const std::string& kind) {
    std::istringstream in(fixtures::ReadFile(kDoc));
    std::vector<Example> out;
    Example* open = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (open && line == "```") {
            open = nullptr;
        } else if (open) {
            const size_t gap = line.find("  ");
            std::string note = gap == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', gap));
            open->script.push_back(line.substr(0, gap));
            open->notes.push_back(note);
        } else if (line.rfind("```" + kind + " ", 0) == 0) {
            std::istringstream head(line.substr(3));
            Example e;
            head >> e.kind >> e.file >> e.first_line;
            out.push_back(e);
            open = &out.back();
        }
    }
    EXPECT_FALSE(out.empty()) << "no " << kind << " example";
    return out;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// A scratch game folder holding one file, entered for the life of the object.
class InFolder {
public:
    InFolder(const std::string& path, const std::string& text) {
        EXPECT_TRUE(getcwd(old_, sizeof old_));
        const std::string dir = fixtures::TempDir("script-docs");
        fixtures::MakeDirs(dir + "/" + path.substr(0, path.rfind('/')));
        fixtures::WriteFile(dir + "/" + path, text);
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~InFolder() { EXPECT_EQ(chdir(old_), 0); }

private:
    char old_[4096];
};

// Whether a stage command with this letter changes anything at all.
bool StageLetterActs(char letter) {
    stage::Sim s;
    s.g.stage = 0;
    const int32_t args[4] = {400, -100, 0, 20};
    const float target = s.g.bg.target;
    stage::RunStageCommand(s.g, letter, 4, args);
    return !s.g.objects.empty() || s.g.stage != 0 || s.g.stage_load || s.g.bg.target != target;
}

TEST(ScriptDocs, TheStageCommandTableListsExactlyTheLettersTheInterpreterRuns) {
    const std::set<char> documented = TableLetters("### Commands");
    for (int c = 33; c < 127; ++c) {
        if (c == ',') continue;  // a separator, never a letter
        EXPECT_EQ(StageLetterActs(char(c)), documented.count(char(c)) == 1) << "letter " << char(c);
    }
}

TEST(ScriptDocs, TheStoryTableListsExactlyTheLettersTheReaderKeeps) {
    const std::set<char> documented = TableLetters("## The story script: `res/game/nv0.txt`");
    for (int c = 33; c < 127; ++c) {
        if (c == ',') continue;
        InFolder folder("data/res/game/nv0.txt", std::string("1 1\n") + char(c) + " data/x.jpg\n");
        std::vector<game::StoryCommand> commands;
        game::ReadStoryScript(&commands);
        EXPECT_EQ(commands.size(), documented.count(char(c))) << "letter " << char(c);
    }
}

// The rule numbers the document quotes are the game's own.
TEST(ScriptDocs, TheNumbersTheDocumentQuotesAreTheGames) {
    const std::string doc = fixtures::ReadFile(kDoc);
    const std::string quoted[] = {
        "appears at the top of the field (" + std::to_string(int(stage::kBossHomeX)) + ", " +
            std::to_string(int(stage::kBossHomeY)) + ")",
        "the picture fades out over " + std::to_string(engine::kMusicFadeFrames) + " frames",
    };
    for (const std::string& q : quoted) EXPECT_NE(doc.find(q), std::string::npos) << q;
}

// As the document says: an ignored letter's argument is read as further
// commands, each one of the N.
TEST(ScriptDocs, TheStoryReadsAnIgnoredLettersArgumentAsFurtherCommands) {
    struct Case {
        const char* script;
        size_t kept;
    } const kCases[] = {
        {"3 1\nq 00\nm 0\n", 0},  // q, 0 and 0 spend the three
        {"4 1\nq 00\nm 0\n", 1},  // the fourth is m 0
        {"2 1\nq\nm 0\n", 1},     // a letter alone spends one
    };
    for (const Case& c : kCases) {
        InFolder folder("data/res/game/nv0.txt", c.script);
        std::vector<game::StoryCommand> commands;
        game::ReadStoryScript(&commands);
        EXPECT_EQ(commands.size(), c.kept) << c.script;
    }
}

// Each example is a run of the shipped script's own lines, and each "frame N"
// note is the frame its command runs on, as the reader counts it.
TEST(ScriptDocs, StageExamplesAreTheShippedLinesAndRunOnTheFramesTheyName) {
    static const std::regex frame_note(R"(^frame (\d+))");
    int checked = 0;
    for (const Example& e : Examples("stage-script")) {
        const std::string path = std::string(LT_SOURCE_DIR) + "/assets/res/game/" + e.file;
        std::istringstream in(fixtures::ReadFile(path));
        std::vector<std::string> shipped;
        for (std::string line; std::getline(in, line);) shipped.push_back(line);
        const int file = media::FileOpen(path.c_str());
        ASSERT_NE(file, 0) << path;
        const auto script = stage::ParseStageScript(file);
        media::FileClose(file);
        for (size_t i = 0; i < e.script.size(); ++i) {
            const size_t line = size_t(e.first_line) + i;  // from 1; line 1 is the header, each command one line
            ASSERT_LE(line, shipped.size()) << e.file;
            EXPECT_EQ(e.script[i], shipped[line - 1]) << e.file << ":" << line;
            std::smatch m;
            if (!std::regex_search(e.notes[i], m, frame_note)) continue;
            ASSERT_GE(line, 2u);
            ASSERT_LT(line - 2, script->events.size());
            EXPECT_EQ(script->events[line - 2].frame, std::stoi(m[1])) << e.file << ":" << line;
            ++checked;
        }
    }
    EXPECT_GE(checked, 15);
}

TEST(ScriptDocs, TheStoryExampleIsTheShippedOpeningAndReadsAsItsNotesSay) {
    for (const Example& e : Examples("story-script")) {
        const std::string shipped = fixtures::ReadFile(std::string(LT_SOURCE_DIR) + "/assets/res/game/" + e.file);
        EXPECT_EQ(shipped.rfind(Joined(e.script), 0), 0u) << "the example is not the start of " << e.file;
        InFolder folder("data/res/game/nv0.txt", shipped);
        std::vector<game::StoryCommand> commands;
        game::ReadStoryScript(&commands);
        for (size_t i = 1; i < e.notes.size(); ++i) {
            ASSERT_LT(i - 1, commands.size());
            const game::StoryCommand& c = commands[i - 1];
            std::istringstream note(e.notes[i]);
            std::string what, value;
            note >> what >> value;
            if (what == "picture") {
                EXPECT_EQ(c.letter, game::StoryCommand::kPicture) << e.notes[i];
                const std::string path = c.path;
                EXPECT_EQ(path.substr(path.rfind('/') + 1), value);
            } else {
                EXPECT_EQ(what, "line");
                EXPECT_EQ(c.letter, game::StoryCommand::kLine) << e.notes[i];
                EXPECT_EQ(c.line, std::stoi(value));
            }
        }
    }
}

TEST(ScriptDocs, TheRollExampleReadsInItsOrderAndTheShippedRollCoversTheCredits) {
    for (const Example& e : Examples("roll-timing")) {
        InFolder folder("data/res/roll/roll.txt", Joined(e.script));
        const game::RollTiming t = game::ReadRollTiming();
        EXPECT_EQ(e.notes[0], "hold " + std::to_string(t.hold) + ", duration " + std::to_string(t.duration) +
                                  ", rows " + std::to_string(t.rows));
    }
    // Every heading, text line and gap of the staff roll scrolls off the top.
    std::istringstream credits(fixtures::ReadFile(std::string(LT_SOURCE_DIR) + "/assets/credits.txt"));
    int rows = 0;
    for (std::string line; std::getline(credits, line);) rows += line.rfind("# ", 0) != 0;
    InFolder folder("data/res/roll/roll.txt",
                    fixtures::ReadFile(std::string(LT_SOURCE_DIR) + "/assets/res/roll/roll.txt"));
    EXPECT_GE(game::ReadRollTiming().rows, rows);
}

TEST(ScriptDocs, TheTrackListExampleGivesEachPathItsStrip) {
    for (const Example& e : Examples("track-list")) {
        InFolder folder("data/res/listen/listen.txt", Joined(e.script));
        const std::vector<menus::Track> tracks = menus::ReadTrackList();
        ASSERT_EQ(tracks.size(), e.script.size() - 1);
        for (size_t i = 0; i < tracks.size(); ++i) {
            EXPECT_EQ(tracks[i].path, e.script[i + 1]);
            EXPECT_EQ("strip " + std::to_string(tracks[i].strip), e.notes[i + 1]);
        }
    }
}

}  // namespace
