// Layer numbers: a layer's identity and drawing order (lower first); for background views
// also the view's identity in CVEW. The view subsystem names the layers here.
#pragma once

#include "system/types.h"

typedef S32 LAYER_ID;

inline constexpr LAYER_ID UNKNOWN_VIEW = -3;      // no such view; the current view in queries
inline constexpr LAYER_ID NO_VIEW_PRIORITY = -2;  // no current view
inline constexpr LAYER_ID USED_BY_ALL = -1;
inline constexpr LAYER_ID USED_BY_NONE = 0;
