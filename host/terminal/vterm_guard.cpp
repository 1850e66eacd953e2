#include "host/terminal/vterm_guard.h"

#include <algorithm>

namespace qel {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kBell = 0x07;
constexpr unsigned char kCancel = 0x18;
constexpr unsigned char kSubstitute = 0x1A;
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";

bool IsIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }

// The bytes a UTF-8 character that starts with `lead` has after it, or -1
// for a byte that starts none (libvterm's decoder, which takes the old
// five- and six-byte forms too).
int FollowingBytes(unsigned char lead) {
  if (lead >= 0xC0 && lead < 0xE0) return 1;
  if (lead >= 0xE0 && lead < 0xF0) return 2;
  if (lead >= 0xF0 && lead < 0xF8) return 3;
  if (lead >= 0xF8 && lead < 0xFC) return 4;
  if (lead >= 0xFC && lead < 0xFE) return 5;
  return -1;
}

}  // namespace

void VtermGuard::Pass(std::string_view bytes, std::string& out) {
  cursor_restores_.clear();
  for (const char c : bytes) Byte(static_cast<unsigned char>(c), out);
}

// What libvterm does before it looks at its state: NUL and DEL are nothing
// anywhere, CAN and SUB end any sequence, ESC starts one from anywhere, and
// any other C0 control is carried out at once, even inside a sequence.
void VtermGuard::Byte(unsigned char c, std::string& out) {
  if (c == 0x00 || c == 0x7F) return;
  EndCharacter(c, out);
  if (c == kCancel || c == kSubstitute) {
    // Whatever was held here never reached libvterm.
    state_ = State::kText;
    out += static_cast<char>(c);
    return;
  }
  if (state_ == State::kStringEscape) {
    if (c == '\\') {
      EndString("\x1B\\", out);
      return;
    }
    if (c < 0x20 && c != kEsc) {
      out += static_cast<char>(c);
      return;
    }
    // An ESC in a string followed by anything else drops the string and
    // starts an escape with that byte.
    StartSequence();
    if (c != kEsc) Escape(c, out);
    return;
  }
  if (c == kEsc) {
    if (state_ == State::kString) {
      state_ = State::kStringEscape;  // held until the next byte says what it is
    } else {
      StartSequence();
    }
    return;
  }
  if (c == kBell && state_ == State::kString) {
    EndString("\x07", out);
    return;
  }
  if (c < 0x20) {
    out += static_cast<char>(c);
    return;
  }
  switch (state_) {
    case State::kText:
      Text(c, out);
      break;
    case State::kEscape:
      Escape(c, out);
      break;
    case State::kControl:
      Control(c, out);
      break;
    case State::kString:
      if (string_.size() < kLongestString) string_ += static_cast<char>(c);
      break;
    case State::kStringEscape:
      break;
  }
}

void VtermGuard::StartSequence() {
  state_ = State::kEscape;
  intermediates_.clear();
}

// Printed text goes on one whole character at a time: libvterm keeps a
// character it has begun from one write to the next, and a begun one cut
// short there gives two characters for one byte, one more than its buffer
// holds. A character that never completes, or a byte that starts none,
// goes on as the replacement character, which is what libvterm shows.
void VtermGuard::Text(unsigned char c, std::string& out) {
  if (c < 0x80) {
    last_character_.assign(1, static_cast<char>(c));
  } else if (c < 0xC0 && character_bytes_left_ > 0) {
    partial_character_ += static_cast<char>(c);
    if (--character_bytes_left_ > 0) return;
    // The C1 controls written as characters have a width of -1 to libvterm,
    // which moves the cursor off the screen by them.
    const bool control = partial_character_.size() == 2 &&
                         static_cast<unsigned char>(partial_character_[0]) == 0xC2 && c < 0xA0;
    last_character_ = control ? kReplacementCharacter : partial_character_;
  } else if (const int following = FollowingBytes(c); following > 0) {
    partial_character_.assign(1, static_cast<char>(c));
    character_bytes_left_ = following;
    return;
  } else {
    last_character_ = kReplacementCharacter;
  }
  out += last_character_;
}

// A character begun and not completed before this byte.
void VtermGuard::EndCharacter(unsigned char c, std::string& out) {
  if (character_bytes_left_ == 0) return;
  if (state_ == State::kText && c >= 0x80 && c < 0xC0) return;
  character_bytes_left_ = 0;
  last_character_ = kReplacementCharacter;
  out += last_character_;
}

void VtermGuard::Escape(unsigned char c, std::string& out) {
  switch (c) {
    case 'P':  // DCS
    case ']':  // OSC
      state_ = State::kString;
      string_kind_ = static_cast<char>(c);
      string_.clear();
      return;
    case '[':  // CSI
      state_ = State::kControl;
      phase_ = Phase::kLeader;
      leader_.clear();
      intermediates_.clear();
      parameters_[0] = Parameter{};
      parameter_count_ = 1;
      overflowed_ = false;
      return;
    default:
      break;
  }
  if (IsIntermediate(c)) {
    if (intermediates_.size() < static_cast<size_t>(kMostIntermediates)) {
      intermediates_ += static_cast<char>(c);
    }
    return;
  }
  // A final byte (or, with no intermediates, a C1 control in its 7-bit
  // form): the escape is complete. Anything above is ignored by libvterm,
  // which stays in the escape.
  if ((intermediates_.empty() && c >= 0x40 && c < 0x60) || (c >= 0x30 && c < 0x7F)) {
    out += static_cast<char>(kEsc);
    out += intermediates_;
    out += static_cast<char>(c);
    state_ = State::kText;
    if (c == '8' && intermediates_.empty()) cursor_restores_.push_back(out.size());
  }
}

void VtermGuard::Control(unsigned char c, std::string& out) {
  if (phase_ == Phase::kLeader) {
    if (c >= 0x3C && c <= 0x3F) {
      if (leader_.size() < static_cast<size_t>(kMostIntermediates)) leader_ += static_cast<char>(c);
      return;
    }
    phase_ = Phase::kParameters;
  }
  if (phase_ == Phase::kParameters) {
    if (c >= '0' && c <= '9') {
      if (overflowed_) return;
      Parameter& parameter = parameters_[parameter_count_ - 1];
      parameter.value = std::min(std::max(parameter.value, 0L) * 10 + (c - '0'), kLargestValue);
      return;
    }
    if (c == ':' || c == ';') {
      if (parameter_count_ == kMostParameters) {
        overflowed_ = true;
        return;
      }
      if (overflowed_) return;
      parameters_[parameter_count_ - 1].more = c == ':';
      parameters_[parameter_count_++] = Parameter{};
      return;
    }
    phase_ = Phase::kIntermediates;
  }
  if (IsIntermediate(c)) {
    if (intermediates_.size() < static_cast<size_t>(kMostIntermediates)) {
      intermediates_ += static_cast<char>(c);
    }
    return;
  }
  // A final byte completes the sequence; any other byte spoils it, and
  // libvterm drops it with the byte.
  if (c >= 0x40 && c <= 0x7E) EndControl(c, out);
  state_ = State::kText;
}

void VtermGuard::EndControl(unsigned char final_byte, std::string& out) {
  const bool plain = leader_.empty() && intermediates_.empty();
  if (plain && final_byte == 'b') {
    Repeat(out);
    return;
  }
  int count = parameter_count_;
  // A colour with nothing after it names no colour: libvterm would read
  // past the parameters it was given to find one.
  if (plain && final_byte == 'm' && (count == 1 || !parameters_[count - 2].more) &&
      (parameters_[count - 1].value == 38 || parameters_[count - 1].value == 48)) {
    if (count == 1) return;
    --count;
  }
  out += "\x1B[";
  out += leader_;
  for (int index = 0; index < count; ++index) {
    const Parameter& parameter = parameters_[index];
    if (parameter.value >= 0) out += std::to_string(parameter.value);
    if (index + 1 < count) out += parameter.more ? ':' : ';';
  }
  out += intermediates_;
  out += static_cast<char>(final_byte);
  if (leader_ == "?" && intermediates_.empty() && final_byte == 'l' &&
      std::any_of(parameters_, parameters_ + count,
                  [](const Parameter& p) { return p.value == 1048 || p.value == 1049; })) {
    cursor_restores_.push_back(out.size());
  }
}

// The last character again, as often as asked and at most a line's worth:
// what a terminal shows for the repeat, with nothing for libvterm to loop on.
void VtermGuard::Repeat(std::string& out) const {
  if (last_character_.empty()) return;
  const long asked = parameters_[0].value <= 0 ? 1 : parameters_[0].value;
  const long times = std::min<long>(asked, columns_);
  for (long time = 0; time < times; ++time) out += last_character_;
}

// A string goes on whole, so that no write ends inside it, with one
// exception: a status request (DCS $q) that libvterm does not know, which
// it answers through a format that takes the request's length for its text.
void VtermGuard::EndString(const char* terminator, std::string& out) {
  state_ = State::kText;
  if (string_kind_ == 'P' && string_.rfind("$q", 0) == 0) {
    const std::string_view request = std::string_view(string_).substr(2);
    if (request != "m" && request != "r" && request != "s" && request != " q" &&
        request != "\"q") {
      return;
    }
  }
  out += static_cast<char>(kEsc);
  out += string_kind_;
  out += string_;
  out += terminator;
}

}  // namespace qel
