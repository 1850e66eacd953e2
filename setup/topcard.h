#pragma once
// The owner card: the three owner lines over the full-screen TopCard picture,
// shown at start-up (unless QEL comes back from a launched application) and
// on F8. The picture is read once per run and kept to the end.

#include <optional>

#include "palmtop/machine.h"
#include "palmtop/memory.h"
#include "setup/pcx.h"
#include "setup/settings_file.h"
#include "toolkit/toolkit.h"

namespace qel {

// Where the owner lines stand on the picture (top-left of each text).
struct OwnerLinePosition {
  int x;
  int y;
};
inline constexpr OwnerLinePosition kOwnerPosition{152, 75};
inline constexpr OwnerLinePosition kOwnerTitlePosition{152, 95};
inline constexpr OwnerLinePosition kOwnerCompanyPosition{165, 115};
// Each line is drawn whole from its place, as far as the screen shows it:
// the dialog keeps the texts far shorter, and a line of a hand-edited
// settings file (up to 59 characters) runs off the screen's edge.

// With `show_top_card` on: `top_card_path` decoded, else the default
// picture; with it off, or when neither decodes, nothing.
std::optional<PcxPicture> LoadTopCard(Machine& machine, const ShellSettings& settings);

// The TopCard screen: nothing with `show_top_card` off; with `skip_top_card`
// on, only clears that; otherwise the picture (when there is one) and the
// owner lines until a key. True in that last case: the screen is then the
// card's, and the caller builds its own screen again.
bool ShowTopCard(Toolkit& toolkit, ShellSettings& settings,
                 const std::optional<PcxPicture>& picture);

}  // namespace qel
