/*
 * Declares the top layer's count without including the layers it uses.
 */
#pragma once
namespace engine {
int FrameCount();
}
