// The sonar history task's view state record and its boot values. Written by the history
// task, read by the view task and the processing thread (RES_S_INFO where fields must agree).
#include "sonarview/s_historystate.h"

#include "system/fourcharid.h"

namespace {

// Holds the shared state record of the sonar views and the single set of start values behind it.
// s_Boot builds a complete record: the global takes it at load, the test reset copies it whole,
// and S_HISTORYSTATE_vReset copies only chosen settings so that cursor, flasher and dialog state
// survive.
constexpr SONAR_HISTORY_STATE s_Boot() {
  // Fields not named below start at zero, FALSE or 0.0.
  SONAR_HISTORY_STATE s = {};
  s.u32SonarEnabled = 1;
  s.u32UnZoomedWidth = 320;
  s.u8FlasherZoomPos = 10;
  s.s32PvActiveDialogItem = 1;
  s.u32SideBeamView = 3;
  s.u32SideBeamViewLower = 2;
  s.u32SideBeamViewUpper = 1;
  s.fCurrentPingDepthMetres = 30.0f;
  s.u8FullScreenSensitivity200kHz = 10;
  s.u8StoredSetSensitivity = 10;
  s.u32SonarContrast = 10;
  s.u32SonarGamma = 20;
  s.u8WhiteLineLevel = 140;
  s.bSelectTvgView = TRUE;
  s.s32SideScanSensitivity = 10;
  s.u32SideScanContrast = 10;
  s.u32SideScanGamma = 10;
  s.s32PlumbviewSensitivity = 10;
  s.u32PlumbviewContrast = 10;
  s.u32PlumbviewGamma = 10;
  s.u32PVColor = 6;
  s.fcidFVFreq = FCID_SSF4;
  s.fcidPVFreq = FCID_SSF4;
  s.bFrequencyLabelOn = TRUE;
  s.s32ZoomBias = 25;
  s.u32FlasherLPW = 66;
  s.fLpwWidthMultiplier = 1.0f;
  s.u32SonarZoomLpwWidth = 66;
  s.u32SonarFlasherZoomLpwWidth = 66;
  s.u32ComboViewSonarWindowHeight = 480;
  s.u32ComboViewSonarWindowWidth = 400;
  return s;
}

}  // namespace

// The initialiser is a constant expression, so the record is complete before dynamic initialisers
// in other files run.
SONAR_HISTORY_STATE SonarHistoryState = s_Boot();

void S_HISTORYSTATE_vResetForTests(void) { SonarHistoryState = s_Boot(); }

// Copies field by field because assigning the whole record would also clear bFlasherICEOn, which
// the zoom multipliers below depend on. Set that flag before calling. No lock is taken here, so
// holding RES_S_INFO is up to the caller. A new setting with a default needs a line here as well
// as in s_Boot.
void S_HISTORYSTATE_vReset(void) {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  const SONAR_HISTORY_STATE boot = s_Boot();
  s.u8FullScreenSensitivity200kHz = boot.u8FullScreenSensitivity200kHz;
  s.u8StoredSetSensitivity = boot.u8StoredSetSensitivity;
  s.u32SonarContrast = boot.u32SonarContrast;
  s.u32SonarGamma = boot.u32SonarGamma;
  s.s32SideScanSensitivity = boot.s32SideScanSensitivity;
  s.u32SideScanContrast = boot.u32SideScanContrast;
  s.u32SideScanGamma = boot.u32SideScanGamma;
  s.s32PlumbviewSensitivity = boot.s32PlumbviewSensitivity;
  s.u32PlumbviewContrast = boot.u32PlumbviewContrast;
  s.u32PlumbviewGamma = boot.u32PlumbviewGamma;
  s.s32ZoomBias = boot.s32ZoomBias;
  s.u8WhiteLineLevel = boot.u8WhiteLineLevel;
  s.u32FlasherLPW = boot.u32FlasherLPW;
  s.u32SonarFlasherZoomLpwWidth = boot.u32SonarFlasherZoomLpwWidth;
  s.u32SonarZoomLpwWidth = boot.u32SonarZoomLpwWidth;
  s.fLpwWidthMultiplier = 1.0f;
  // The zoom LPW multipliers are 1 in ice mode and 0 in open water.
  s.fFlasherZoomViewLpwWidthMultiplier = s.bFlasherICEOn ? 1.0f : 0.0f;
  s.fZoomViewLpwWidthMultiplier = s.bFlasherICEOn ? 1.0f : 0.0f;
  s.u32FishAlarmSize = 0;
  s.fCurrentPingDepthMetres = boot.fCurrentPingDepthMetres;
  s.u32UnZoomedWidth = boot.u32UnZoomedWidth;
  s.u32ComboViewSonarWindowHeight = boot.u32ComboViewSonarWindowHeight;
  s.u32ComboViewSonarWindowWidth = boot.u32ComboViewSonarWindowWidth;
  s.u32PVPingsSource = 0;
}
