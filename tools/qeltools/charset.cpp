#include "tools/qeltools/charset.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace qel::tools {
namespace {

constexpr const char* kPalmtopCharset = "CP850";

// One conversion with the C library's iconv; nothing when a character has no
// counterpart or the input is malformed.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view input) {
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error(std::string("the C library cannot convert ") + from + " to " + to);
  }
  std::string output(input.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(input.data());
  size_t in_left = input.size();
  char* out = output.data();
  size_t out_left = output.size();
  const size_t done = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  if (done == static_cast<size_t>(-1)) return std::nullopt;
  output.resize(output.size() - out_left);
  return output;
}

}  // namespace

std::string PalmtopToUtf8(std::string_view bytes) {
  std::optional<std::string> text = Convert("UTF-8", kPalmtopCharset, bytes);
  // Code page 850 gives every byte a character, so this cannot fail.
  if (!text) throw std::runtime_error("palmtop text without a UTF-8 form");
  return *text;
}

std::optional<std::string> Utf8ToPalmtop(std::string_view text) {
  return Convert(kPalmtopCharset, "UTF-8", text);
}

}  // namespace qel::tools
