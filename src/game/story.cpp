// The picture story that opens every game: background pictures cross-fade and
// text lines appear in a box until the player advances them. It runs inside
// the game scene, so its frames are part of the replay.
//
// Script "data/res/game/nv0.txt": N (commands), M (text lines in the text
// image), then N commands: "b PATH" cross-fades to a picture over 33 frames
// (a path starting with 0 fades to black), "m K" shows text line K and waits
// for Z or X; any other letter is consumed and ignored.
#include <cstring>

#include "core/core.h"
#include "core/pictures.h"
#include "engine/engine.h"
#include "game/game.h"
#include "media/media.h"
#include "records/records.h"

namespace game {

namespace {

constexpr int kFadeFrames = 33;
constexpr int kTextDelay = 8;

struct StoryAssets {
    int text_sheet = -1;
    std::vector<int> lines;
    int current = -1, incoming = -1;
    void Release() {
        media::DeleteImage(text_sheet);
        for (int h : lines) media::DeleteImage(h);
        media::DeleteImage(current);
        media::DeleteImage(incoming);
        *this = StoryAssets{};
    }
};

}  // namespace

int32_t ReadStoryScript(std::vector<StoryCommand>* commands) {
    int file = media::FileOpen("data/res/game/nv0.txt");
    if (!file) return 0;
    char tok[StoryCommand::kPathSize];
    core::ReadToken(file, tok, sizeof tok);
    int32_t n = core::ParseInt(tok);
    core::ReadToken(file, tok, sizeof tok);
    int32_t m = core::ParseInt(tok);
    // Past the end of the file the remaining commands read as nothing.
    for (int32_t c = 0; c < n && !media::FileEof(file); ++c) {
        StoryCommand cmd;
        cmd.letter = char(core::ReadSymbol(file));
        if (cmd.letter == StoryCommand::kPicture) {
            core::ReadToken(file, cmd.path, sizeof cmd.path);
            commands->push_back(cmd);
        } else if (cmd.letter == StoryCommand::kLine) {
            core::ReadToken(file, tok, sizeof tok);
            cmd.line = core::ParseInt(tok);
            commands->push_back(cmd);
        }
    }
    media::FileClose(file);
    return m;
}

namespace {

void ReadScript(std::vector<StoryCommand>* commands, StoryAssets& a) {
    const int32_t m = ReadStoryScript(commands);
    // Only as many lines as the text image holds.
    int w = 0, h = 0;
    media::ImageSize(a.text_sheet, &w, &h);
    for (int32_t i = 0; i < m && i < h / 30; ++i)
        a.lines.push_back(core::Cut(core::sheets::kStoryLine.At(i, 0, 30), a.text_sheet));
}

void Draw(int image, int alpha) {
    media::SetBrightness(255, 255, 255);
    media::SetBlend(media::kBlendAlpha, alpha);
    media::DrawImage(0, 0, image);
}

void Box(int x1, int y1, int x2, int y2, int alpha) {
    media::SetBrightness(0, 0, 0);
    media::SetBlend(media::kBlendAlpha, alpha);
    media::DrawBox(x1, y1, x2, y2, 0);
    media::SetBrightness(255, 255, 255);
}

bool Advance() { return records::Pressed(records::kZ) || records::Pressed(records::kX); }

}  // namespace

void StoryScene() {
    // "novel" is the story scene's name in the --state report, which scripts
    // and tests outside the game read: it keeps that value.
    engine::SceneScope scene("novel");
    StoryAssets a;
    engine::ExitHook hook([&] { a.Release(); });
    media::SetColorKey(255, 0, 255);
    a.text_sheet = core::LoadSheet(core::sheets::kStoryText);
    std::vector<StoryCommand> commands;
    ReadScript(&commands, a);
    int32_t t = -1;
    for (size_t at = 0; at < commands.size();) {
        if (engine::FrameStep()) break;
        ++t;
        const StoryCommand& cmd = commands[at];
        if (a.current != media::kNone) Draw(a.current, 255);
        bool next = false;
        if (cmd.letter == StoryCommand::kPicture) {
            const char* path = cmd.path;
            if (t == 0 && path[0] != '0') {
                media::SetColorKey(255, 0, 255);
                // The script names pictures of the game's own data only.
                a.incoming = core::IsResourcePath(path) ? media::LoadImage(path) : media::kNone;
            }
            Box(0, 0, media::kScreenW, media::kScreenH, 255);
            int x = t * 255 / kFadeFrames;
            Draw(a.current, 255 - x);
            Draw(a.incoming, x);
            if (Advance() || t == kFadeFrames - 1) {
                media::DeleteImage(a.current);
                a.current = a.incoming;
                a.incoming = media::kNone;
                next = true;
            }
        } else {
            const int32_t k = cmd.line;
            Box(40, 400, 600, 460, 200);
            media::SetBlend(media::kBlendAlpha, 255);
            if (k >= 0 && k < int32_t(a.lines.size())) media::DrawImage(60, 415, a.lines[size_t(k)]);
            if (t >= kTextDelay && Advance()) {
                engine::PlayOk();
                next = true;
            }
        }
        media::SetBlend(media::kBlendAlpha, 255);
        if (next) {
            t = -1;
            ++at;
        }
    }
    a.Release();
}

}  // namespace game
