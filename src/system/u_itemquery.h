// Read-only look at one data-store item from outside the unit (tools/unitctl item ID on the
// host control channel): its kind, value and whether it is valid or stale.
#pragma once

#include <string>

// The answer for a four-character id:
//   "ID KIND FORMAT VALUE valid|stale"  KIND the DATA_TYPE number, FORMAT u32, s32, float,
//                                       pointer or enum; a float with 9 significant digits
//   "ID absent"                         the item was never written (or was deleted)
//   "bad id"                            not four printable characters
// Any thread.
std::string U_ITEMQUERY_sDescribe(const std::string& id);

// The answer of the host control channel's verb "item" (the start-up root registers it):
// U_ITEMQUERY_sDescribe of the arguments and a line end.
std::string U_ITEMQUERY_sAnswer(const std::string& arguments);
