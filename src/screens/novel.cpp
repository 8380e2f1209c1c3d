// The picture story that opens every game: background pictures cross-fade and
// text lines appear in a box until the player advances them. It runs inside
// the game scene, so its frames are part of the replay.
//
// Script "data/res/game/nv0.txt": N (commands), M (text lines in the text
// image), then N commands: "b PATH" cross-fades to a picture over 33 frames
// (a path starting with 0 fades to black), "m K" shows text line K and waits
// for Z or X; any other letter is consumed and ignored.
#include <cstring>

#include "app/automation.h"
#include "app/frame_step.h"
#include "app/shell.h"
#include "media/media.h"
#include "records/blob_list.h"
#include "records/input.h"
#include "screens/screens.h"
#include "stage/stage_script.h"

namespace screens {

namespace {

constexpr int kPathSize = 32;
constexpr int kFadeFrames = 33;
constexpr int kTextDelay = 8;

// Command records in the list: 'b' + 32-byte path, or 'm' + int32 line.
struct NovelAssets {
    int text_sheet = -1;
    std::vector<int> lines;
    int current = -1, incoming = -1;
    void Release() {
        media::DeleteImage(text_sheet);
        for (int h : lines) media::DeleteImage(h);
        media::DeleteImage(current);
        media::DeleteImage(incoming);
        *this = NovelAssets{};
    }
};

}  // namespace

int32_t ReadNovelScript(records::BlobList& list) {
    int file = media::FileOpen("data/res/game/nv0.txt");
    if (!file) return 0;
    char tok[kPathSize];
    stage::ReadToken(file, tok, sizeof tok);
    int32_t n = stage::ParseInt(tok);
    stage::ReadToken(file, tok, sizeof tok);
    int32_t m = stage::ParseInt(tok);
    // Past the end of the file the remaining commands read as nothing.
    for (int32_t c = 0; c < n && !media::FileEof(file); ++c) {
        uint8_t letter = stage::ReadSymbol(file);
        if (letter == 'b') {
            uint8_t rec[1 + kPathSize] = {'b'};
            stage::ReadToken(file, reinterpret_cast<char*>(rec + 1), kPathSize);
            list.Append(rec, sizeof rec);
        } else if (letter == 'm') {
            stage::ReadToken(file, tok, sizeof tok);
            int32_t k = stage::ParseInt(tok);
            uint8_t rec[5] = {'m'};
            memcpy(rec + 1, &k, 4);
            list.Append(rec, sizeof rec);
        }
    }
    media::FileClose(file);
    return m;
}

namespace {

void ReadScript(records::BlobList& list, NovelAssets& a) {
    const int32_t m = ReadNovelScript(list);
    // Only as many lines as the text image holds.
    int w = 0, h = 0;
    media::ImageSize(a.text_sheet, &w, &h);
    for (int32_t i = 0; i < m && i < h / 30; ++i) a.lines.push_back(media::SubImage(0, 30 * i, 512, 30, a.text_sheet));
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

void NovelScene() {
    app::SceneScope scene("novel");
    NovelAssets a;
    media::SetColorKey(255, 0, 255);
    a.text_sheet = media::LoadImage("data/res/novel/novel.png");
    records::BlobList list;
    ReadScript(list, a);
    list.Rewind();
    int32_t t = -1;
    while (list.cursor()) {
        if (app::FrameStep()) break;
        ++t;
        const records::BlobNode* cmd = list.cursor();
        if (a.current != media::kNone) Draw(a.current, 255);
        bool next = false;
        if (cmd->data[0] == 'b') {
            const char* path = reinterpret_cast<const char*>(cmd->data + 1);
            if (t == 0 && path[0] != '0') {
                media::SetColorKey(255, 0, 255);
                a.incoming = media::LoadImage(path);
            }
            Box(0, 0, 640, 480, 255);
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
            int32_t k;
            memcpy(&k, cmd->data + 1, 4);
            Box(40, 400, 600, 460, 200);
            media::SetBlend(media::kBlendAlpha, 255);
            if (k >= 0 && k < int32_t(a.lines.size())) media::DrawImage(60, 415, a.lines[size_t(k)]);
            if (t >= kTextDelay && Advance()) {
                app::PlayOk();
                next = true;
            }
        }
        media::SetBlend(media::kBlendAlpha, 255);
        if (next) {
            t = -1;
            list.Advance();
        }
    }
    a.Release();
}

}  // namespace screens
