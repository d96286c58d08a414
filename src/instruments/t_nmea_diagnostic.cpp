// NMEA task, GPS diagnostic view: drawn by the view task while the view is shown. Not built
// yet: it blanks its pane, as every background view covers its pane on each frame.
#include "graphics/g_bitmap.h"
#include "instruments/t_nmea_internal.h"

void T_NMEA_vDrawDiagnosticView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  if (pBitmap != nullptr) G_BMP_vSet(pBitmap, 0);
}
