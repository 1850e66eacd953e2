#pragma once
// The owner card: the three owner lines over the full-screen TopCard picture,
// shown at start-up (unless QEL comes back from a launched application) and
// on F8. The picture is read once per run and kept to the end.

#include <string_view>

#include "shell/launcher.h"

namespace qel {

// Where the owner lines stand on the picture (top-left of each text).
struct OwnerLinePosition {
  int x;
  int y;
};
inline constexpr OwnerLinePosition kOwnerPosition{152, 75};
inline constexpr OwnerLinePosition kOwnerTitlePosition{152, 95};
inline constexpr OwnerLinePosition kOwnerCompanyPosition{165, 115};

// With `show_top_card` on: decodes `top_card_path`, else the default picture,
// into `launcher.top_card`; with it off, or when neither decodes, nothing.
void LoadTopCard(Launcher& launcher);

// The TopCard screen: nothing with `show_top_card` off; with `skip_top_card` on,
// only clears it; otherwise the picture and the owner lines until a key (when
// a picture is loaded), then a white screen with the title bar and the main
// labels. The F8 caller draws the grid after it.
void ShowTopCard(Launcher& launcher);

}  // namespace qel
