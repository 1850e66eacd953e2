#pragma once
// The settings and resume state that outlive each QEL process, kept in the
// settings file "c:\_dat\applst.env" as 13 CR LF lines.

#include <cstdint>
#include <string>

namespace qel {

inline constexpr const char* kSettingsPath = "c:\\_dat\\applst.env";
inline constexpr const char* kDefaultIconDirectory = "a:\\system\\icons\\";
inline constexpr const char* kDefaultTopCardPath = "d:\\_sys\\topcard.pcx";

// Longest texts the settings fields hold (their byte widths less the terminator).
inline constexpr size_t kOwnerTextMax = 59;
inline constexpr size_t kPathTextMax = 79;

struct ShellSettings {
  std::string owner;
  std::string ownerTitle;
  std::string ownerCompany;
  std::string iconDirectory = kDefaultIconDirectory;
  std::string topCardPath = kDefaultTopCardPath;
  int16_t selection = 0;
  int16_t firstVisible = 0;
  uint16_t skipTopCard = 0;
  uint16_t pauseOnReturn = 0;
  uint16_t showTopCard = 0;
  uint16_t smallNames = 1;
  int16_t savedZoom = 3;
  uint16_t freshStart = 1;
};

}  // namespace qel
