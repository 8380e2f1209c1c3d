// The radii the player's point and the shots are drawn with, in pixels from
// the centre of their piece. The generator draws by them, and the sight test
// measures each against the field just beyond its outer edge, so a picture
// drawn larger moves the ring the test looks at with it.
#pragma once

namespace assetgen::radii {

// The point that can be hit: a white heart in a dark ring in a lit rim.
constexpr double kPointRim = 8.5, kPointDark = 6.5, kPointHeart = 3;
// The pellet: a white heart in a cyan ring (centred at kPelletCyan), in a
// wide night ring.
constexpr double kPelletNight = 14, kPelletHeart = 8.25, kPelletCyan = 7.5, kPelletCyanWidth = 1.5;
// The big ball: a gold core in a night rim.
constexpr double kBallNight = 51, kBallGold = 46;

}  // namespace assetgen::radii
