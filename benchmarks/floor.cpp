// qel-floor: the least a start of QEL could cost, to measure QEL's start
// against in the same run. With the same palmtop root (QEL_ROOT) it reads the
// same settings and list files whole, builds one 640 x 200 frame (the first
// page's icons put in place by bytes), saves the settings the way QEL saves
// a file of the same length (over its old bytes) and reads one key line from
// standard input.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr size_t kHeaderBytes = 492;
constexpr size_t kRecordBytes = 409;
constexpr size_t kIconOffset = 209;  // the record's icon image: 8 header bytes, 32 rows of 6
constexpr int kStride = 80;

std::vector<unsigned char> ReadWhole(const std::string& path) {
  std::vector<unsigned char> bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  std::array<unsigned char, 65536> buffer;
  for (ssize_t count; (count = read(fd, buffer.data(), buffer.size())) > 0;) {
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + count);
  }
  close(fd);
  return bytes;
}

// The settings saved the way QEL saves a file of the same length: over the
// old bytes in one write.
bool SaveInPlace(const std::string& path, const std::vector<unsigned char>& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && written;
}

}  // namespace

int main() {
  const char* root = std::getenv("QEL_ROOT");
  if (root == nullptr) {
    std::fputs("qel-floor: QEL_ROOT names the palmtop root\n", stderr);
    return 2;
  }
  const std::string folder = std::string(root) + "/c/_dat";
  const std::vector<unsigned char> settings = ReadWhole(folder + "/applst.env");
  const std::vector<unsigned char> list = ReadWhole(folder + "/applst.dat");

  std::array<unsigned char, kStride * 200> frame{};
  for (int cell = 0; cell < 24; ++cell) {
    const size_t icon = kHeaderBytes + cell * kRecordBytes + kIconOffset + 8;
    if (icon + 32 * 6 > list.size()) break;
    const int x_byte = 2 + (cell % 8) * 10, y = 16 + (cell / 8) * 59;
    for (int row = 0; row < 32; ++row) {
      for (int i = 0; i < 6; ++i)
        frame[(y + row) * kStride + x_byte + i] = list[icon + row * 6 + i];
    }
  }

  asm volatile("" : : "r"(frame.data()) : "memory");  // the frame counts as shown

  if (!SaveInPlace(folder + "/applst.env", settings)) return 1;
  char key[64];
  return std::fgets(key, sizeof key, stdin) != nullptr ? 0 : 1;
}
