#include "host/keyboard/key_script_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>

namespace qel {
namespace {

struct NamedKey {
  std::string_view name;
  KeyCode code;
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", key::kEnter},
    {"Esc", key::kEsc},
    {"Space", key::kSpace},
    {"Tab", key::kTab},
    {"Shift+Tab", key::kShiftTab},
    {"Backspace", key::kBackspace},
    {"Del", key::kDel},
    {"Ins", key::kIns},
    {"Up", key::kUp},
    {"Down", key::kDown},
    {"Left", key::kLeft},
    {"Right", key::kRight},
    {"Home", key::kHome},
    {"End", key::kEnd},
    {"PgUp", key::kPgUp},
    {"PgDn", key::kPgDn},
    {"Menu", key::kMenu},
    {"Zoom", key::kZoom},
};

// The first function key of each shift state: F1, Shift+F1, Ctrl+F1, Alt+F1.
constexpr NamedKey kFunctionKeyRows[] = {
    {"F", key::kF1}, {"Shift+F", key::kShiftF1}, {"Ctrl+F", key::kCtrlF1}, {"Alt+F", key::kAltF1}};

// Key names are ASCII: folded here, without the locale's tables.
constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first eight characters of a name, folded, in one word: a token is
// matched against the names by its length and this word, and only a name
// longer than eight characters needs a look at the rest.
constexpr uint64_t FoldedWord(std::string_view text) {
  uint64_t word = 0;
  const size_t count = std::min<size_t>(text.size(), 8);
  for (size_t i = 0; i < count; ++i) word |= uint64_t{static_cast<uint8_t>(text[i])} << (8 * i);
  // All eight folded at once: a byte from 'A' to 'Z' gets the bit of lower
  // case; a byte of 0x80 or more keeps its top bit, so matches no name.
  constexpr uint64_t kEach = 0x0101010101010101u;
  const uint64_t low_seven = word & (0x7F * kEach);
  const uint64_t from_a = low_seven + (0x80 - 'A') * kEach;     // top bit set from 'A' on
  const uint64_t beyond_z = low_seven + (0x80 - 'Z' - 1) * kEach;  // top bit set after 'Z'
  const uint64_t upper = from_a & ~beyond_z & ~word & (0x80 * kEach);
  return word | (upper >> 2);
}

constexpr auto kNamedWords = [] {
  std::array<uint64_t, std::size(kNamedKeys)> words{};
  for (size_t i = 0; i < words.size(); ++i) words[i] = FoldedWord(kNamedKeys[i].name);
  return words;
}();

// A key script names a key a line, and most lines are such names: a token
// finds the one name it can be by a multiplicative hash of its word, with a
// multiplier chosen here so that no two names share a slot.
constexpr int kNameSlotBits = 6;
constexpr size_t SlotOf(uint64_t word, uint64_t multiplier) {
  return static_cast<size_t>((word * multiplier) >> (64 - kNameSlotBits));
}

constexpr uint64_t kNameMultiplier = [] {
  // Candidates from a linear congruential sequence, made odd: far apart in
  // their high bits, which decide the slots.
  uint64_t multiplier = 0x9E3779B97F4A7C15u;
  for (;; multiplier = (multiplier * 6364136223846793005u + 1442695040888963407u) | 1) {
    std::array<bool, size_t{1} << kNameSlotBits> taken{};
    bool clash = false;
    for (uint64_t word : kNamedWords) {
      clash = clash || taken[SlotOf(word, multiplier)];
      taken[SlotOf(word, multiplier)] = true;
    }
    if (!clash) return multiplier;
  }
}();

// Each slot's name, as an index into kNamedKeys; 0xFF where none lands.
constexpr auto kNameSlots = [] {
  std::array<uint8_t, size_t{1} << kNameSlotBits> slots{};
  slots.fill(0xFF);
  for (size_t i = 0; i < kNamedWords.size(); ++i) {
    slots[SlotOf(kNamedWords[i], kNameMultiplier)] = static_cast<uint8_t>(i);
  }
  return slots;
}();

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool StartsIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::optional<unsigned> Number(std::string_view text, int base) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<KeyCode> FunctionKey(std::string_view token) {
  for (const NamedKey& row : kFunctionKeyRows) {
    if (!StartsIgnoringCase(token, row.name)) continue;
    const std::string_view digits = token.substr(row.name.size());
    const std::optional<unsigned> n = digits.size() <= 2 ? Number(digits, 10) : std::nullopt;
    if (n && *n >= 1 && *n <= 10 && digits[0] != '0') {
      return static_cast<KeyCode>(row.code + (*n - 1) * 0x100);
    }
  }
  return std::nullopt;
}

// Names made of a prefix and a number or a letter (F5, Alt+X, 0x1C0D) and
// single characters: kept apart, so that the plain names need none of their
// work.
[[gnu::noinline]] std::optional<KeyCode> ComposedCode(std::string_view token) {
  if (const std::optional<KeyCode> function = FunctionKey(token)) return function;
  // Alt or Ctrl with a letter: the prefix and one letter.
  const bool letter_last = std::isalpha(static_cast<unsigned char>(token.back())) != 0;
  if (letter_last && token.size() == 5 && StartsIgnoringCase(token, "Alt+")) {
    return key::AltLetter(token.back());
  }
  if (letter_last && token.size() == 6 && StartsIgnoringCase(token, "Ctrl+")) {
    return key::CtrlLetter(token.back());
  }
  if (token.size() >= 3 && token.size() <= 6 && StartsIgnoringCase(token, "0x")) {
    if (const std::optional<unsigned> raw = Number(token.substr(2), 16)) {
      return static_cast<KeyCode>(*raw);
    }
  }
  if (token.size() == 1) return key::OfChar(token[0]);
  return std::nullopt;
}

std::optional<KeyCode> NamedCode(std::string_view token) {
  const uint64_t word = FoldedWord(token);
  if (const uint8_t slot = kNameSlots[SlotOf(word, kNameMultiplier)]; slot != 0xFF) {
    const NamedKey& named = kNamedKeys[slot];
    if (kNamedWords[slot] == word && token.size() == named.name.size() &&
        (token.size() <= 8 || SameIgnoringCase(token, named.name))) {
      return named.code;
    }
  }
  return ComposedCode(token);
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

KeyScriptLine Keys(std::vector<KeyCode> keys) {
  return {keys.empty() ? KeyScriptLine::Kind::kNothing : KeyScriptLine::Kind::kKeys,
          std::move(keys),
          {}};
}

}  // namespace

std::optional<KeyCode> SingleKeyOf(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (StartsIgnoringCase(line, "type:")) return std::nullopt;
  const std::string_view token = Trim(line);
  if (token.empty() || token[0] == '#' || (token[0] == '!' && StartsIgnoringCase(token, "!snap"))) {
    return std::nullopt;
  }
  return NamedCode(token);
}

KeyScriptLine ParseKeyScriptLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (StartsIgnoringCase(line, "type:")) {
    std::vector<KeyCode> keys;
    for (char c : line.substr(5)) keys.push_back(key::OfChar(c));
    return Keys(std::move(keys));
  }
  const std::string_view token = Trim(line);
  if (token.empty() || token[0] == '#') return {};
  if (StartsIgnoringCase(token, "!snap")) {
    const std::string_view path = Trim(token.substr(5));
    const bool separated = token.size() > 5 && (token[5] == ' ' || token[5] == '\t');
    if (!separated || path.empty() || path[0] != '/') return {KeyScriptLine::Kind::kBad, {}, {}};
    return {KeyScriptLine::Kind::kSnap, {}, std::string(path)};
  }
  if (const std::optional<KeyCode> code = NamedCode(token)) return Keys({*code});
  return {KeyScriptLine::Kind::kBad, {}, {}};
}

}  // namespace qel
