#pragma once
// A framebuffer as a PNG picture, black ink on white paper, 640 x 200: for
// people to look at what a headless run showed. Any front end may use it.

#include <string>

#include "palmtop/screen.h"

namespace qel {

// Writes the picture; false (and no file left behind) when it cannot.
bool WritePngSnapshot(const Framebuffer& frame, const std::string& path);

}  // namespace qel
