/*
 * Declares the bottom layer's one function and includes nothing from above.
 */
#pragma once
namespace archive {
int Size();
}
