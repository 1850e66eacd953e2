/*
 * Matches a name against a DOS mask without regard to letter case, walking both once and
 * remembering the last star, so that a failed step can retry with that star taking one more
 * character.
 */
#include "palmtop/dos_mask.h"

#include <cctype>

namespace qel {
namespace {

bool SameLetter(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

}  // namespace

bool MatchDosMask(std::string_view mask, std::string_view name) {
  if (mask == "*.*") return true;
  // Greedy matching with one backtrack point: linear enough for file names.
  size_t m = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    // Example: mask A*.TXT on AB.TXT; the star first takes nothing, '.' fails against 'B', so the
    // star takes 'B' and the rest matches.
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (m < mask.size() && (mask[m] == '?' || SameLetter(mask[m], name[n]))) {
      ++m;
      ++n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace qel
