#pragma once
// The editor's dialog: its template of 18 controls, and the way the controls
// are filled from a record and written back into it.

#include <array>

#include "applist/app_record.h"
#include "toolkit/dialog.h"

namespace qel {

// The controls by their place in the template (the focus order).
namespace editor_control {
inline constexpr int kName = 0;
inline constexpr int kHelpEnabled = 1;
inline constexpr int kPath = 2;
inline constexpr int kTail = 3;
inline constexpr int kHelpText = 4;
inline constexpr int kZoomL = 8;   // 40 x 16
inline constexpr int kZoomM = 9;   // 64 x 18
inline constexpr int kZoomS = 10;  // 80 x 25
inline constexpr int kMono = 11;
inline constexpr int kInvert = 12;
inline constexpr int kDither = 13;
inline constexpr int kSerialPort = 14;
inline constexpr int kPause = 15;
inline constexpr int kAskArguments = 16;
inline constexpr int kCount = 18;
}  // namespace editor_control

// The longest texts the fields take.
inline constexpr int kNameMax = 16;
inline constexpr int kPathMax = 39;
inline constexpr int kTailMax = 39;
inline constexpr int kHelpTextMax = 80;

extern const std::array<ControlTemplate, editor_control::kCount> kEditorControls;

// A new application: fields empty, boxes off, 80 x 25 on.
void PrepareNewApplication(Dialog& dialog);
// The controls from `app`: texts cut to their fields, a zoom byte other than
// L, M or S turns no zoom button on, each box on for its "on" value.
void FillFromRecord(Dialog& dialog, const AppRecord& app);
// Without a name or a path nothing may be written.
bool HasNameAndPath(const Dialog& dialog);
// Texts and options into `app`; with no zoom button on, the zoom byte stays.
void WriteToRecord(const Dialog& dialog, AppRecord& app);

}  // namespace qel
