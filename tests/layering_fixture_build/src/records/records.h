/*
 * Declares the figure engine builds on, with no include of media.
 */
#pragma once
namespace records {
int Best();
}
