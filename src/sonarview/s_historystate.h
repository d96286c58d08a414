// The sonar history task's view state: the settings the task keeps in memory and the user
// state of the sonar views (cursor, flasher cursor and zoom, enhance dialog). One record,
// shared by the history task (which writes it in its setting reactions and key handling),
// the view task's draw callbacks and the processing thread's column intake.
//
// Lock: RES_S_INFO (28) guards the record wherever more than one field must agree; a single
// word may be read without it.
#pragma once

#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "system/types.h"

typedef struct tag_SONAR_HISTORY_STATE {
  // Task state.
  BOOLEAN bSonarWindowsSetup;          // the history store and bitmaps exist
  U32 u32SonarEnabled;                 // 'SSEN': pinging enabled; selects the task's wait list
  BOOLEAN bCursorActive;               // sonar cursor shown, history frozen ('ICAC')
  BOOLEAN bShowCursor;                 // cursor opened by "Show Cursor" of the zoom views
  POINT CurrentCursorPosition;         // frame pixels, y from the bottom
  WINDOW_LOCATION CursorWindow;        // clip rectangle of the cursor's pane (draw callbacks)
  U32 u32UnZoomedWidth;                // 'SSZW'
  U32 u32DataBoxOption;                // 'SDBO'; 2 = data boxes in a column at the left
  BOOLEAN bAtLeastOneDataboxOn;
  BOOLEAN bVoraImagingCapable;         // the model has the 1,200 kHz imaging frequency 'SSF1'
  U32 u32SupportedBeams;               // beam bits of the model
  BOOLEAN bFlasherICEOn;               // 'SICE': ice-fishing mode
  BOOLEAN bFlasherCursorOn;
  BOOLEAN bFlasherZoomOn;
  BOOLEAN bFlasherCursorRegistered;    // the flasher pane holds the cursor-pad keys
  BOOLEAN bCursorPadRegistered;        // the cursor pad is registered for the sonar cursor
  U8 u8FlasherZoomPos;                 // 0..10 (cursor position, held key and counter: the
                                       // atomics of s_flasherview.h)
  BOOLEAN bShowCursorData;             // the flasher shows its cursor read-out
  BOOLEAN bPvEnhanceDialogActive;
  S32 s32PvActiveDialogItem;           // 1..3
  BOOLEAN bLpwWindowUpdateable;        // the current view has a live LPW column
  BOOLEAN bCompositePVMode;

  // Settings kept in memory.
  U32 u32TransducerSelect;             // 'SSTS' (also the local and update copies)
  U32 u32SideBeamView;                 // 'SSWV', 'SSWL', 'SSWU': 1 left, 2 right, 3 both
  U32 u32SideBeamViewLower;
  U32 u32SideBeamViewUpper;
  float fCurrentPingDepthMetres;       // 'CSPD'
  S8 s8RelativeGainSetting50kHz;       // 'SSS5'
  S8 s8RelativeGainSetting83kHz;       // 'SSS8'
  S32 s32SidebeamSensitivity;          // 'SSS4'
  U8 u8FullScreenSensitivity200kHz;    // 'SSS2' (+2 with the TVG view in ice mode)
  U8 u8StoredSetSensitivity;
  U32 u32SonarContrast;                // 'SDLC'
  U32 u32SonarGamma;                   // 'S2SG'
  U8 u8WhiteLineLevel;                 // 'SSWF'
  BOOLEAN bSelectTvgView;              // 'STVG'
  BOOLEAN bSuperUserMenuSetting;       // 'SMSU'
  S32 s32SideScanSensitivity;          // 'SSSS'
  U32 u32SideScanContrast;
  U32 u32SideScanGamma;
  S32 s32PlumbviewSensitivity;         // 'SDSS'
  U32 u32PlumbviewContrast;            // 'SDSN'
  U32 u32PlumbviewGamma;               // 'SDSG'
  U32 u32PVColor;                      // 'SDSC'
  U32 u32PlumbviewFilter;              // 'SDSL', 0 off
  FOURCHARID fcidFVFreq;               // 'SFVF': 'SSF1', 'SSF3', 'SSF4' or 'SSF5'
  FOURCHARID fcidPVFreq;               // 'SPVF'
  U32 eConeAngleSelection;             // 'SICA' 0..2
  U32 eInterferenceRejection;          // 'SICR' 0..6
  BOOLEAN bFrequencyLabelOn;           // 'SCFB'
  BOOLEAN bTerrainMode;                // 'SITM'
  BOOLEAN bDrawDepthLine;              // 'SDLN'
  float fFVRangeLeftOffset;            // 'SIOL'
  float fFVRangeRightOffset;           // 'SIOR'
  U32 u32PVPingsSource;                // 'SDIP'
  U32 u32MaxPV;                        // 'SMPV'
  U32 u32FishAlarmSize;                // 'SSFA'
  S32 s32ZoomBias;                     // 'SSZB', percent
  U32 u32FlasherLPW;                   // 'SSRF'
  float fLpwWidthMultiplier;           // 'SSRT'
  float fZoomViewLpwWidthMultiplier;   // 'SZRT'
  float fFlasherZoomViewLpwWidthMultiplier;  // 'SFRT'
  U32 u32SonarZoomLpwWidth;            // 'SZRW'
  U32 u32SonarFlasherZoomLpwWidth;     // 'SFRW'
  U32 u32ComboViewSonarWindowHeight;   // 'CSCH'
  U32 u32ComboViewSonarWindowWidth;    // 'CSCW'
  BOOLEAN bIceModeChanged;
  U32 u32OldLang;
  BOOLEAN bPvEnhanceModeNeedsInit;
  BOOLEAN bSweepEnhanceModeNeedsInit;
} SONAR_HISTORY_STATE;

extern SONAR_HISTORY_STATE SonarHistoryState;

// Resets the in-memory copies of the sonar settings to the defaults the settings items are
// created with (the zoom LPW multipliers by the current fishing mode); the user state of the
// views is left alone.
void S_HISTORYSTATE_vReset(void);

// Tests only: the whole record back to its load values (settings and user state), as a
// fresh process has it.
void S_HISTORYSTATE_vResetForTests(void);
