#include "setup/system_info.h"

#include <limits>
#include <string_view>

#include "toolkit/window.h"

namespace qel {
namespace {

constexpr int kDriveA = 0;
constexpr int kDriveC = 2;

// A static text centred in its box; a text wider than the box spreads evenly
// past both edges.
struct CentredText {
  std::string_view text;
  int x, y, width_px;
};

constexpr CentredText kLabels[] = {
    {"System Manager loaded:", 91, 18, 220}, {"Drive A: free space:", 91, 58, 200},
    {"Free memory:", 141, 37, 120},          {"Press any key to continue...", 131, 95, 238},
    {"Drive C: free space:", 91, 75, 200},
};

// Where each value stands on the screen (top-left of its text).
constexpr int kSystemManagerX = 390, kSystemManagerY = 62;
constexpr int kFreeMemoryX = 350, kFreeMemoryY = 81;
constexpr int kDriveCX = 365, kDriveCY = 120;
constexpr int kDriveAX = 365, kDriveAY = 103;

void DrawLabels(Window& window, Graphics& gfx) {
  for (const CentredText& label : kLabels) {
    const int text_px = static_cast<int>(label.text.size()) * FontWidth(gfx.font());
    window.Text(label.x + (label.width_px - text_px) / 2, label.y, label.text);
  }
}

// The card slot may be empty: DOS must fail the query quietly, and the
// current drive comes back whatever happened.
std::optional<DiskFree> QueryDriveA(Dos& dos) {
  const bool previous_handler = dos.SetCriticalErrorsFail(true);
  const int current_drive = dos.CurrentDrive();
  dos.SelectDrive(kDriveA);
  std::optional<DiskFree> free = dos.FreeSpace(kDriveA);
  dos.SelectDrive(current_drive);
  dos.SetCriticalErrorsFail(previous_handler);
  return free;
}

}  // namespace

std::string FreeMemoryText(uint32_t free_bytes) {
  return std::to_string(free_bytes / 1000) + "K";
}

std::string FreeSpaceText(const std::optional<DiskFree>& free) {
  uint64_t bytes = 0;
  if (free) {
    bytes = uint64_t{free->available_clusters} * free->sectors_per_cluster * free->bytes_per_sector;
  }
  // A 32-bit count: shown unsigned, so a large drive never reads negative.
  if (bytes > std::numeric_limits<uint32_t>::max()) bytes = std::numeric_limits<uint32_t>::max();
  return std::to_string(bytes) + " bytes";
}

std::string DriveCFreeSpaceText(const std::optional<DiskFree>& free) {
  return free ? FreeSpaceText(free) : std::string("unknown");
}

void ShowSystemInformation(Toolkit& toolkit) {
  Machine& machine = toolkit.machine();
  Graphics& gfx = toolkit.gfx();
  Window window(toolkit, 70, 32, 70 + 498 - 1, 32 + 130 - 1, "System Information");
  gfx.SetColor(1);
  gfx.SetRule(Rule::kReplace);
  gfx.SetFont(kFont10x11);
  DrawLabels(window, gfx);

  gfx.Text(kSystemManagerX, kSystemManagerY, machine.palmtop.SystemManagerLoaded() ? "YES" : "NO");
  gfx.Text(kFreeMemoryX, kFreeMemoryY, FreeMemoryText(machine.memory.FreeBytes()));
  gfx.Text(kDriveCX, kDriveCY, DriveCFreeSpaceText(machine.dos.FreeSpace(kDriveC)));
  gfx.Text(kDriveAX, kDriveAY, FreeSpaceText(QueryDriveA(machine.dos)));

  toolkit.ReadAnyKey();
  window.Close();
}

}  // namespace qel
