#pragma once
// Builds today's 409-byte record from a 2.2 record: the texts and every byte
// from offset 100 on move up by 101 places to make room for the help text.

#include "applist/app_record.h"
#include "converter/legacy_list.h"

namespace qel {

// Fills every byte of `converted`: name, path and tail as texts (a text
// without its terminator in the old field is cut to leave room for one, so
// the new field always ends inside itself), an empty help text, help off,
// and the option bytes and the icon copied unchanged.
void ConvertRecord(const LegacyAppRecord& old_record, AppRecord& converted);

}  // namespace qel
