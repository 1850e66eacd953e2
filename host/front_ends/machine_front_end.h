#pragma once
// qel's screen and keyboard when the loader owns them: the framebuffer is the
// loader's shared one, opening and closing the graphics screen and every key
// wait are messages on the channel (see machine_channel.h). The loader
// decides what shows and where each key goes; qel stays as it is.

#include <optional>

#include "host/front_ends/front_end.h"
#include "palmtop/console.h"

namespace qel {

// The front end over the channel the environment names; nothing when it
// names none (qel started on its own). Descriptors that are not the
// loader's end the program with a line naming the variable and the quit code.
std::optional<FrontEnd> MakeMachineFrontEnd(Console& console);

}  // namespace qel
