#pragma once
// An SDL key event as a key press of the PC keyboard: which key, which shift
// keys. The key map itself is MapPcKey's.

#include <SDL.h>

#include "host/keyboard/pc_keys.h"

namespace qel {

PcKeyPress PcKeyPressOf(const SDL_Keysym& keysym);

}  // namespace qel
