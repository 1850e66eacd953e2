#pragma once
// DOS file masks for directory search: "?" stands for one character, "*" for
// any run of them, "*.*" for every name; letters match in either case.

#include <string_view>

namespace qel {

bool MatchDosMask(std::string_view mask, std::string_view name);

}  // namespace qel
