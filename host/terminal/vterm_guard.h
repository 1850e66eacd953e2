#pragma once
// What the programs write passes through this on its way to libvterm. The
// libvterm of Debian 12 (0.1.4) trusts its input in ways a program can
// abuse, each enough to end the machine:
//
// - a control sequence with more than 16 parameters writes past its array
//   of parameters (ESC [ and 17 ";" then "m" is a crash), and a parameter
//   of 19 digits or more overflows a signed number;
// - "repeat the last character" (CSI b) loops for ever when the last thing
//   printed has no width, as at the very start;
// - an SGR that ends in a lone 38 or 48 reads parameters it was not given;
// - a string terminator (ESC \) split between two writes makes it read
//   outside the write (a length of -1);
// - a status request (DCS $q) it does not know is answered through a
//   format that takes the request's length for its text;
// - a character begun in one write and cut short in the next writes past a
//   buffer on its stack;
// - a C1 control written as a character (U+0080 to U+009F) has a width of
//   -1 and moves the cursor off the screen, where the next one is written;
// - a saved cursor put back after the screen became smaller lands outside
//   it, where the next text is written;
// - a string or a write of any length is copied onto its stack whole.
//
// The guard follows libvterm's parser state for state, byte for byte, so
// that it knows where each sequence starts and ends exactly as libvterm
// will, and hands on only what that version takes safely: sequences and
// strings whole once complete, never a piece of one, so that whatever one
// call passes is a whole for libvterm; at most 16 parameters of at most
// 99999; the repeat done here as the characters themselves; text a whole
// character at a time; strings of at most 256 bytes; no status request
// libvterm does not know. A control inside a sequence, which libvterm
// carries out at once, goes on at once, before the sequence.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

class VtermGuard {
 public:
  static constexpr int kMostParameters = 16;   // libvterm's array
  static constexpr long kLargestValue = 99999;  // larger ones count as this
  static constexpr int kMostIntermediates = 15;
  static constexpr size_t kLongestString = 256;

  // Appends to `out` what libvterm may have of `bytes`: whole characters
  // and sequences, to be written in one piece; a sequence or a character
  // still open at the end waits for the next call.
  void Pass(std::string_view bytes, std::string& out);
  // Where in `out` of the last call a sequence that puts a saved cursor
  // back ended (ESC 8, DECRST 1048 or 1049). libvterm puts it back as it
  // was saved, also beyond a screen made smaller since, and writes the next
  // text there: the writer stops after each, to bring the cursor back onto
  // the screen.
  const std::vector<size_t>& cursor_restores() const { return cursor_restores_; }
  // The repeat never runs past one line of this many cells.
  void SetColumns(int columns) { columns_ = columns; }

 private:
  enum class State { kText, kEscape, kControl, kString, kStringEscape };
  enum class Phase { kLeader, kParameters, kIntermediates };

  void Byte(unsigned char c, std::string& out);
  void Text(unsigned char c, std::string& out);
  void EndCharacter(unsigned char c, std::string& out);
  void Escape(unsigned char c, std::string& out);
  void Control(unsigned char c, std::string& out);
  void EndString(const char* terminator, std::string& out);
  void StartSequence();
  void EndControl(unsigned char final_byte, std::string& out);
  void Repeat(std::string& out) const;

  State state_ = State::kText;
  // The sequence held back: ESC, its intermediates, or a control
  // sequence's leader and parameters as libvterm will count them.
  std::string intermediates_;
  std::string leader_;
  Phase phase_ = Phase::kLeader;
  struct Parameter {
    long value = -1;    // -1: missing
    bool more = false;  // followed by ':'
  };
  Parameter parameters_[kMostParameters];
  int parameter_count_ = 0;  // the one being read counts
  bool overflowed_ = false;  // parameters beyond the array are dropped
  char string_kind_ = ']';  // 'P' DCS or ']' OSC
  std::string string_;      // held until its end

  std::vector<size_t> cursor_restores_;

  // The last character printed, whole, for the repeat.
  std::string last_character_;
  std::string partial_character_;
  int character_bytes_left_ = 0;
  int columns_ = 80;
};

}  // namespace qel
