// The pictures DrawAllPictures draws (pictures.cpp), by the file that draws
// them; each writes its files through `o`.
#pragma once

#include <array>
#include <initializer_list>
#include <string>

#include "canvas.h"
#include "picture_kit.h"

namespace assetgen {

// game_pictures.cpp: what the game draws while it plays.
void Fps(Out& o, const Texts& t);
void Backdrop(Out& o, const core::sheets::Sheet& sheet, unsigned seed, unsigned top, unsigned bottom,
              std::initializer_list<std::array<double, 4>> lettering);
void Pause(Out& o, const Texts& t);
void PlayerSheet(Out& o);
void EnemySheet(Out& o);
void BoundLines(Out& o);
void Banners(Out& o, const Texts& t);
void ScoreGlyphs(Out& o);
void StageBackground(Out& o, int stage);
void CutIn(Out& o, const Texts& t);

// menu_pictures.cpp: the title, the menus' screens, the story and the ending.
void Title(Out& o, const Texts& t);
void TextPage(Out& o, const core::sheets::Sheet& sheet, const std::string& heading, const std::string& text,
              unsigned seed);
void ScoreScreens(Out& o, const Texts& t);
void Config(Out& o, const Texts& t);
void MusicRoom(Out& o, const Texts& t, const std::string& assets);
void Logo(Out& o, const Texts& t);
void Story(Out& o, const std::string& assets);
void Ending(Out& o, const std::string& assets);

}  // namespace assetgen
