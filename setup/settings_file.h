#pragma once
// The settings and resume state that outlive each QEL process, kept in the
// settings file "c:\_dat\applst.env" as 13 CR LF lines.

#include <cstdint>
#include <string>

#include "palmtop/dos.h"

namespace qel {

inline constexpr const char* kSettingsPath = "c:\\_dat\\applst.env";
// Where a save writes the new settings before they replace the old.
inline constexpr const char* kSettingsTempPath = "c:\\_dat\\QELENV.$$$";
inline constexpr const char* kDefaultIconDirectory = "a:\\system\\icons\\";
inline constexpr const char* kDefaultTopCardPath = "d:\\_sys\\topcard.pcx";

// Longest texts the settings fields hold (their byte widths less the terminator).
inline constexpr size_t kOwnerTextMax = 59;
inline constexpr size_t kPathTextMax = 79;

struct ShellSettings {
  std::string owner;
  std::string owner_title;
  std::string owner_company;
  std::string icon_directory = kDefaultIconDirectory;
  std::string top_card_path = kDefaultTopCardPath;
  int16_t selection = 0;
  int16_t first_visible = 0;
  uint16_t skip_top_card = 0;
  uint16_t pause_on_return = 0;
  uint16_t show_top_card = 0;
  uint16_t small_names = 1;
  int16_t saved_zoom = 3;
  uint16_t fresh_start = 1;

  bool operator==(const ShellSettings&) const = default;
};

// Reads the settings file over `settings`. Lines are taken by position, not by
// key; a missing file, a missing line or a value that cannot be read leaves the
// field as it was, so the caller's defaults stand. Texts longer than their
// field are cut to it.
void LoadSettings(Dos& dos, ShellSettings& settings);

// Writes all 13 lines anew, replacing the old file only once the new one is
// complete. A file that cannot be written is not reported: the old one stays
// and the next start simply reads what is there.
void SaveSettings(Dos& dos, const ShellSettings& settings);

// The settings file's text for `settings`, CR LF line ends.
std::string SettingsText(const ShellSettings& settings);

}  // namespace qel
