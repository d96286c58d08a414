// Setting reactions of the sonar history task. Runs on the history task with RES_S_INFO (28)
// held, so the column intake and the draw callbacks see either the old or the new view
// state; the follow-up steps take the (recursive) resource again where they need it.
#include "sonarview/s_sonarsettings.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "screen/t_view.h"
#include "sonar/s_transducer.h"
#include "sonar/s_water.h"
#include "sonar/t_n_accumulator.h"
#include "sonar/t_n_pingplan.h"
#include "sonarview/s_circularflasher.h"
#include "sonarview/s_historyitems.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_historystore.h"
#include "sonarview/s_pingmode.h"
#include "sonarview/s_sonaractions.h"
#include "sonarview/s_sonarcursor.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarmenus.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/s_sonarranges.h"
#include "sonarview/s_sonarwindow.h"
#include "sonarview/s_totalupdate.h"
#include "sonarview/t_n_history.h"
#include "system/data_types.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/system_state.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"

namespace {

// Every database write made by the reactions below carries this one priority, corrections of a
// neighbouring setting included.
constexpr U32 PRIORITY_USER = 2;

bool s_bIn(S32 v, std::initializer_list<S32> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// Float settings arrive as a raw 32-bit word. Copying the bytes keeps the bit pattern, where a
// cast would convert the number: 0x41800000 has to read as 16.0, not as 1098907648.0.
float s_fValue(const U32* pValue) {
  float f = 0;
  std::memcpy(&f, pValue, sizeof f);
  return f;
}

// Saturates before narrowing, because a plain cast to S8 would change the sign of a large gain:
// 130 becomes 127 here instead of -126.
S8 s_s8Clamp(S32 v) { return static_cast<S8>(std::clamp<S32>(v, -128, 127)); }

LAYER_ID s_View() { return S_SONARWINDOW_eCurrentView(); }
bool s_bZoomView() { return s_bIn(s_View(), {32, 64, 61}); }
bool s_bDualView() { return s_bIn(s_View(), {33, 66}); }

// ---- Follow-up steps ----------------------------------------------------------------------

void s_vMark() { vTriggerAllTotalScreenUpdate(); }

// The full redraw: besides the total-update flags it forces a resample and wakes the view task.
// The signal comes last, so both requests are already set when the task is woken. Reactions that
// call only s_vMark request neither the resample nor the wake-up.
void s_vRedraw() {
  s_vMark();
  S_SONARHISTORY_vSetForceResample();
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// Rebuilds all ranges after a change of the display unit or the speed of sound. The order matters:
// the automatic lower range is chosen in metres, digits and samples are derived from those metres,
// and the zoom, flankview or split panes then follow Window[0]. The calculation is forced because
// the metres may be the same as before while their digits or samples are not. The cursor is
// updated last, once the ranges stand.
void s_vRanges() {
  if (!SonarViewInfo.Window[0].bManualDepthRange) vAutoSelectLowerDepthRange();
  vCalculateDisplayedDepthRanges(TRUE);
  if (s_bZoomView())
    vSetupZoomRange(TRUE, 0);
  else if (s_bIn(s_View(), {24, 28, 29, 30, 36, 39, 40, 41, 49, 50}))
    vSetSideBeamRange();
  else if (s_bDualView())
    vSetSplitSonarRange();
  if (SonarHistoryState.bCursorActive) vUpdateCursorDepthHorizScroll();
}

void s_vWindows() { vSetupSonarWindows(); }

// The gray-scale tables from the settings kept in memory.
void s_vStandardTable() {
  // Reads only the copies in SonarHistoryState and SonarViewInfo, so a reaction has to store its
  // new value there before it calls this. The same holds for the two table routines below.
  const SONAR_HISTORY_STATE& s = SonarHistoryState;
  S_SONARPALETTE_vRebuildStandardTable(s.u8FullScreenSensitivity200kHz, static_cast<U8>(s.u32SonarGamma),
                                       static_cast<U8>(s.u32SonarContrast), SonarViewInfo.BottomView, s.u8WhiteLineLevel);
}

void s_vSideScanTables() {
  const SONAR_HISTORY_STATE& s = SonarHistoryState;
  S_SONARPALETTE_vRebuildSideScanTables(s.fcidFVFreq, s.s32SideScanSensitivity, static_cast<U8>(s.u32SideScanGamma),
                                        static_cast<U8>(s.u32SideScanContrast));
}

void s_vPlumbviewTables() {
  const SONAR_HISTORY_STATE& s = SonarHistoryState;
  // The plumbview tables take the side scan gamma and contrast as well as their own, so they
  // depend on both groups of settings.
  S_SONARPALETTE_vRebuildPlumbviewTables(s.fcidPVFreq, s.s32PlumbviewSensitivity, static_cast<U8>(s.u32PlumbviewGamma),
                                         static_cast<U8>(s.u32PlumbviewContrast), static_cast<U8>(s.u32SideScanGamma),
                                         static_cast<U8>(s.u32SideScanContrast));
}
void s_vZoomRefresh() { PvZoomWin.bForceUpdate = TRUE; }

// Sets the band in use, SCHL and SCHU, as opposed to the stored pair of a cone angle (SCF1 to
// SCF6). Both ends are written together, so the band does not mix an old end with a new one after
// a switch of cone angle or rejection level.
void s_vChirpBand(U32 u32Low, U32 u32High) {
  H_DATABASE_bUpdateEverythingU32(FCID_SCHL, u32Low, PRIORITY_USER, D_FREQUENCY, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SCHU, u32High, PRIORITY_USER, D_FREQUENCY, nullptr, DB_NEVER_STALE);
}

void s_vDataBoxes() {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  // The boxes influence the layout here only under option 2. Even then only a flip between "none
  // on" and "at least one on" counts: turning on a second box leaves bOn equal to the stored flag
  // and returns without a new window setup.
  if (s.u32DataBoxOption != 2) return;
  const BOOLEAN bOn = S_SONARSETTINGS_bAnyDataBoxOn();
  if (bOn == s.bAtLeastOneDataboxOn) return;
  s.bAtLeastOneDataboxOn = bOn;
  S_SONARWINDOW_vSetAtLeastOneDataboxOn(bOn);
  log_me("[%d]%s: call vSetupSonarWindows() & vTriggerAllTotalScreenUpdate()\n", __LINE__, "T_N_HISTORY_vCheckDataBoxes");
  s_vWindows();
  s_vRedraw();
}

// ---- Amplitude and chirp --------------------------------------------------------------------

void s_vAmplitude() {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  // The automatic amplitude applies to transducer 34 only, and the super user menu setting
  // suspends it. The result depends on two stored values: SSF1 gives 40 with the TVG view selected
  // and 50 without, any other flankview frequency gives 30 and 40. Callers must store
  // bSelectTvgView or fcidFVFreq first.
  if (s.bSuperUserMenuSetting || H_DATABASE_u32FetchOr(FCID_SSTS, 0) != 34) return;
  const char* pcMode = s.bSelectTvgView ? "Clear" : "Max";
  if (s.fcidFVFreq == FCID_SSF1) {
    S_SONARHISTORY_vSetAmplitudeAdjust(s.bSelectTvgView ? 40 : 50);
    log_me("[%d]%s: %s mode SSF1 amplitude %d ", __LINE__, "vHandleNewData", pcMode,
           static_cast<int>(S_SONARHISTORY_u32AmplitudeAdjust()));
  } else {
    S_SONARHISTORY_vSetAmplitudeAdjust(s.bSelectTvgView ? 30 : 40);
    log_me("[%d]%s: %s mode SSF4 amplitude %d ", __LINE__, "vHandleNewData", pcMode,
           static_cast<int>(S_SONARHISTORY_u32AmplitudeAdjust()));
  }
}

// The chirp pair of each cone angle: low end with its cap, high end with its floor (kHz).
struct ChirpPair {
  FOURCHARID low;
  // A low end at or above this value pulls both ends of the pair to it.
  U32 cap;
  FOURCHARID high;
  // A high end at or below this value pulls both ends of the pair to it.
  U32 floor;
  const char* pcLowLog;
  const char* pcHighLog;
};

// The index is the value of eConeAngleSelection, so the rows must keep this order. The reaction
// table passes the same indices by hand: 0 for SCF5 and SCF6, 1 for SCF3 and SCF4, 2 for SCF1 and
// SCF2.
constexpr ChirpPair CHIRP_PAIRS[3] = {
    {FCID_SCF5, 240, FCID_SCF6, 140, "[%d]%s: 15/21 degree low setting to %d", "[%d]%s: 15/21 degree upper setting to %d"},
    {FCID_SCF3, 210, FCID_SCF4, 130, "[%d]%s: 21 degree low setting to %d", "[%d]%s: 21 degree upper setting to %d"},
    {FCID_SCF1, 250, FCID_SCF2, 170, "[%d]%s: 15 degree low setting to %d", "[%d]%s: 15 degree upper setting to %d"},
};

// The chirp band of each interference-rejection level 1..6 (kHz).
constexpr U32 IR_BANDS[7][2] = {{0, 0}, {210, 240}, {135, 175}, {220, 250}, {140, 180}, {215, 245}, {130, 170}};

void s_vChirpBandOfConeAngle() {
  // A selection above 2 uses the last pair, which keeps the index inside CHIRP_PAIRS. An end that
  // is not in the database reads as 0.
  const U32 a = std::min<U32>(SonarHistoryState.eConeAngleSelection, 2);
  s_vChirpBand(H_DATABASE_u32FetchOr(CHIRP_PAIRS[a].low, 0), H_DATABASE_u32FetchOr(CHIRP_PAIRS[a].high, 0));
}

void s_vWriteFrequency(FOURCHARID id, U32 u32Value) {
  H_DATABASE_bUpdateEverythingU32(id, u32Value, PRIORITY_USER, D_FREQUENCY, nullptr, DB_NEVER_STALE);
}

// A change of one end of a cone angle's chirp pair.
void s_vChirpLimit(U32 u32Angle, bool bLowEnd, U32 v) {
  const ChirpPair& pair = CHIRP_PAIRS[u32Angle];
  // The edited end comes from the notification and the other end from the database, so the two can
  // be compared before anything is written back.
  U32 low = bLowEnd ? v : H_DATABASE_u32FetchOr(pair.low, 0);
  U32 high = bLowEnd ? H_DATABASE_u32FetchOr(pair.high, 0) : v;
  bool bEditedChanged = false, bOtherChanged = false;
  if (bLowEnd) {
    // Keeps low <= high <= any limit reached by moving the other end along. With the 240 cap, a
    // low of 250 and a high of 200 both become 240; a low of 210 with a high of 180 raises the
    // high to 210. The flags mark only ends that really differ, so a pair already at 240/240
    // causes no correction.
    if (low >= pair.cap) {
      bEditedChanged = low != pair.cap;
      bOtherChanged = high != pair.cap;
      low = high = pair.cap;
    } else if (high < low) {
      high = low;
      bOtherChanged = true;
    }
    log_me(pair.pcLowLog, __LINE__, "vHandleNewData", static_cast<int>(low));
  } else {
    // The mirror case for the high end. With the 140 floor, a high of 130 and a low of 100 both
    // become 140; a high of 150 with a low of 200 lowers the low to 150.
    if (high <= pair.floor) {
      bEditedChanged = high != pair.floor;
      bOtherChanged = low != pair.floor;
      low = high = pair.floor;
    } else if (low > high) {
      low = high;
      bOtherChanged = true;
    }
    log_me(pair.pcHighLog, __LINE__, "vHandleNewData", static_cast<int>(high));
  }
  // The edited end is already stored by whoever changed it, so it is written again only when the
  // limit altered it. The other end is written only when it had to move.
  if (bEditedChanged) s_vWriteFrequency(bLowEnd ? pair.low : pair.high, bLowEnd ? low : high);
  if (bOtherChanged) s_vWriteFrequency(bLowEnd ? pair.high : pair.low, bLowEnd ? high : low);

  const U32 t = H_DATABASE_u32FetchOr(FCID_SSTS, 0);
  // The stored pair is corrected for any transducer, but the band in use follows only for these.
  // Transducer 27 qualifies only while interference rejection is 0, since a rejection level brings
  // its own band.
  const bool bChirpTransducer =
      s_bIn(static_cast<S32>(t), {28, 29, 30, 31, 33, 34, 35}) || (t == 27 && SonarHistoryState.eInterferenceRejection == 0);
  if (!bChirpTransducer || SonarHistoryState.eConeAngleSelection != u32Angle) return;
  // The edited end is passed on even when it needed no correction, the other end only when it
  // moved. In the first pair a low of 190 under a high of 220 writes SCHL alone, while a low of
  // 210 over a high of 180 writes 210 to both SCHL and SCHU.
  if (bLowEnd || bOtherChanged)
    H_DATABASE_bUpdateEverythingU32(FCID_SCHL, low, PRIORITY_USER, D_FREQUENCY, nullptr, DB_NEVER_STALE);
  if (!bLowEnd || bOtherChanged)
    H_DATABASE_bUpdateEverythingU32(FCID_SCHU, high, PRIORITY_USER, D_FREQUENCY, nullptr, DB_NEVER_STALE);
}

// ---- Ranges ---------------------------------------------------------------------------------

void s_vLowerRange(float v) {
  SONAR_WINDOW& w0 = SonarViewInfo.Window[0];
  // The value itself tells, in the current depth unit, whether automatic ranging is meant. In that
  // case v is not used as a depth, and vAutoSelectLowerDepthRange supplies the lower range.
  if (T_N_PING_bAutoDepthRange(v, SonarViewInfo.unitsDepth)) {
    vAutoSelectLowerDepthRange();
    w0.bManualDepthRange = FALSE;
  } else {
    w0.fLowerDisplayedMetres = v;
    w0.bManualDepthRange = TRUE;
    float fUpper = 0;
    // Keeps the minimum gap by moving the upper range up. With a gap of 5, a lower range of 20 and
    // an upper of 18, SSUD becomes 15. s_vUpperRange then accepts 15, because it is not above 20 -
    // 5, and does not push the lower range back. The result is held at 0 or deeper.
    const float fMax = v - SonarViewInfo.fMinDepthRangeDifference;
    if (H_DATABASE_bFetchFloat(FCID_SSUD, &fUpper, nullptr, nullptr) && fUpper > fMax)
      H_DATABASE_bUpdateValueFloat(FCID_SSUD, std::max(fMax, 0.0f), PRIORITY_USER);
  }
  const LAYER_ID view = s_View();
  // The plumbview pane repeats Window[0]'s depth scale: Window[1] in view 26, Window[3] in views
  // 39, 40 and 41. Metres and the manual flag are copied before the calculation below, which works
  // out the digits and samples.
  SONAR_WINDOW* pSlave = view == 26 ? &SonarViewInfo.Window[1] : (s_bIn(view, {39, 40, 41}) ? &SonarViewInfo.Window[3] : nullptr);
  if (pSlave != nullptr) {
    pSlave->bManualDepthRange = w0.bManualDepthRange;
    pSlave->fLowerDisplayedMetres = w0.fLowerDisplayedMetres;
  }
  // Forced, so the derived values are rebuilt even when only the manual flag changed and the
  // metres stayed the same. The panes that depend on Window[0] must come after it.
  vCalculateDisplayedDepthRanges(TRUE);
  if (s_bZoomView())
    vSetupZoomRange(TRUE, 0);
  else if (s_bIn(view, {24, 28, 29, 30, 36, 39, 40, 41, 49, 50}))
    vSetSideBeamRange();
  else if (s_bDualView())
    vSetSplitSonarRange();
  if (SonarHistoryState.bCursorActive) vUpdateCursorDepthHorizScroll();
}

void s_vUpperRange(float v) {
  SONAR_WINDOW& w0 = SonarViewInfo.Window[0];
  const bool bZoom = s_bZoomView();
  // In the zoom views a new upper range is not applied to Window[0], though it can still push a
  // manual lower range down in the step below.
  if (!bZoom) {
    w0.fUpperDisplayedMetres = v;
    vCalculateDisplayedDepthRanges(FALSE);
  }
  const float fGap = SonarViewInfo.fMinDepthRangeDifference;
  // The counterpart of the gap rule in s_vLowerRange: here the edited upper range wins and the
  // lower one gives way. With a gap of 5, an upper of 18 against a lower of 20 moves the lower to
  // 23, in the window and in SSLD. An automatic lower range is not touched.
  if (w0.bManualDepthRange && v > w0.fLowerDisplayedMetres - fGap) {
    w0.fLowerDisplayedMetres = v + fGap;
    H_DATABASE_bUpdateValueFloat(FCID_SSLD, w0.fLowerDisplayedMetres, PRIORITY_USER);
    vCalculateDisplayedDepthRanges(FALSE);
  }
  if (bZoom) return;
  if (s_bDualView()) vSetSplitSonarRange();
  if (SonarHistoryState.bCursorActive) vUpdateCursorDepthHorizScroll();
}

// ---- Transducer, frequencies and the fishing mode -------------------------------------------

// A frequency the model's beams cannot ping is refused.
bool s_bFrequencySupported(FOURCHARID f) {
  // Only SSF3 and SSF5 are tied to beam bits. SSF5 is accepted when either of its two bits is set,
  // and any other frequency passes unchecked.
  const U32 beams = SonarHistoryState.u32SupportedBeams;
  if (f == FCID_SSF3 && (beams & 0x1000) == 0) return false;
  if (f == FCID_SSF5 && (beams & (0x800 | 0x100000)) == 0) return false;
  return true;
}

// The setting is stored even when the present low-frequency beam does not match it; the beam's
// gain and the picture then stay as they are. The gain is 5 x setting + 30, so 0 gives 30 and -2
// gives 20.
void s_vRelativeGain(S8* ps8Setting, S32 v, bool bApplies) {
  *ps8Setting = s_s8Clamp(v);
  if (!bApplies) return;
  S_HISTORYSTORE_pBeamInfo(BEAM_LOW_FREQUENCY)->s8Gain = s_s8Clamp(5 * *ps8Setting + 30);
  s_vRedraw();
}

void s_vIceMode(BOOLEAN v) {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  // A repeated notification of the same mode must stop here, or it would reset the transducer and
  // the beam selection and request another reboot.
  if (v == s.bFlasherICEOn) return;
  s.bFlasherICEOn = v;
  s.bIceModeChanged = TRUE;
  H_DATABASE_bUpdateValueU32(FCID_SSTS, S_TRANSDUCER_u32GetDefaultTransducer(), PRIORITY_USER);
  vRegisterDatabaseItems(TRUE);
  if (v) {
    H_DATABASE_bUpdateValueU32(FCID_SSSV, 1, PRIORITY_USER);
    H_DATABASE_bUpdateValueU32(FCID_SCFT, 13, PRIORITY_USER);
  }
  // Signalled after the mode's settings are written and before CSIC is set, so the save is
  // requested ahead of the reboot.
  L_SEMA_Signal(SEMA_NVRAM_UPDATE);
  log_me("[%d]%s: ice mode change done", __LINE__, "vHandleNewData");
  const U32 u32State = H_DATABASE_u32FetchOr(FCID_CCST, 0);
  // At the point of sale the mode and its settings have changed as usual, but no reboot is
  // requested.
  if (u32State == STATE_POINT_OF_SALE) return;
  log_me("[%d]%s: not in point of sale, reboot, s_u32SystemState %d, u32SystemState %d", __LINE__, "vHandleNewData",
         static_cast<int>(u32State), static_cast<int>(u32State));
  H_DATABASE_bUpdateValueBoolean(FCID_CSIC, TRUE, PRIORITY_USER);
}

// The cursor pad follows the pane: registered while it is a sonar cursor pane.
void s_vKeysAndCursor() {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  S32 view = static_cast<S32>(H_DATABASE_u32FetchOr(FCID_CVEW, static_cast<U32>(UNKNOWN_VIEW)));
  // An absent CVEW and a stored UNKNOWN_VIEW both take this path and use the view the user
  // interface reports.
  if (view == UNKNOWN_VIEW) view = U_VIEW_eCurrentView();
  const S32 split = static_cast<S32>(H_DATABASE_u32FetchOr(FCID_CVAS, static_cast<U32>(U_VIEW_eCurrentSplit())));
  // While the flasher has its cursor registered, the pad registration is left alone. The cursor is
  // still made inactive below in either case.
  if (!s.bFlasherCursorRegistered) T_N_HISTORY_vSetCursorPadRegistered(T_N_HISTORY_bIsMyCursorView(view, split));
  T_N_HISTORY_vSetCursorInactive();
}

// Shared by SSWV, SSWL and SSWU, which differ only in the field pu32 points to. The field is set
// before the windows and the ping mode are worked out again.
void s_vSideBeamView(U32* pu32, U32 v) {
  // Any value outside 1..3 reads as both beams; the stored setting is left alone.
  *pu32 = (v >= 1 && v <= 3) ? v : 3;
  s_vWindows();
  vSelectPingMode();
  s_vRedraw();
}

void s_vLpwLog(const char* pcFormat, double d) { log_me(pcFormat, __LINE__, "vHandleNewData", d); }

// ---- The reaction to each setting ----------------------------------------------------------

// A new value of a setting, as the reactions read it.
struct NewSetting {
  FOURCHARID id;
  const U32* pValue;
  U32 v;       // the value's 32 bits
  S32 sv;      // the same, signed
  BOOLEAN bv;  // TRUE when not 0
  // Meaningful only for settings stored as floats. The id decides whether a reaction reads f(), v,
  // sv or bv; nothing here checks the type.
  float f() const { return s_fValue(pValue); }
};

void s_vLeftOffset(const NewSetting& n) {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  s.fFVRangeLeftOffset = n.f();
  vSetSideBeamRange();
}

void s_vRightOffset(const NewSetting& n) {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  s.fFVRangeRightOffset = n.f();
  vSetSideBeamRange();
}

void s_vTerrainMode(const NewSetting& n) {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  s.bTerrainMode = n.bv;
  s_vMark();
}

void s_vComboWindowSize(const NewSetting& n) {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  (n.id == FCID_CSCH ? s.u32ComboViewSonarWindowHeight : s.u32ComboViewSonarWindowWidth) = n.v;
  // The size is stored whatever the view, but only the combo views 51, 59 and 69 are laid out
  // again at once.
  if (s_bIn(s_View(), {51, 59, 69})) {
    s_vWindows();
    s_vMark();
    S_SONARHISTORY_vSetForceResample();
  }
}

void s_vZoomPanes(const NewSetting&) {
  s_vZoomRefresh();
  s_vWindows();
  s_vMark();
}

void s_vDataBoxItem(const NewSetting&) { s_vDataBoxes(); }

// A plain function pointer is enough because the lambdas in the table capture nothing, and it lets
// the whole table be constexpr and checked at compile time. Reactions reach their state through
// the globals.
struct SettingReaction {
  FOURCHARID id;
  void (*pfReact)(const NewSetting&);
};

// The settings the history reacts to; 'ISPD' and every other id have no effect.
constexpr SettingReaction SETTING_REACTIONS[] = {
    {FCID_SSCI, [](const NewSetting& n) { SonarViewInfo.bColorIntensityBar = n.bv; }},
    {FCID_SSFI, [](const NewSetting& n) { SonarViewInfo.bFishID = n.bv; }},
    {FCID_SSFA, [](const NewSetting& n) { SonarHistoryState.u32FishAlarmSize = n.v; }},
    {FCID_SSZB, [](const NewSetting& n) { SonarHistoryState.s32ZoomBias = n.sv; }},
    {FCID_SMPV, [](const NewSetting& n) { SonarHistoryState.u32MaxPV = n.v; }},
    {FCID_SSSP, [](const NewSetting& n) { SonarViewInfo.u32ChartSpeed = n.v; }},
    {FCID_CSPD, [](const NewSetting& n) { SonarHistoryState.fCurrentPingDepthMetres = n.f(); }},
    {FCID_SA2D,
     [](const NewSetting& n) {
       S_SONARHISTORY_vSetAmplitudeAdjust(n.v);
       s_vRedraw();
     }},
    {FCID_SSDL,
     [](const NewSetting& n) {
       SONAR_VIEW_INFO& vi = SonarViewInfo;
       vi.u32DepthLines = n.v;
       s_vZoomRefresh();
     }},
    {FCID_SLNG,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.bPvEnhanceModeNeedsInit = TRUE;
       s.bSweepEnhanceModeNeedsInit = TRUE;
       s.u32OldLang = n.v;
     }},
    {FCID_SCFB,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.bFrequencyLabelOn = n.bv;
       if (!n.bv) H_DATABASE_bUpdateValueBoolean(FCID_CCLO, FALSE, PRIORITY_USER);
     }},
    {FCID_SSS5,
     [](const NewSetting& n) {
       // The 50 kHz gain applies to a low-frequency beam at or below 50000 Hz, the 83 kHz gain in
       // SSS8 to one at or above 83000 Hz. In between, neither setting touches the beam.
       s_vRelativeGain(&SonarHistoryState.s8RelativeGainSetting50kHz, n.sv,
                       S_TRANSDUCER_u32LFBeamFrequencyHertz() <= 50000);
     }},
    {FCID_SSS8,
     [](const NewSetting& n) {
       s_vRelativeGain(&SonarHistoryState.s8RelativeGainSetting83kHz, n.sv,
                       S_TRANSDUCER_u32LFBeamFrequencyHertz() >= 83000);
     }},
    {FCID_SSS4,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.s32SidebeamSensitivity = n.sv;
       // Only transducer 15 turns this sensitivity into a gain, 5 x setting + 30 held within S8.
       // With any other selection the low-frequency beam's gain is set to 0.
       S_HISTORYSTORE_pBeamInfo(BEAM_LOW_FREQUENCY)->s8Gain =
           s.u32TransducerSelect == 15 ? s_s8Clamp(5 * n.sv + 30) : 0;
       if (S_TRANSDUCER_u8CurrentTransducer() == s.u32TransducerSelect) s_vRedraw();
     }},
    {FCID_SSS2,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       // The setting is kept as entered beside the value in effect, which is 2 higher in ice mode
       // with the TVG view. A setting of 10 is stored as 10 and used as 12, and STVG can later
       // start again from the 10.
       s.u8StoredSetSensitivity = static_cast<U8>(n.v);
       s.u8FullScreenSensitivity200kHz = static_cast<U8>(s.bFlasherICEOn && s.bSelectTvgView ? n.v + 2 : n.v);
       s_vStandardTable();
       s_vRedraw();
     }},
    {FCID_S2SG,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       if (n.v == s.u32SonarGamma) return;
       s.u32SonarGamma = n.v;
       s_vStandardTable();
       s_vRedraw();
     }},
    {FCID_SSWF,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.u8WhiteLineLevel = static_cast<U8>(n.v);
       s_vStandardTable();
       s_vRedraw();
     }},
    {FCID_SSBV,
     [](const NewSetting& n) {
       SONAR_VIEW_INFO& vi = SonarViewInfo;
       vi.BottomView = static_cast<POST_PROCESS_MODE>(n.v);
       s_vStandardTable();
       s_vRedraw();
     }},
    {FCID_STVG,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.bSelectTvgView = n.bv;
       if (s.bFlasherICEOn) {
         // Turning the TVG view on adds 2 to the stored setting, not to the value in effect, so a
         // repeated "on" with 10 stored still gives 12. Turning it off takes 2 from the value in
         // effect, and only above 2, so the unsigned byte cannot wrap below 0.
         if (n.bv)
           s.u8FullScreenSensitivity200kHz = static_cast<U8>(s.u8StoredSetSensitivity + 2);
         else if (s.u8FullScreenSensitivity200kHz > 2)
           s.u8FullScreenSensitivity200kHz = static_cast<U8>(s.u8FullScreenSensitivity200kHz - 2);
       }
       s_vAmplitude();
       s_vStandardTable();
       s_vRedraw();
     }},
    {FCID_SSPL,
     [](const NewSetting& n) {
       T_N_HISTORY_vSet2DColorTable(static_cast<COLOR_PALETTE_ID>(n.v));
       s_vStandardTable();
       // Both beams drop their coloured columns, so columns drawn with the previous palette are
       // not reused.
       S_HISTORYSTORE_vClearColorColumns(BEAM_LOW_FREQUENCY);
       S_HISTORYSTORE_vClearColorColumns(BEAM_HIGH_FREQUENCY);
       s_vRedraw();
     }},
    {FCID_SSSS,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.s32SideScanSensitivity = n.sv;
       T_N_HISTORY_vSetSonarColorTable(0);
       s_vSideScanTables();
       s_vRedraw();
     }},
    {FCID_SDSS,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.s32PlumbviewSensitivity = n.sv;
       s_vZoomRefresh();
       T_N_HISTORY_vSetSonarColorTable(s.u32PVColor);
       s_vPlumbviewTables();
       s_vRedraw();
     }},
    {FCID_SDSN,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       if (n.v == s.u32PlumbviewContrast) return;
       s.u32PlumbviewContrast = n.v;
       // A new contrast brings the gamma back to 10. SDSG has no reaction in this table, so the
       // copy in memory must be set here together with the database, and before the tables are
       // rebuilt from it.
       if (s.u32PlumbviewGamma != 10) {
         s.u32PlumbviewGamma = 10;
         H_DATABASE_bUpdateValueU32(FCID_SDSG, 10, PRIORITY_USER);
       }
       s_vZoomRefresh();
       T_N_HISTORY_vSetSonarColorTable(s.u32PVColor);
       s_vPlumbviewTables();
       s_vRedraw();
     }},
    {FCID_SDSL,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.u32PlumbviewFilter = n.v;
       s_vZoomRefresh();
       T_N_HISTORY_vSetSonarColorTable(s.u32PVColor);
       s_vPlumbviewTables();
       s_vRedraw();
     }},
    {FCID_SDSC,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.u32PVColor = n.v;
       T_N_HISTORY_vSetSonarColorTable(n.v);
       s_vZoomRefresh();
       s_vPlumbviewTables();
       s_vRedraw();
     }},
    {FCID_SFVF,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       // A refused frequency leaves fcidFVFreq and the tables as they were; the stored setting is
       // not written back.
       if (!s_bFrequencySupported(n.v)) return;
       T_N_HISTORY_vSetPVBeamBlend();
       // Must precede s_vAmplitude and s_vSideScanTables, which both read the frequency from here.
       s.fcidFVFreq = n.v;
       s_vAmplitude();
       T_N_HISTORY_vSetSonarColorTable(0);
       s_vSideScanTables();
       s_vRedraw();
     }},
    {FCID_SPVF,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       if (!s_bFrequencySupported(n.v)) return;
       s.fcidPVFreq = n.v;
       T_N_HISTORY_vSetSonarColorTable(s.u32PVColor);
       s_vPlumbviewTables();
       s_vRedraw();
     }},
    {FCID_SSTS,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       S_TRANSDUCER_vEnable(static_cast<U8>(n.v));
       T_N_HISTORY_vSetCompositePVMode();
       s.u32TransducerSelect = n.v;
       T_N_HISTORY_vSetPVBeamBlend();
       s_vStandardTable();
       // A change of transducer puts SMPV and YMPV back to 1. u32MaxPV is not set here; it is the
       // SMPV reaction that copies the value.
       H_DATABASE_bUpdateEverythingU32(FCID_SMPV, 1, PRIORITY_USER, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
       H_DATABASE_bUpdateEverythingU32(FCID_YMPV, 1, PRIORITY_USER, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
       s_vRedraw();
     }},
    {FCID_SSEN,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.u32SonarEnabled = n.v;
       // Switching the sonar off enables transducer 0 but keeps u32TransducerSelect, so switching
       // it on again returns to the selected transducer.
       S_TRANSDUCER_vEnable(n.bv ? static_cast<U8>(s.u32TransducerSelect) : 0);
       vSelectPingMode();
     }},
    {FCID_IDEP,
     [](const NewSetting& n) {
       S_SONARRANGES_vSetCurrentDepth(n.f());
       vSelectPingMode();
     }},
    {FCID_SSSV,
     [](const NewSetting& n) {
       S_SONARWINDOW_vSetBeamSelect(static_cast<U8>(n.v));
       s_vWindows();
       // Cleared after the beam selection has changed, so sums gathered for the previous beams do
       // not run into the new ones.
       T_N_PROCESS_vClearAllAccumulators();
       vSelectPingMode();
       s_vMark();
     }},
    {FCID_SSWV, [](const NewSetting& n) { s_vSideBeamView(&SonarHistoryState.u32SideBeamView, n.v); }},
    {FCID_SSWL, [](const NewSetting& n) { s_vSideBeamView(&SonarHistoryState.u32SideBeamViewLower, n.v); }},
    {FCID_SSWU, [](const NewSetting& n) { s_vSideBeamView(&SonarHistoryState.u32SideBeamViewUpper, n.v); }},
    {FCID_SSLD, [](const NewSetting& n) { s_vLowerRange(n.f()); }},
    {FCID_SSUD, [](const NewSetting& n) { s_vUpperRange(n.f()); }},
    {FCID_SSWA,
     [](const NewSetting& n) {
       // Samples are converted from metres at this speed, so it must be set before s_vRanges
       // recalculates them.
       g_u32SpeedOfSoundInWater = n.bv ? 1500 : 1463;
       s_vRanges();
     }},
    {FCID_SUDP,
     [](const NewSetting& n) {
       // The unit comes first: s_vRanges rounds the automatic range to a standard range of the
       // unit in force and expresses the digits in it.
       S_HISTORYITEMS_vApplyDepthUnits(n.v);
       s_vRanges();
     }},
    {FCID_SSZL,
     [](const NewSetting& n) {
       SONAR_VIEW_INFO& vi = SonarViewInfo;
       vi.u32ZoomLevel = n.v;
       if (s_bZoomView()) vSetupZoomRange(FALSE, 0);
     }},
    {FCID_SSBR,
     [](const NewSetting& n) {
       SONAR_VIEW_INFO& vi = SonarViewInfo;
       vi.fBottomRange = n.f();
       if (s_bZoomView()) vSetupZoomRange(FALSE, 0);
     }},
    {FCID_SSBL,
     [](const NewSetting& n) {
       SONAR_VIEW_INFO& vi = SonarViewInfo;
       // Stored before the calls below, since the zoom range and the choice between the "Bottom
       // Range" and "Zoom Level" items depend on it. The reset item gets the opposite of the new
       // value.
       vi.bBottomLockZoom = n.bv;
       if (s_bZoomView()) vSetupZoomRange(TRUE, 0);
       vSetupZoomLevelOrBottomRangeMenu();
       vHandlResetBottomAndShowCursorMenu(n.bv ? FALSE : TRUE);
     }},
    {FCID_SSSR,
     [](const NewSetting& n) {
       vSetSideBeamRange();
       // The range offset menu gets TRUE from exactly 16.0 upward; 15.9 still gives FALSE.
       vMenuSideScanRangeOffset(n.f() >= 16.0f ? TRUE : FALSE);
     }},
    {FCID_SIOL, s_vLeftOffset},
    {FCID_FVOL, s_vLeftOffset},
    {FCID_SIOR, s_vRightOffset},
    {FCID_FVOR, s_vRightOffset},
    {FCID_SITM, s_vTerrainMode},
    {FCID_FVTM, s_vTerrainMode},
    {FCID_SDLN,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.bDrawDepthLine = n.bv;
       s_vMark();
     }},
    {FCID_SIRO,
     [](const NewSetting&) {
       s_vWindows();
       s_vMark();
     }},
    {FCID_SSQL,
     [](const NewSetting& n) {
       SONAR_VIEW_INFO& vi = SonarViewInfo;
       vi.eQuadLayout = static_cast<QUAD_LAYOUT>(n.v);
       if (s_View() == 28) {
         s_vWindows();
         vTriggerAllTotalScreenUpdate();
         S_SONARHISTORY_vSetForceResample();
       }
     }},
    {FCID_SSZW,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.u32UnZoomedWidth = n.v;
       s_vWindows();
       s_vMark();
     }},
    {FCID_CSCH, s_vComboWindowSize},
    {FCID_CSCW, s_vComboWindowSize},
    {FCID_SDBW,
     [](const NewSetting&) {
       if (s_bIn(s_View(), {23, 26, 39, 40, 41, 53, 59})) {
         s_vWindows();
         s_vMark();
         S_SONARHISTORY_vSetForceResample();
       }
     }},
    {FCID_SZDH, s_vZoomPanes},
    {FCID_SZDS, s_vZoomPanes},
    {FCID_SZDZ, s_vZoomPanes},
    {FCID_SZD2, s_vZoomPanes},
    {FCID_SZD3, s_vZoomPanes},
    {FCID_SZC1, s_vZoomPanes},
    {FCID_SZC4, s_vZoomPanes},
    {FCID_SZCS, s_vZoomPanes},
    {FCID_SZS2, s_vZoomPanes},
    {FCID_SSRW,
     [](const NewSetting& n) {
       SONAR_VIEW_INFO& vi = SonarViewInfo;
       vi.u32LPWWidth = n.v;
       s_vMark();
     }},
    {FCID_SZRW,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.u32SonarZoomLpwWidth = n.v;
       s_vMark();
     }},
    {FCID_SFRW,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.u32SonarFlasherZoomLpwWidth = n.v;
       log_me("[%d]%s: (flasher/zoom view) LPW window type = %d", __LINE__, "vHandleNewData", n.sv);
       s_vMark();
     }},
    {FCID_SSRT,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.fLpwWidthMultiplier = n.f();
       s_vLpwLog("[%d]%s: LPW window multiplier = %f", s.fLpwWidthMultiplier);
       s_vMark();
     }},
    {FCID_SZRT,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.fZoomViewLpwWidthMultiplier = n.f();
       s_vLpwLog("[%d]%s: (zoom view) LPW window multiplier = %f", s.fZoomViewLpwWidthMultiplier);
       s_vMark();
     }},
    {FCID_SFRT,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.fFlasherZoomViewLpwWidthMultiplier = n.f();
       s_vLpwLog("[%d]%s: (flasher/zoom view) LPW window multiplier = %f", s.fFlasherZoomViewLpwWidthMultiplier);
       s_vMark();
     }},
    {FCID_SSRF,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.u32FlasherLPW = n.v;
       log_me("[%d]%s: LPW flasher type = %d", __LINE__, "vHandleNewData", n.sv);
       s_vMark();
     }},
    {FCID_SICA,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.eConeAngleSelection = n.v;
       log_me("[%d]%s: s_eConeAngleSelection = %d", __LINE__, "vHandleNewData", n.sv);
       // With an interference-rejection level active, the band belongs to that level. The angle is
       // only remembered then, and takes effect when SICR returns to 0.
       if (s.eInterferenceRejection == 0) s_vChirpBandOfConeAngle();
     }},
    {FCID_SICR,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.eInterferenceRejection = n.v;
       // The middle argument is TRUE for level 0 only: 1 - 0 gives 1, 1 - 1 gives 0, and levels
       // from 2 up are cut off before the unsigned subtraction could wrap.
       S_TRANSDUCER_vUpdateICEMenus(TRUE, n.v < 2 ? static_cast<BOOLEAN>(1 - n.v) : FALSE, n.v);
       log_me("[%d]%s: s_eInterferenceRejection = %d", __LINE__, "vHandleNewData", n.sv);
       // The bound keeps the index within IR_BANDS. Level 3, for example, writes the band 220 to
       // 250; level 0 and anything above 6 go back to the band of the selected cone angle.
       if (n.v != 0 && n.v <= 6) {
         H_DATABASE_bUpdateValueU32(FCID_SCFE, 1, PRIORITY_USER);
         s_vChirpBand(IR_BANDS[n.v][0], IR_BANDS[n.v][1]);
       } else {
         s_vChirpBandOfConeAngle();
       }
     }},
    {FCID_SCF1, [](const NewSetting& n) { s_vChirpLimit(2, true, n.v); }},
    {FCID_SCF2, [](const NewSetting& n) { s_vChirpLimit(2, false, n.v); }},
    {FCID_SCF3, [](const NewSetting& n) { s_vChirpLimit(1, true, n.v); }},
    {FCID_SCF4, [](const NewSetting& n) { s_vChirpLimit(1, false, n.v); }},
    {FCID_SCF5, [](const NewSetting& n) { s_vChirpLimit(0, true, n.v); }},
    {FCID_SCF6, [](const NewSetting& n) { s_vChirpLimit(0, false, n.v); }},
    {FCID_SDIP,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       s.u32PVPingsSource = n.v;
       S_TRANSDUCER_vCrossCheckDigitalDepthSource(n.v);
     }},
    {FCID_SDBO,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       // Stored first, because s_vDataBoxes returns at once unless the option is already 2. The
       // window setup below runs in any case, as s_vDataBoxes does none when the on/off state has
       // not flipped.
       s.u32DataBoxOption = n.v;
       if (n.v == 2) s_vDataBoxes();
       s_vWindows();
     }},
    {FCID_SIS1, s_vDataBoxItem},
    {FCID_SIS2, s_vDataBoxItem},
    {FCID_SIS3, s_vDataBoxItem},
    {FCID_SIS4, s_vDataBoxItem},
    {FCID_SIS5, s_vDataBoxItem},
    {FCID_SC50, s_vDataBoxItem},
    {FCID_SC51, s_vDataBoxItem},
    {FCID_SC52, s_vDataBoxItem},
    {FCID_SC53, s_vDataBoxItem},
    {FCID_SC54, s_vDataBoxItem},
    {FCID_SICE, [](const NewSetting& n) { s_vIceMode(n.bv); }},
    {FCID_LSTS, [](const NewSetting&) { T_N_HISTORY_vStartTransducerSelectionDelay(); }},
    {FCID_CVAS, [](const NewSetting&) { s_vKeysAndCursor(); }},
    {FCID_CVEW,
     [](const NewSetting& n) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       // The windows are settled for the new view before the cursor pad and the flasher are.
       // s_vKeysAndCursor takes the view from the database again, not from n.
       vVerifyAndUpdateWindowSettings(n.sv);
       s_vKeysAndCursor();
       T_N_HISTORY_vCircularFlasherSetup(&FlasherDescriptor, s.bFlasherICEOn);
     }},
    {FCID_CZLV,
     [](const NewSetting&) {
       SONAR_HISTORY_STATE& s = SonarHistoryState;
       // Values other than 1 and 2, including the 0 of an absent setting, leave the flasher zoom
       // as it is.
       const U32 u32Zoom = H_DATABASE_u32FetchOr(FCID_CZLV, 0);
       if (u32Zoom == 1) s.bFlasherZoomOn = FALSE;
       if (u32Zoom == 2) s.bFlasherZoomOn = TRUE;
     }},
};

// Each id has one reaction: a second row for an id would never run.
constexpr bool s_bOneReactionEach() {
  // Compares each pair of rows while compiling, so the check costs nothing at run time and a
  // duplicate id stops the build.
  for (std::size_t i = 0; i < std::size(SETTING_REACTIONS); ++i)
    for (std::size_t j = i + 1; j < std::size(SETTING_REACTIONS); ++j)
      if (SETTING_REACTIONS[i].id == SETTING_REACTIONS[j].id) return false;
  return true;
}
static_assert(s_bOneReactionEach(), "a setting with two reactions");

}  // namespace

BOOLEAN S_SONARSETTINGS_bAnyDataBoxOn(void) {
  // Both lists must have the same length. The conditional in the loop then yields an array; with
  // different lengths it would decay to a pointer, which a range-based for cannot walk.
  static constexpr FOURCHARID NAV[] = {FCID_SC50, FCID_SC51, FCID_SC52, FCID_SC53, FCID_SC54};
  static constexpr FOURCHARID PLAIN[] = {FCID_SIS1, FCID_SIS2, FCID_SIS3, FCID_SIS4, FCID_SIS5};
  // INIP picks the list that counts, so a box switched on in the other list does not make the
  // result TRUE.
  const bool bNavigating = H_DATABASE_u32FetchOr(FCID_INIP, 0) != 0;
  for (FOURCHARID id : bNavigating ? NAV : PLAIN)
    if (T_INFO_bFCIDNonZero(id)) return TRUE;
  return FALSE;
}

void vHandleNewData(FOURCHARID id, const U32* pValue) {
  // pValue is read without a null check and must point to a full 32-bit value, whatever the
  // setting's type. An id without a row ends the search with no effect.
  const U32 v = *pValue;
  for (const SettingReaction& r : SETTING_REACTIONS) {
    if (r.id != id) continue;
    // Any non-zero value becomes exactly TRUE, so s_vIceMode can compare the new mode with the
    // stored flag directly: 5 and 1 count as the same state.
    r.pfReact({id, pValue, v, static_cast<S32>(v), static_cast<BOOLEAN>(v != 0 ? TRUE : FALSE)});
    return;
  }
}
