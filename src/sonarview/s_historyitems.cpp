// Defaults and subscriptions of the sonar history task's data-store items, and the depth
// unit of the sonar views. Runs on the history task's thread.
#include "sonarview/s_historyitems.h"

#include "lang_messages.h"

#include <iterator>

#include <unistd.h>

#include "sonar/s_depth.h"
#include "sonar/s_transducer.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_pingmode.h"
#include "sonarview/s_sonarhistory.h"
#include "sonarview/s_sonarmenus.h"
#include "sonarview/s_sonarwindow.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/model.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"
#include "util/u_convert.h"

namespace {

// Fills the data store with the default settings of the sonar history task, subscribes the task's
// mailbox to the items it reacts to, and brings the in-memory copies into line. Two constant
// tables hold an open-water and an ice default for each row, and one helper writes and subscribes
// a row at a time. vRegisterDatabaseItems runs the whole sequence: fishing mode, defaults, state
// reset, read-back of stored values, transducer, then the mailbox item and the replay. That order
// matters, because the mode picks the default column and the reset would wipe out values read
// before it. Results land in SonarViewInfo and SonarHistoryState.
constexpr U32 PRIORITY_FACTORY = 2;
constexpr U32 PRIORITY_WEAK = 15;  // the owner's default: values from the settings file win
constexpr U32 RUN_STATE_SHOP_DEMO = 6;

// Subscription shorthands: C changed, CU changed and updated, CI changed and invalid.
#define NS false, false, false
// The three flags follow the field order bChanged, bInvalid, bUpdated and end the row, which
// leaves ppcLabel null unless a label comes after. CU thus gives true, false, true. The short
// names are undefined after the tables so that they cannot replace identifiers further down.
#define C true, false, false
#define CU true, false, true
#define CI true, true, false

// The two numbers after the data type are the open-water and the ice default. Rows sharing a label
// can form a pair with opposite defaults: SVSO is 1 in open water and 0 on ice, SV14 the reverse,
// and both carry Sonar_View. The fixed priority is 0 throughout, so the caller's priority applies.
constexpr HISTORY_ITEM VIEW_ENABLE_ITEMS[] = {
    {FCID_SVSO, HI_BOOLEAN, D_UNKNOWN, 1, 0, 0, NS, Sonar_View},
    {FCID_SV14, HI_BOOLEAN, D_UNKNOWN, 0, 1, 0, NS, Sonar_View},
    {FCID_SVDO, HI_BOOLEAN, D_UNKNOWN, 1, 0, 0, NS, Plumbview_View},
    {FCID_SV13, HI_BOOLEAN, D_UNKNOWN, 1, 1, 0, NS, Flasher_View},
    {FCID_SV12, HI_BOOLEAN, D_UNKNOWN, 1, 1, 0, NS, Flasher_Sonar_View},
    {FCID_SV18, HI_BOOLEAN, D_UNKNOWN, 1, 1, 0, NS, Chart_Flasher_View},
    {FCID_SV11, HI_BOOLEAN, D_UNKNOWN, 1, 1, 0, NS, Flasher_Sonar_Zoom_View},
    {FCID_SVSS, HI_BOOLEAN, D_UNKNOWN, 0, 0, 0, NS, Split_Sonar_View},
    {FCID_SV16, HI_BOOLEAN, D_UNKNOWN, 0, 1, 0, NS, Split_Sonar_View},
    {FCID_SVSZ, HI_BOOLEAN, D_UNKNOWN, 1, 0, 0, NS, Sonar_Zoom_View},
    {FCID_SV10, HI_BOOLEAN, D_UNKNOWN, 0, 1, 0, NS, Sonar_Zoom_View},
    {FCID_SVBD, HI_BOOLEAN, D_UNKNOWN, 1, 0, 0, NS, Big_Digits_View},
    {FCID_SV15, HI_BOOLEAN, D_UNKNOWN, 0, 1, 0, NS, Big_Digits_View},
    {FCID_SVSV, HI_BOOLEAN, D_UNKNOWN, 1, 0, 0, NS, Flankview_View},
    {FCID_SVSH, HI_BOOLEAN, D_UNKNOWN, 0, 0, 0, NS, Side_Side_Combo_View},
    {FCID_SVDH, HI_BOOLEAN, D_UNKNOWN, 1, 0, 0, NS, Side_Down_Combo_View},
    {FCID_SSDH, HI_BOOLEAN, D_UNKNOWN, 1, 0, 0, NS, Side_Sonar_Down_Combo_View},
    {FCID_SV2D, HI_BOOLEAN, D_UNKNOWN, 1, 0, 0, NS, Down_Sonar_Combo_View},
};

// The settings in the order they are written; HI_NONE rows are only subscribed.
constexpr HISTORY_ITEM SETTINGS_ITEMS[] = {
    {FCID_SSVL, HI_BOOLEAN, D_UNKNOWN, 0, 0, 0, CU},
    {FCID_SFVN, HI_BOOLEAN, D_UNKNOWN, 1, 1, 0, CU},
    {FCID_FVRO, HI_BOOLEAN, D_UNKNOWN, 1, 1, 0, CU},
    {FCID_CFVR, HI_FLOAT, D_DEPTH, 0, 0, 2, C},
    {FCID_SSBD, HI_U32, D_UNKNOWN, 0, 0, 2, NS},
    {FCID_SFVE, HI_U32, D_UNKNOWN, 0, 0, 0, NS},
    {FCID_SPVF, HI_NONE, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SFVF, HI_NONE, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SDSL, HI_U32, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SPAL, HI_U32, D_UNKNOWN, 1, 1, 0, NS},
    {FCID_SSPL, HI_U32, D_UNKNOWN, 3, 10, 0, C},
    {FCID_SSCI, HI_BOOLEAN, D_UNKNOWN, 1, 1, 0, C},
    {FCID_SSBV, HI_U32, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SSEN, HI_BOOLEAN, D_UNKNOWN, 1, 1, 16, C},
    {FCID_ISEN, HI_NONE, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SSLD, HI_FLOAT, D_DEPTH, 0, 0, 0, C},
    {FCID_YSLD, HI_FLOAT, D_DEPTH, 0, 0, 0, NS},
    {FCID_SSUD, HI_FLOAT, D_DEPTH, 0, 0, 0, C},
    {FCID_SSS2, HI_U32, D_UNKNOWN, 10, 10, 0, C},
    {FCID_SDLC, HI_U32, D_UNKNOWN, 10, 10, 0, C},
    {FCID_SSS8, HI_S32, D_SIGNED32, 0, 0, 0, C},
    {FCID_SSS5, HI_S32, D_SIGNED32, 0, 0, 0, C},
    {FCID_S2SG, HI_U32, D_UNKNOWN, 20, 20, 0, C},
    {FCID_SSS4, HI_S32, D_SIGNED32, 0, 0, 0, C},
    {FCID_SDSC, HI_U32, D_UNKNOWN, 6, 6, 0, C},
    {FCID_SSSC, HI_U32, D_UNKNOWN, 6, 6, 0, C},
    {FCID_SSST, HI_S32, D_SIGNED32, 256, 256, 0, NS},
    {FCID_SSSS, HI_S32, D_SIGNED32, 10, 10, 0, C},
    {FCID_SDSS, HI_S32, D_SIGNED32, 10, 10, 0, C},
    {FCID_SDSN, HI_U32, D_UNKNOWN, 10, 10, 0, C},
    {FCID_SDSG, HI_U32, D_UNKNOWN, 10, 10, 0, NS},
    {FCID_SSWV, HI_U32, D_UNKNOWN, 3, 3, 0, C},
    {FCID_SSWU, HI_U32, D_UNKNOWN, 1, 1, 0, C},
    {FCID_SSWL, HI_U32, D_UNKNOWN, 2, 2, 0, C},
    {FCID_SSZL, HI_U32, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SSBL, HI_BOOLEAN, D_UNKNOWN, 0, 0, 0, C},
    // 'SSBR' is written by s_vWriteModelRanges (its default depends on the model).
    {FCID_SSZB, HI_S32, D_PERCENT, 25, 25, 0, C},
    {FCID_SSWF, HI_U32, D_UNKNOWN, 140, 140, 0, C},
    {FCID_SUDP, HI_U32, D_UNITS, U_FEET, U_FEET, 0, C},
    {FCID_SSSP, HI_U32, D_UNKNOWN, 5, 5, 0, C},
    {FCID_SICA, HI_U32, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SICR, HI_U32, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SSRF, HI_U32, D_UNKNOWN, 66, 66, 0, C},
    {FCID_SFRW, HI_U32, D_UNKNOWN, 66, 66, 0, C},
    {FCID_SFRT, HI_FLOAT, D_UNKNOWN, 0.0, 1.0, 0, C},
    {FCID_SSRW, HI_U32, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SSRT, HI_FLOAT, D_UNKNOWN, 1.0, 1.0, 0, C},
    {FCID_SZRW, HI_U32, D_UNKNOWN, 66, 66, 0, C},
    {FCID_SZRT, HI_FLOAT, D_UNKNOWN, 0.0, 1.0, 0, C},
    {FCID_SSQL, HI_U32, D_UNKNOWN, 1, 1, 0, C},
    {FCID_IDEP, HI_NONE, D_UNKNOWN, 0, 0, 0, CI},
    {FCID_CSCH, HI_U32, D_UNKNOWN, 480, 480, 16, C},
    {FCID_CSCW, HI_U32, D_UNKNOWN, 400, 400, 16, C},
    {FCID_SSWA, HI_U32, D_UNKNOWN, 0, 0, 16, C},
    {FCID_SDBW, HI_U32, D_UNKNOWN, 2, 2, 16, C},
    {FCID_STVG, HI_NONE, D_UNKNOWN, 0, 0, 0, C},
    {FCID_ISPD, HI_NONE, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SSSV, HI_U32, D_UNKNOWN, 1, 1, 0, CU},
    // 'SSSR' and 'SSDR' are written by s_vWriteModelRanges.
    {FCID_FVOL, HI_FLOAT, D_DEPTH, 0, 0, 0, C},
    {FCID_FVOR, HI_FLOAT, D_DEPTH, 0, 0, 0, C},
    {FCID_SSDL, HI_U32, D_UNKNOWN, 3, 3, 0, C},
    {FCID_SSFI, HI_BOOLEAN, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SSFA, HI_U32, D_UNKNOWN, 0, 0, 0, C},
    {FCID_CSPD, HI_FLOAT, D_DEPTH, 30.0, 30.0, 16, C},
    {FCID_SSZW, HI_U32, D_UNKNOWN, 320, 320, 0, C},
    {FCID_CVEW, HI_NONE, D_UNKNOWN, 0, 0, 0, C},
    {FCID_CVAS, HI_NONE, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SZSH, HI_S32, D_UNKNOWN, 50, 50, 0, C},
    {FCID_SZDH, HI_S32, D_UNKNOWN, 50, 50, 0, C},
    {FCID_SZFZ, HI_S32, D_UNKNOWN, 62, 62, 2, NS},
    {FCID_SZGZ, HI_S32, D_UNKNOWN, 62, 62, 2, NS},
    {FCID_SZHZ, HI_S32, D_UNKNOWN, 62, 62, 2, NS},
    {FCID_SZD2, HI_S32, D_UNKNOWN, 50, 50, 0, C},
    {FCID_SZD3, HI_S32, D_UNKNOWN, 50, 50, 0, C},
    {FCID_SZC1, HI_S32, D_UNKNOWN, 30, 30, 0, NS},
    {FCID_SZC2, HI_S32, D_UNKNOWN, 30, 30, 0, NS},
    {FCID_SZC4, HI_S32, D_UNKNOWN, 30, 30, 0, C},
    {FCID_SLNG, HI_NONE, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SPVP, HI_U32, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SCFB, HI_BOOLEAN, D_UNKNOWN, 1, 1, 0, C},
    {FCID_SDBO, HI_NONE, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SIS1, HI_NONE, D_UNKNOWN, 0, 0, 0, C}, {FCID_SIS2, HI_NONE, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SIS3, HI_NONE, D_UNKNOWN, 0, 0, 0, C}, {FCID_SIS4, HI_NONE, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SIS5, HI_NONE, D_UNKNOWN, 0, 0, 0, C}, {FCID_SC50, HI_NONE, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SC51, HI_NONE, D_UNKNOWN, 0, 0, 0, C}, {FCID_SC52, HI_NONE, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SC53, HI_NONE, D_UNKNOWN, 0, 0, 0, C}, {FCID_SC54, HI_NONE, D_UNKNOWN, 0, 0, 0, C},
    {FCID_SMPV, HI_NONE, D_UNKNOWN, 0, 0, 0, C},
};
#undef NS
#undef C
#undef CU
#undef CI

// The tables keep every default as a double, which holds any 32-bit integer exactly, and the kind
// picks the type it is converted to. A HI_U32 default must lie in the range of U32, as converting
// a value outside it is undefined. A row's own priority beats the caller's: SSEN is written at 16
// even on a factory reset.
void s_vWrite(const HISTORY_ITEM& item, double dValue, U32 u32Priority) {
  const U32 p = item.u32FixedPriority != 0 ? item.u32FixedPriority : u32Priority;
  switch (item.kind) {
    case HI_BOOLEAN:
      H_DATABASE_bUpdateEverythingBoolean(item.id, dValue != 0 ? TRUE : FALSE, p, item.dataType, item.ppcLabel, DB_NEVER_STALE);
      break;
    case HI_U32:
      H_DATABASE_bUpdateEverythingU32(item.id, static_cast<U32>(dValue), p, item.dataType, item.ppcLabel, DB_NEVER_STALE);
      break;
    case HI_S32:
      H_DATABASE_bUpdateEverythingS32(item.id, static_cast<S32>(dValue), p, item.dataType, item.ppcLabel, DB_NEVER_STALE);
      break;
    case HI_FLOAT:
      H_DATABASE_bUpdateEverythingFloat(item.id, static_cast<float>(dValue), p, item.dataType, item.ppcLabel,
                                        DB_NEVER_STALE);
      break;
    // Nothing is written for such a row, so this task can subscribe to an item without giving it a
    // default.
    case HI_NONE:
      break;
  }
}

void s_vWriteAndSubscribe(const HISTORY_ITEM& item, BOOLEAN bIce, U32 u32Priority) {
  // SFRT, for example, is written as 1.0 on ice and 0.0 in open water.
  s_vWrite(item, bIce ? item.dIce : item.dOpenWater, u32Priority);
  // A row with no wanted event is written but never reaches the registration call.
  if (item.bChanged || item.bInvalid || item.bUpdated)
    H_DATABASE_bRegisterForDataWithConditions(item.id, M_HISTORY, item.bChanged ? TRUE : FALSE,
                                              item.bInvalid ? TRUE : FALSE, item.bUpdated ? TRUE : FALSE);
}

// Bottom range and side ranges: in feet on domestic models, in metres on the others.
void s_vWriteModelRanges(U32 u32Priority) {
  // Internal depth is in metres, which is why 5.0 and 30.0 need no conversion. On domestic models
  // 15 ft becomes about 4.57 and 100 ft about 30.48.
  const bool bDomestic = MODEL_bDomesticModel();
  const float fBottom = static_cast<float>(bDomestic ? dConvertToInternal(15, D_DEPTH, U_FEET) : 5.0);
  const float fSide = static_cast<float>(bDomestic ? dConvertToInternal(100, D_DEPTH, U_FEET) : 30.0);
  H_DATABASE_bUpdateEverythingFloat(FCID_SSBR, fBottom, u32Priority, D_DEPTH, nullptr, DB_NEVER_STALE);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SSBR, M_HISTORY, TRUE, FALSE, FALSE);
  H_DATABASE_bUpdateEverythingFloat(FCID_SSSR, fSide, u32Priority, D_DEPTH, nullptr, DB_NEVER_STALE);
  // SSDR gets the same default as SSSR but, unlike it, no subscription here.
  H_DATABASE_bUpdateEverythingFloat(FCID_SSDR, fSide, u32Priority, D_DEPTH, nullptr, DB_NEVER_STALE);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SSSR, M_HISTORY, TRUE, FALSE, FALSE);
  // This is the default just offered to the store, not a read-back, so a stored SSBR that won over
  // a weak write can differ from it.
  SonarViewInfo.fBottomRange = fBottom;
}

// These constants repeat defaults of the settings items, such as feet for SUDP, so a default
// changed in the table has to be changed here as well. They do not depend on the fishing mode or
// on stored values. The unit goes through S_HISTORYITEMS_vApplyDepthUnits so that the smallest
// range gap is set along with it.
void s_vResetViewInfo() {
  SonarViewInfo.bColorIntensityBar = TRUE;
  SonarViewInfo.BottomView = POST_PROCESS_NONE;
  SonarViewInfo.u32ZoomLevel = 0;
  SonarViewInfo.bBottomLockZoom = FALSE;
  SonarViewInfo.u32LPWWidth = 0;
  SonarViewInfo.u32DepthLines = 3;
  SonarViewInfo.u32ChartSpeed = 5;
  SonarViewInfo.bFishID = FALSE;
  SonarViewInfo.eQuadLayout = QUAD_LAYOUT_HORIZONTAL;
  S_HISTORYITEMS_vApplyDepthUnits(U_FEET);
}

}  // namespace

// Hands out the constant table itself, which lives as long as the program and is not the caller's
// to free. Pass null when the count is not needed.
const HISTORY_ITEM* S_HISTORYITEMS_pViewEnableItems(U32* pu32Count) {
  if (pu32Count != nullptr) *pu32Count = static_cast<U32>(std::size(VIEW_ENABLE_ITEMS));
  return VIEW_ENABLE_ITEMS;
}

void S_HISTORYITEMS_vWriteDefaults(BOOLEAN bForceFactoryDefaults, BOOLEAN bIce) {
  const U32 p = bForceFactoryDefaults ? PRIORITY_FACTORY : PRIORITY_WEAK;
  // Starts at 0 so that a fetch that leaves it untouched counts as a normal run state, and SBAK is
  // then written.
  U32 u32RunState = 0;
  H_DATABASE_bFetchU32(FCID_CCST, &u32RunState, nullptr, nullptr);
  // In run state 6 SBAK is left as it is. Otherwise its default is 7 on ice and 10 in open water.
  if (u32RunState != RUN_STATE_SHOP_DEMO) H_DATABASE_bUpdateValueU32(FCID_SBAK, bIce ? 7 : 10, p);
  for (const HISTORY_ITEM& item : VIEW_ENABLE_ITEMS) s_vWriteAndSubscribe(item, bIce, p);
  for (const HISTORY_ITEM& item : SETTINGS_ITEMS) s_vWriteAndSubscribe(item, bIce, p);
  s_vWriteModelRanges(p);
  s_vResetViewInfo();
}

void S_HISTORYITEMS_vApplyDepthUnits(U32 u32Unit) {
  double dGap = 0;
  switch (u32Unit) {
    // The gaps are round figures in each unit and come out close together: 3 m, about 3.05 m for
    // 10 ft and about 3.66 m for 2 fathoms.
    case U_METRES: dGap = 3; break;
    case U_FEET: dGap = 10; break;
    case U_FATHOMS: dGap = 2; break;
    default:
      // A bad stored unit would otherwise stop the unit at every start: use feet and store it.
      log_me("[%d]%s: invalid depth units %u, using feet", __LINE__, __func__, u32Unit);
      // The casts below use this variable, so it has to be replaced here or the bad number would
      // still end up in unitsDepth.
      u32Unit = U_FEET;
      dGap = 10;
      // Written at the strong priority because a weak default would lose to the bad value already
      // stored.
      H_DATABASE_bUpdateValueU32(FCID_SUDP, U_FEET, PRIORITY_FACTORY);
      break;
  }
  SonarViewInfo.unitsDepth = static_cast<UNIT_TYPE>(u32Unit);
  SonarViewInfo.fMinDepthRangeDifference =
      static_cast<float>(dConvertToInternal(dGap, D_DEPTH, static_cast<UNIT_TYPE>(u32Unit)));
}

namespace {

// Releases every level of RES_S_INFO the calling task holds; returns the count.
int s_nReleaseViewLock() {
  // A task that does not own the mutex must not unlock it, so the result is 0 and the caller has
  // nothing to take back. This is the case when registration runs without the view lock.
  if (L_MUTEX_GetOwnerTaskID(RES_S_INFO) != static_cast<S32>(L_TASK_GetID(0))) return 0;
  int n = 0;
  for (;;) {
    // Each unlock drops one level. If the lock is held twice, the first call returns -23 and the
    // second something else, so the count ends at 2.
    const ERC e = L_MUTEX_Unlock(RES_S_INFO);
    // Counted before the test so that the final unlock is included.
    ++n;
    if (e != -23) break;  // -23: still held at a lower level
  }
  return n;
}

// The transducer at start (the stored one) or on a factory reset (the factory's transducer
// 'SSTD' when it is one of the table, else the model's default).
U32 s_u32SelectTransducer(BOOLEAN bForceFactoryDefaults) {
  // A factory reset ignores the stored SSTS altogether.
  if (bForceFactoryDefaults) return S_TRANSDUCER_u32FactoryTransducer();
  return H_DATABASE_u32FetchOr(FCID_SSTS, S_TRANSDUCER_u32GetDefaultTransducer());
}

void s_vTvgAndAmplitude() {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  s.bSelectTvgView = H_DATABASE_bFetchBooleanOr(FCID_STVG, TRUE);
  s.bSuperUserMenuSetting = H_DATABASE_bFetchBooleanOr(FCID_SMSU, FALSE);
  if (s.bSuperUserMenuSetting) {
    H_DATABASE_bRegisterForDataWithConditions(FCID_SA2D, M_HISTORY, TRUE, FALSE, FALSE);
    // The current amplitude is the fallback, so a missing SA2D changes nothing.
    S_SONARHISTORY_vSetAmplitudeAdjust(H_DATABASE_u32FetchOr(FCID_SA2D, S_SONARHISTORY_u32AmplitudeAdjust()));
  }
  // Comes after the SA2D step so that for transducer 34 the fixed 30 or 40 replaces the amplitude
  // taken there. If SSTS is missing, the fallback 0 skips this.
  if (H_DATABASE_u32FetchOr(FCID_SSTS, 0) == 34) {
    S_SONARHISTORY_vSetAmplitudeAdjust(s.bSelectTvgView ? 30 : 40);
    log_me("[%d]%s: %s mode SSF4 amplitude %d ", __LINE__, "vRegisterDatabaseItems", s.bSelectTvgView ? "Clear" : "Max",
           static_cast<int>(S_SONARHISTORY_u32AmplitudeAdjust()));
  }
}

}  // namespace

// Blocks its thread, first until CCST exists and later for the two-second pause, so it must not be
// called where a quick return is needed.
void vRegisterDatabaseItems(BOOLEAN bForceFactoryDefaults) {
  SONAR_HISTORY_STATE& s = SonarHistoryState;
  const U32 p = bForceFactoryDefaults ? PRIORITY_FACTORY : PRIORITY_WEAK;
  U32 u32RunState = 0;
  // S_HISTORYITEMS_vWriteDefaults decides by the run state whether to write SBAK, so CCST has to
  // exist before it is called.
  H_DATABASE_vWaitForItem(FCID_CCST);
  H_DATABASE_bFetchU32(FCID_CCST, &u32RunState, nullptr, nullptr);

  H_DATABASE_bRegisterForDataWithConditions(FCID_CZLV, M_HISTORY, TRUE, FALSE, TRUE);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SICE, M_HISTORY, TRUE, FALSE, TRUE);
  // Must be set before the next steps: it selects the default column, and S_HISTORYSTATE_vReset
  // reads it for the zoom multipliers.
  s.bFlasherICEOn = H_DATABASE_bFetchBooleanOr(FCID_SICE, FALSE) ? TRUE : FALSE;
  S_DEPTH_vSetIceMode(s.bFlasherICEOn);

  S_HISTORYITEMS_vWriteDefaults(bForceFactoryDefaults, s.bFlasherICEOn);
  // Has to come before the fetches below, which would otherwise be overwritten. The values it sets
  // also serve as their fallbacks.
  S_HISTORYSTATE_vReset();
  s_vTvgAndAmplitude();

  static constexpr UNIT_TYPE VALID_DEPTH_UNITS[] = {U_FEET, U_FATHOMS};
  H_DATABASE_vCheckForValidUnits(FCID_SUDP, VALID_DEPTH_UNITS, 2, U_FEET);

  // Read back from the store rather than from the tables, since a stored value may have won over
  // the weak default.
  s.eConeAngleSelection = H_DATABASE_u32FetchOr(FCID_SICA, 0);
  s.eInterferenceRejection = H_DATABASE_u32FetchOr(FCID_SICR, 0);
  const U32 IR = s.eInterferenceRejection;
  // The second argument is 1 for IR 0 and 0 for IR 1. The test against 2 keeps the unsigned
  // subtraction from wrapping: for IR 3 it passes FALSE instead of the low bits of a huge number.
  S_TRANSDUCER_vUpdateICEMenus(TRUE, IR < 2 ? static_cast<BOOLEAN>(1 - IR) : FALSE, IR);
  s.fFlasherZoomViewLpwWidthMultiplier = H_DATABASE_fFetchOr(FCID_SFRT, s.fFlasherZoomViewLpwWidthMultiplier);
  s.fLpwWidthMultiplier = H_DATABASE_fFetchOr(FCID_SSRT, s.fLpwWidthMultiplier);
  s.fZoomViewLpwWidthMultiplier = H_DATABASE_fFetchOr(FCID_SZRT, s.fZoomViewLpwWidthMultiplier);

  const U32 u32Transducer = s_u32SelectTransducer(bForceFactoryDefaults);
  // Gets the new transducer together with the current one, so it is called before the new number
  // is written to SSTS.
  vMenuJigging(static_cast<U8>(u32Transducer), S_TRANSDUCER_u8CurrentTransducer());
  // The transducer items follow after a pause, as the ping side expects. From the change
  // handler the view lock is held: release it for the pause so sonar drawing goes on.
  const int nLevels = s_nReleaseViewLock();
  usleep(2000000);
  // Takes back exactly as many levels as were released, so the change handler's own unlocks still
  // balance. With no level released the loop does nothing. Other tasks may have held the lock
  // during the pause.
  for (int n = 0; n < nLevels; ++n) L_MUTEX_LockWait(RES_S_INFO);
  // Both items get the same number at the strong priority even on a normal start, and this task
  // subscribes to them only after the writes.
  H_DATABASE_bUpdateEverythingU32(FCID_SSTS, u32Transducer, PRIORITY_FACTORY, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_LSTS, u32Transducer, PRIORITY_FACTORY, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_N_HISTORY_vSetCompositePVMode();
  H_DATABASE_bRegisterForDataWithConditions(FCID_LSTS, M_HISTORY, TRUE, FALSE, FALSE);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SSTS, M_HISTORY, TRUE, FALSE, TRUE);

  const float fSideRange = H_DATABASE_fFetchOr(FCID_SSSR, 30.0f);
  // The flag turns TRUE at a side range of 16: the default of 30 gives TRUE, a stored 10 gives
  // FALSE.
  vMenuSideScanRangeOffset(fSideRange >= 16.0f ? TRUE : FALSE);
  s.u32OldLang = H_DATABASE_u32FetchOr(FCID_SLNG, 0);

  if (s.bSuperUserMenuSetting) {
    BOOLEAN b = FALSE;
    // SDLN is created as TRUE only if the fetch fails, so an existing choice is kept.
    if (!H_DATABASE_bFetchBoolean(FCID_SDLN, &b, nullptr, nullptr)) {
      b = TRUE;
      H_DATABASE_bUpdateEverythingBoolean(FCID_SDLN, TRUE, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    }
    s.bDrawDepthLine = b;
    H_DATABASE_bRegisterForDataWithConditions(FCID_SDLN, M_HISTORY, TRUE, FALSE, FALSE);
  } else {
    // Without the super-user setting the line stays off whatever SDLN holds, and the item is
    // neither created nor subscribed.
    s.bDrawDepthLine = FALSE;
  }

  // Terrain mode goes from memory to the store, not the other way round. S_HISTORYSTATE_vReset
  // leaves it alone, so it outlasts a repeated registration unless that is a factory reset.
  if (bForceFactoryDefaults) s.bTerrainMode = FALSE;
  H_DATABASE_bUpdateEverythingBoolean(FCID_FVTM, s.bTerrainMode, p, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bRegisterForDataWithConditions(FCID_FVTM, M_HISTORY, TRUE, FALSE, FALSE);
  s.bFrequencyLabelOn = H_DATABASE_bFetchBooleanOr(FCID_SCFB, TRUE);
  s.u32DataBoxOption = H_DATABASE_u32FetchOr(FCID_SDBO, 0);
  if (bForceFactoryDefaults) T_N_HISTORY_vSetPVBeamBlend();
  s.u32MaxPV = H_DATABASE_u32FetchOr(FCID_SMPV, 0);

  // Published once the items and subscriptions above are in place, so whoever finds TSMG can count
  // on them. The replay comes after it because it covers only items already subscribed.
  H_DATABASE_bUpdateEverythingU32(FCID_TSMG, M_HISTORY, PRIORITY_FACTORY, D_MAILBOX, nullptr, DB_NEVER_STALE);
  H_DATABASE_vSendMailboxAllRegisteredItems(M_HISTORY);
}
