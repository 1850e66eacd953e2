/*
 * Runs one conversion from a command line. A usage request is answered on standard output.
 * Otherwise the path, either the argument or the default, goes to ConvertListFile, which checks
 * its length, loads the whole 2.2 list and builds every converted record in memory. Only after
 * that does it hand the list to WriteConvertedList, and it maps each outcome to a message on
 * standard error and an exit status. A heap shortage anywhere on this path throws ProgramExit from
 * the fatal stop, and RunConverter returns that exception's code as the status.
 */
#include "converter/converter.h"

#include "applist/app_list.h"
#include "converter/convert_record.h"
#include "converter/converted_list.h"
#include "converter/fatal_stop.h"
#include "converter/legacy_list.h"
#include "palmtop/machine.h"

namespace qel {
namespace {

// The fatal stop throws kConverterFatalStatus while the exit-status table promises kOutOfMemory;
// this check keeps the two numbers equal.
static_assert(converter_status::kOutOfMemory == kConverterFatalStatus);

constexpr std::string_view kBanner =
    "\nQEL Vr.2.4 APPLST.DAT file converter.\n"
    "Usage: qelcnv <dat-file>\n"
    "If no dat-file is given, c:\\_dat\\applst.dat will be converted.\n\n";
constexpr std::string_view kNotFound = "\aVr.2.2 APPLST.DAT file not found or already converted.\n";
constexpr std::string_view kCompleted = "\n\nConversion completed.\n\n";
constexpr std::string_view kConverterOutOfMemory = "\a\nQELCNV: Out of memory.\n";
constexpr std::string_view kInitFailed = "\a\nINIT: Failed to initialize QELCNV.\n";

std::string PathTooLongMessage() {
  return "\aThe dat-file path is longer than " + std::to_string(kMaxLegacyListPathLength) +
         " characters; nothing converted.\n";
}

// The count is read from the header even when loading stopped early, so kBadCount can quote it: a
// header count of 130 gives "its record count 130 is outside 0 to 120". Every other result,
// kCannotOpen and kWrongMagic included, gets the "not found or already converted" text.
std::string RefusalMessage(LegacyLoad result, const LegacyAppList& legacy) {
  const std::string count = std::to_string(LegacyHeaderCount(legacy.header.bytes()));
  switch (result) {
    case LegacyLoad::kBadCount:
      return "\aVr.2.2 APPLST.DAT file is damaged: its record count " + count +
             " is outside 0 to 120. Nothing converted.\n";
    case LegacyLoad::kHeaderCut:
      return "\aVr.2.2 APPLST.DAT file is damaged: it is cut short inside its header. "
             "Nothing converted.\n";
    case LegacyLoad::kTooShort:
      return "\aVr.2.2 APPLST.DAT file is damaged: it ends before its " + count +
             " records. Nothing converted.\n";
    default:
      return std::string(kNotFound);
  }
}

// The default covers kCannotMoveInPlace; ConvertListFile asks for a reason only after a failed
// write, so kNone does not reach here.
std::string_view FailureReason(WriteFailure failure) {
  switch (failure) {
    case WriteFailure::kCannotCreate:
      return "the new file cannot be created";
    case WriteFailure::kCannotWrite:
      return "writing the new file failed (disk full?)";
    default:
      return "the new file cannot be moved into place";
  }
}

std::string WriteFailureMessage(std::string_view path, const WriteResult& result) {
  std::string message =
      "\n\n\aConversion failed: " + std::string(FailureReason(result.failure)) + ".\n";
  // A failure that was undone leaves `path` in old_list_path; any other value is where the old
  // list now lies, and the message names it so the user can find it.
  if (result.old_list_path == path) {
    message += "The old list file " + std::string(path) + " is kept unchanged.\n\n";
  } else {
    message += "The old list file is now " + result.old_list_path + ".\n\n";
  }
  return message;
}

// The new header carries the magic and the count; its slot values mean
// nothing in the file and stay zero.
void PrepareConvertedHeader(AppList& converted, int count) {
  PutText(converted.header.bytes().subspan(list_header::kMagicOffset, list_header::kMagicSize),
          kListMagic);
  // legacy.count is within 0 to 120 after a successful load, so the 16-bit cast keeps the value.
  PutU16(converted.header.bytes(), list_header::kCountOffset, static_cast<uint16_t>(count));
  converted.count = count;
}

// One record block per 2.2 record and a dot for each, all before any file is
// touched, so running out of memory here leaves the old file as it was.
void ConvertRecords(Memory& memory, Console& console, const LegacyAppList& legacy,
                    AppList& converted) {
  PrepareConvertedHeader(converted, legacy.count);
  // Records are converted in file order, so slot i of the new list holds record i of the old one.
  for (int i = 0; i < legacy.count; ++i) {
    auto& slot = converted.slots[static_cast<size_t>(i)];
    // AllocateOrStop either returns a zero-filled block or throws, so the slot is always engaged
    // before ConvertRecord fills it, and fields a 2.2 record lacks start at zero.
    slot.emplace(AllocateOrStop(memory, console, record::kSize, kConverterOutOfMemory));
    console.Err(".");
    ConvertRecord(legacy.records[static_cast<size_t>(i)], *slot);
  }
}

int ConvertListFile(Dos& dos, Memory& memory, Console& console, const std::string& path) {
  AppList converted;
  // Allocated before the banner and the path check, so a heap too small even for the header stops
  // the program with the converter's out-of-memory message before anything else is printed.
  converted.header = AllocateOrStop(memory, console, list_header::kSize, kConverterOutOfMemory);
  console.Err(kBanner);
  // More than 99 characters would not fit the palmtop's 100-byte path buffer, so the path is
  // refused before any file is opened.
  if (path.size() > kMaxLegacyListPathLength) {
    console.Err(PathTooLongMessage());
    return converter_status::kPathTooLong;
  }
  LegacyAppList legacy;
  // A failure here reports the INIT message rather than the converter's own out-of-memory text.
  legacy.header = AllocateOrStop(memory, console, legacy_header::kSize, kInitFailed);
  // LoadLegacyList may itself stop the program when a record block does not fit; that also happens
  // before any file is written.
  const LegacyLoad loaded = LoadLegacyList(dos, memory, console, path, legacy);
  if (loaded != LegacyLoad::kLoaded) {
    console.Err(RefusalMessage(loaded, legacy));
    return converter_status::kNotConverted;
  }
  console.Err("\nConverting " + path + " ...");
  ConvertRecords(memory, console, legacy, converted);
  // Reached only with every record converted; on any failure WriteConvertedList leaves the old
  // file at `path`.
  const WriteResult written = WriteConvertedList(dos, path, converted);
  if (!written.written()) {
    console.Err(WriteFailureMessage(path, written));
    return converter_status::kNotWritten;
  }
  console.Err(kCompleted);
  return converter_status::kConverted;
}

}  // namespace

bool AsksForUsage(const std::vector<std::string>& arguments) {
  // arguments[0] is the program name, so the check looks at the second entry; the match is exact,
  // so "-?" or "/H" are taken as paths.
  return arguments.size() >= 2 && (arguments[1] == "/?" || arguments[1] == "--help");
}

int RunConverter(Dos& dos, Memory& memory, Console& console,
                 const std::vector<std::string>& arguments) {
  if (AsksForUsage(arguments)) {
    console.Out(kConverterUsage);
    console.Flush();
    // A usage request exits with status 0 and touches no file.
    return converter_status::kConverted;
  }
  // Only the second entry is used; any later arguments are ignored.
  const std::string path =
      arguments.size() > 1 ? arguments[1] : std::string(kDefaultLegacyListPath);
  try {
    const int status = ConvertListFile(dos, memory, console, path);
    console.Flush();
    return status;
  } catch (const ProgramExit& stop) {
    return stop.code;
  }
}

}  // namespace qel
