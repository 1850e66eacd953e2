#pragma once
// QELCNV's main sequence: reads a 2.2 list file whole, converts every record
// in memory and only then replaces the file, keeping the old one as backup.

#include <string>
#include <string_view>
#include <vector>

#include "palmtop/console.h"
#include "palmtop/dos.h"
#include "palmtop/memory.h"

namespace qel {

inline constexpr std::string_view kDefaultLegacyListPath = "c:\\_dat\\applst.dat";
// The path lives in a 100-byte buffer on the palmtop.
inline constexpr size_t kMaxLegacyListPathLength = 99;

// Exit statuses. DOS batch files test them with IF ERRORLEVEL.
namespace converter_status {
inline constexpr int kConverted = 0;
// The path argument is longer than 99 characters; nothing was touched.
inline constexpr int kPathTooLong = 1;
// The new list could not be created, written or moved into place; the old
// file was kept (message on standard error says where it is).
inline constexpr int kNotWritten = 2;
// Out of memory, before any file was touched.
inline constexpr int kOutOfMemory = 99;
// No 2.2 list file at the path (missing, already converted, or damaged);
// the file is untouched.
inline constexpr int kNotConverted = 254;
}  // namespace converter_status

// The usage text that "/?" or "--help" prints on standard output. Its usage
// line is the banner's, which every run writes.
inline constexpr std::string_view kConverterUsage =
    "QEL Vr.2.4 APPLST.DAT file converter.\n"
    "Usage: qelcnv <dat-file>\n"
    "Converts a list file of QEL Vr.2.2 to the Vr.2.4 format. The old file is\n"
    "kept with the extension BAK when that name is free.\n"
    "If no dat-file is given, c:\\_dat\\applst.dat will be converted.\n"
    "Exit status: 0 converted, 1 path longer than 99 characters, 2 new file not\n"
    "written (old file kept), 99 out of memory, 254 no Vr.2.2 list at the path.\n"
    "/? or --help: this usage (a list file named --help is given as .\\--help).\n";

// True when the first argument is "/?", DOS's way of asking for the usage,
// or "--help", a PC user's. No DOS name holds a "?"; a list file that is
// really named "--help" is still reached as ".\\--help".
bool AsksForUsage(const std::vector<std::string>& arguments);

// `arguments` holds the command line with the program name first; the
// second entry, when present, is the list file to convert. Messages go to
// standard error. Returns the exit status (a fatal stop gives 99).
int RunConverter(Dos& dos, Memory& memory, Console& console,
                 const std::vector<std::string>& arguments);

}  // namespace qel
