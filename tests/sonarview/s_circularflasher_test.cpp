// Circular flasher dial descriptor by view and fishing mode.
#include "sonarview/s_circularflasher.h"

#include <gtest/gtest.h>

namespace {

TEST(CircularFlasherSetup, CentreAndAnchorsByViewAndMode) {
  struct Case {
    LAYER_ID eView;
    BOOLEAN bIce;
    PIXEL cx;
    PIXEL firstX;
    PIXEL lastX;
  };
  // The two half dials are expected to have different centres, 247 and 236, yet the same tick
  // anchors, 248 and 175. An anchor therefore can't be checked as a fixed offset from CenterX, and
  // each row spells it out.
  const Case cases[] = {
      {SONAR_FLASHER_ICE_PRIORITY, TRUE, 400, 400, 327},
      {SONAR_FLASHER_ICE_PRIORITY, FALSE, 400, 400, 327},
      {SONAR_2D_PLUS_FLASHER_ICE_PRIORITY, TRUE, 247, 248, 175},
      {CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, FALSE, 236, 248, 175},
  };
  for (const Case& c : cases) {
    CIRCULAR_FLASHER_DESCRIPTOR d = {};
    S_CIRCULARFLASHER_vFill(&d, c.eView, c.bIce);
    SCOPED_TRACE(c.eView);
    EXPECT_EQ(d.CenterX, c.cx);
    EXPECT_EQ(d.CenterY, 240);
    EXPECT_EQ(d.TickMark[0].Start.x, c.firstX);
    // Rows count upwards, so tick 0 sits above the centre: 358 - 240 = 118, three pixels outside
    // the innermost circle of radius 115.
    EXPECT_EQ(d.TickMark[0].Start.y, 358);
    EXPECT_EQ(d.TickMark[0].Finish.x, c.firstX);
    EXPECT_EQ(d.TickMark[9].Start.x, c.lastX);
    EXPECT_EQ(d.TickMark[9].Justification, 5);
    EXPECT_EQ(d.TickMark[9].Style, 0);
    EXPECT_EQ(d.au32CircleRadii[0], 115u);
    EXPECT_EQ(d.au32CircleRadii[2], 235u);
    EXPECT_EQ(d.au8LineThickness[1], 4);
  }
}

}  // namespace
