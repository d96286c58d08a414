// Circular flasher geometry: the one dial descriptor that the flasher draw callback reads,
// filled for the current view and fishing mode.
#pragma once

#include "graphics/g_bitmap.h"
#include "system/layer_id.h"
#include "system/types.h"

// One scale label anchor of the dial.
typedef struct tag_TICKMARK {
  POINT Start;
  POINT Finish;
  U8 Style;          // 0 or 1 labelled, 2 unlabelled
  U8 Justification;  // 0..8, where the label sits around Start
} TICKMARK;

typedef struct tag_CIRCULAR_FLASHER_DESCRIPTOR {
  PIXEL CenterX;  // dial centre on the screen, y upward
  PIXEL CenterY;
  TICKMARK TickMark[10];
  U32 au32CircleRadii[3];
  U8 au8LineThickness[3];
} CIRCULAR_FLASHER_DESCRIPTOR;

extern CIRCULAR_FLASHER_DESCRIPTOR FlasherDescriptor;

// Fills *pDescriptor for view eView: the full-screen ice flasher (62) centres the dial on
// the screen; any other view puts it in the left pane, at x 247 in ice mode, 236 in open
// water, with the labels moved 152 pixels to the left.
void S_CIRCULARFLASHER_vFill(CIRCULAR_FLASHER_DESCRIPTOR* pDescriptor, LAYER_ID eView,
                             BOOLEAN bIceMode);

// Fills FlasherDescriptor for the current view and the given fishing mode.
void T_N_HISTORY_vCircularFlasherSetup(BOOLEAN bIceMode);

// Same, into *pDescriptor (nothing when it is null).
void T_N_HISTORY_vCircularFlasherSetup(CIRCULAR_FLASHER_DESCRIPTOR* pDescriptor, BOOLEAN bIceMode);
