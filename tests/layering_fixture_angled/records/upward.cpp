// The same upward include as the quoted fixture, in angle brackets: the
// layering check must refuse this form too.
#include <engine/engine.h>
