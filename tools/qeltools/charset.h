#pragma once
// The palmtop's character set (code page 850) on a PC, whose text files are
// UTF-8. Every one of the 256 bytes has a character, so a text taken from a
// list file always comes back to the same bytes.

#include <optional>
#include <string>
#include <string_view>

namespace qel::tools {

// The palmtop bytes as UTF-8. Control bytes stay control characters.
std::string PalmtopToUtf8(std::string_view bytes);

// The UTF-8 text as palmtop bytes; nothing when it is not valid UTF-8 or
// holds a character the palmtop cannot show.
std::optional<std::string> Utf8ToPalmtop(std::string_view text);

}  // namespace qel::tools
