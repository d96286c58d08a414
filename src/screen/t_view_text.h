// The view task's uses of the information layer, the dialog toolkit and the path helpers,
// kept in one place: those modules are built by other parts of the program, and until one of
// them is in the build its answer here is that of a unit without it (no readout column, no
// banner text, a plain extension append).
#pragma once

#include <cstring>

#include "graphics/g_bitmap.h"
#include "system/fourcharid.h"
#include "system/types.h"

#if __has_include("ui/t_info.h")
#include "ui/t_info.h"
#define VIEW_TEXT_HAVE_INFO 1
#endif
#if __has_include("ui/u_dialog.h")
#include "ui/u_dialog.h"
#define VIEW_TEXT_HAVE_DIALOG 1
#endif
#if __has_include("util/u_file.h")
#include "util/u_file.h"
#define VIEW_TEXT_HAVE_FILE 1
#endif

// Left edge of the view area (the readout column's width while it shows).
inline U32 VIEW_TEXT_u32XOrigin() {
#ifdef VIEW_TEXT_HAVE_INFO
  return T_INFO_u32XOrigin();
#else
  return 0;
#endif
}

// TRUE when the item exists, is valid and is not 0.
inline BOOLEAN VIEW_TEXT_bFCIDNonZero([[maybe_unused]] FOURCHARID id) {
#ifdef VIEW_TEXT_HAVE_INFO
  return T_INFO_bFCIDNonZero(id);
#else
  return FALSE;
#endif
}

// The notification banner along the bottom of the view area.
inline void VIEW_TEXT_vDrawNotification([[maybe_unused]] BITMAP* pBitmap, [[maybe_unused]] const char* pcText) {
#ifdef VIEW_TEXT_HAVE_DIALOG
  U_DIALOG_vDrawDialogGenericNotification(pBitmap, pcText);
#endif
}

// Appends "." and the extension in place.
inline void VIEW_TEXT_vAddExtension(char* pcFileName, const char* pcExtension) {
#ifdef VIEW_TEXT_HAVE_FILE
  U_FILE_vAddExtension(pcFileName, pcExtension);
#else
  strcat(pcFileName, ".");
  strcat(pcFileName, pcExtension);
#endif
}
