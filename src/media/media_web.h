// What the browser's files of the platform layer (media_web_*.cpp) offer the
// rest of the layer. Only the web build compiles them.
#pragma once

#include <cstdint>

namespace media {

// The window mode's sleep in a browser: the browser's turn for `ms`
// (media_web_window.cpp).
void BrowserSleep(uint32_t ms);

// Teaches SDL the labels of the keys the page has learned from the browser
// since the last call (media_web_keys.cpp).
void LearnPageKeys();

}  // namespace media
