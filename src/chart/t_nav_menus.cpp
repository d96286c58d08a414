// What the navigation task makes visible once a GPS is known: the navigation hot menus and
// main-menu items, the data-box items the information layer offers, the chart layers and
// their information layers by ice mode, and the sonar panes of the combined views. Runs on
// the navigation task, once.
#include "ui/u_timezone.h"
#include "chart/ibrf_nav.h"
#include "chart/t_chart.h"
#include "chart/t_nav.h"
#include "chart/t_nav_host.h"
#include "chart/t_nav_internal.h"
#include "graphics/g_icons.h"
#include "lang_messages.h"
#include "screen/t_view.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/menu_priority.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"
#include "ui/t_info_layer.h"
#include "ui/u_menu.h"

using namespace tnav;

namespace {

// Keeps the tab from being registered twice when vRegisterOnGpsDetected runs again. vResetNavTab
// clears it at the task's start.
BOOLEAN s_bNavTabRegistered = FALSE;

// Labels and values here and in the tables below are paired by index: Off goes with 0 and On with
// 1. Reordering one array without the other changes what a choice stores.
const MENU_TEXT s_apOffOn[2] = {Off, On};
const U32 s_au32OffOn[2] = {0, 1};

const MENU_LIMITS s_ZoomLimits[1] = {{U_NONE, 9, 23, 1}};
// The slider calls pass a limits table without a row count. Each table with several units has one
// row for each and the U_NONE row last, so a new unit's row goes in before it.
const MENU_LIMITS s_OffsetSpeedLimits[4] = {
    {U_KPH, 8, 95, 1}, {U_MPH, 5, 60, 1}, {U_KNOTS, 5, 50, 1}, {U_NONE, 1, 10, 1}};
const MENU_LIMITS s_AlarmLimits[3] = {{U_METRES, 0, 1000, 10}, {U_FEET, 0, 3000, 25}, {U_NONE, 0, 1000, 10}};
const MENU_LIMITS s_RingLimits[3] = {{U_METRES, 0, 50, 1}, {U_FEET, 0, 150, 1}, {U_NONE, 0, 50, 1}};
const MENU_LIMITS s_GridRotationLimits[1] = {{U_NONE, 0, 89, 1}};
const MENU_LIMITS s_TrackDistanceLimits[3] = {{U_METRES, 1, 100, 1}, {U_FEET, 1, 300, 1}, {U_NONE, 1, 100, 1}};

const MENU_TEXT s_apDateFormats[3] = {Date_MMDDYY, Date_DDMMYY, Date_YYMMDD};
// The values of the date, time and position formats run on from table to table, 0 to 2, 3 to 4 and
// 5 to 7, so no two formats share a number. They are not label indices: Hour_24 is entry 1 of its
// table but has the value 4.
const U32 s_au32DateFormats[3] = {0, 1, 2};
const MENU_TEXT s_apTimeFormats[2] = {Hour_12, Hour_24};
const U32 s_au32TimeFormats[2] = {3, 4};
const MENU_TEXT s_apPositionFormats[3] = {Pos_Format_Degrees, Pos_Format_Minutes, Pos_Format_Seconds};
const U32 s_au32PositionFormats[3] = {5, 6, 7};
const MENU_TEXT s_apProjection[4] = {Hidden, Projection_Standard, Single_Vector, COG_SOG};
const U32 s_au32Projection[4] = {0, 1, 2, 3};
const MENU_TEXT s_apOrientation[2] = {North_Up, Course_Up};
const MENU_TEXT s_apNorthReference[2] = {North_True, North_Magnetic};
// As with the formats, the value is not the index: North_True is 30 and North_Magnetic 31, so code
// that reads the setting must compare with these and not with 0 and 1.
const U32 s_au32NorthReference[2] = {30, 31};
const MENU_TEXT s_apIntervals[6] = {Interval_1s, Interval_5s, Interval_10s, Interval_15s, Interval_30s, Interval_60s};
const U32 s_au32Intervals[6] = {1, 5, 10, 15, 30, 60};
const MENU_TEXT s_apHiddenVisible[2] = {Hidden, Visible};

// This array, the functions and the confirm flags below are read in parallel, and the count 4 is
// written out where they are registered. A new choice needs an entry at the same index in all
// three and a new count there.
const MENU_TEXT s_apCurrentTrackChoices[4] = {Save, Clear, Appearance, Stop_Tracking};
MENU_ACTION* const s_apCurrentTrackFunctions[4] = {T_NAV_vSaveCurrentTrack, T_NAV_vClearCurrentTrack,
                                                   T_NAV_vCurrentTrackAppearance, T_NAV_vStopTrack};
// Save and Clear ask first, as their hot menu items do with TRUE in s_vHotMenus; Appearance and
// Stop_Tracking act at once.
const BOOLEAN s_abCurrentTrackConfirm[4] = {TRUE, TRUE, FALSE, FALSE};

// Transducers whose "FV Navigation" row is offered.
bool s_bFvNavTransducer(U32 u32Id) {
  for (U32 id : {3u, 5u, 9u, 10u, 25u, 26u, 31u, 34u})
    if (u32Id == id) return true;
  // The 0 that s_vMainMenus falls back on when FCID_SSTS cannot be read ends here too, so an
  // unknown transducer gets no row.
  return false;
}

// TRUE for the panes on which s_vChartLayers registers T_CHART_vDrawHighwayView: the bird's-eye
// view itself, and the left side of the two views that combine it with the chart. The two places
// must change together, or the zoom slider of a pane would set the other drawing's scale. The
// split side is not looked at for the view on its own.
BOOLEAN s_bBirdsEyePane(const VIEW_AND_SPLIT& pane) {
  return pane.view == BIRDS_EYE_VIEW_PRIORITY ||
                 (pane.view == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY && pane.split == SPLIT_LEFT_WINDOW) ||
                 (pane.view == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY && pane.split == SPLIT_LEFT_WINDOW)
             ? TRUE
             : FALSE;
}

// Fills each navigation pane with its own copy of the hot menu. The express menu of a pane is
// registered before the items that go into it.
void s_vHotMenus(void) {
  for (const VIEW_AND_SPLIT& pane : s_aNavViews) {
    U_MENU_bRegisterExpressMenu(pane.view, pane.split);
    // The two kinds of pane zoom through separate data items with the same limits. In
    // CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY the left side therefore changes FCID_SNBS and the right
    // side FCID_SNCS, and neither moves the other.
    U_MENU_bRegisterHotSliderMenu(Zoom, nullptr, MENU_CHART_ZOOM, s_bBirdsEyePane(pane) ? FCID_SNBS : FCID_SNCS,
                                  s_ZoomLimits, Ctl_In, Ctl_Out, nullptr, M_BASIC, pane.view, pane.split);
    U_MENU_bRegisterHotActionMenu(Go_To, &Goto_icon, MENU_GO_TO, T_NAV_vHandleGoTo, FALSE, M_BASIC, pane.view,
                                  pane.split);
    // Tested only while the menus are being registered. If recording is off at that moment, the
    // clear and save items are left out, and nothing in this function adds them when it is
    // switched on later.
    if (sTrack().bTrackEnable) {
      U_MENU_bRegisterHotActionMenu(Clear_Current_Track, &clear_icon, MENU_CLEAR_CTRACK, T_NAV_vClearCurrentTrack, TRUE,
                                    M_BASIC, pane.view, pane.split);
      U_MENU_bRegisterHotActionMenu(Save_Current_Track, &Save_icon, MENU_SAVE_CTRACK, T_NAV_vSaveCurrentTrack, TRUE,
                                    M_BASIC, pane.view, pane.split);
    }
  }
  // Outside the loop because it is registered once, with -1 in place of a view, where the items
  // above are registered pane by pane.
  U_MENU_bRegisterHotActionMenu(Mark, &Mark_icon, MENU_MARK, T_NAV_vHandleMark, FALSE, M_BASIC, -1, SPLIT_FULL_WINDOW);
}

// n must equal the length of both arrays. They arrive as plain pointers, so nothing here can check
// it, and a table that grows needs its count changed at every call that passes it.
void s_vSelector(MENU_TEXT pName, MENU_TEXT pTab, MENU_PRIORITY prio, FOURCHARID id, U32 n, const MENU_TEXT* pTexts,
                 const U32* pValues, MENU_USER_LEVEL level) {
  U_MENU_bRegisterMainSelectorMenu(pName, pTab, prio, id, n, pTexts, pValues, level);
}

// Ties each setting to the data item its menu row edits, so the rows need no callback of their
// own; only the action items name a function. Nav_Tab must be registered before this runs, which
// vRegisterOnGpsDetected sees to.
void s_vMainMenus(void) {
  s_vSelector(Auto_Zoom, Nav_Tab, MENU_AUTO_ZOOM, FCID_SAZM, 2, s_apOffOn, s_au32OffOn, M_ADVANCED);
  s_vSelector(Auto_Range, Nav_Tab, MENU_AUTO_RANGE, FCID_SARS, 2, s_apOffOn, s_au32OffOn, M_ADVANCED);
  s_vSelector(Vessel_Offset, Nav_Tab, MENU_VESSEL_OFFSET, FCID_SVOS, 2, s_apOffOn, s_au32OffOn, M_ADVANCED);
  U_MENU_bRegisterMainSliderMenu(Offset_Speed, Nav_Tab, MENU_OFFSET_SPEED, FCID_SNOS, s_OffsetSpeedLimits, nullptr,
                                 nullptr, nullptr, M_ADVANCED);
  s_vSelector(Local_Time_Zone, Setup, MENU_TIME_ZONE, FCID_SLTZ, TIME_ZONE_COUNT, g_apTimeZones,
              g_au32TimeZoneMinutes, M_BASIC);
  s_vSelector(Date_Format, Setup, MENU_DATE_FORMAT, FCID_SIDF, 3, s_apDateFormats, s_au32DateFormats, M_ADVANCED);
  s_vSelector(Time_Format, Setup, MENU_TIME_FORMAT, FCID_SITF, 2, s_apTimeFormats, s_au32TimeFormats, M_ADVANCED);
  s_vSelector(Daylight_Saving_Time, Setup, MENU_DST, FCID_SDST, 2, s_apOffOn, s_au32OffOn, M_BASIC);
  s_vSelector(Position_Format, Setup, MENU_POSITION_FORMAT, FCID_SIPF, 3, s_apPositionFormats,
              s_au32PositionFormats, M_ADVANCED);
  // This slider and the arrival alarm below are registered with the same arguments in
  // T_NAV_vRegisterArrivalAlarms. A change to limits, label or level belongs in both places, or
  // the rows would differ after being removed and registered again.
  U_MENU_bRegisterMainSliderMenu(Off_Course_Alarm, Alarms, MENU_OFF_COURSE_ALARM, FCID_SNAO, s_AlarmLimits, Off,
                                 nullptr, nullptr, M_BASIC);
  U_MENU_bRegisterMainSliderMenu(Arrival_Alarm, Alarms, MENU_ARRIVAL_ALARM, FCID_SNAA, s_AlarmLimits, Off, nullptr,
                                 nullptr, M_BASIC);
  // Not part of T_NAV_vRegisterArrivalAlarms, so this row stays when that function removes the
  // other two.
  U_MENU_bRegisterMainSliderMenu(Drift_Alarm, Alarms, MENU_DRIFT_ALARM, FCID_CNDA, s_AlarmLimits, Off, nullptr,
                                 nullptr, M_BASIC);
  U_MENU_bRegisterMainActionMenu(Saved_Tracks_Defaults, Nav_Tab, MENU_TRACKS, T_NAV_vTrackDefaults, FALSE, M_BASIC);
  U_MENU_bRegisterMainActionMenu(Waypoints_Routes_Tracks, Nav_Tab, MENU_WAYPOINTS_ROUTES_TRACKS,
                                 T_NAV_HOST_vWaypointManager, FALSE, M_BASIC);
  U_MENU_bRegisterMainActionMenu(Waypoint_Settings, Nav_Tab, MENU_WAYPOINT_SETTINGS, T_NAV_HOST_vWaypointSettings,
                                 FALSE, M_BASIC);
  U_MENU_bRegisterMainActionListMenu(Current_Track, Nav_Tab, MENU_CURRENT_TRACK, s_apCurrentTrackChoices,
                                     s_apCurrentTrackFunctions, 4, M_BASIC, 0, s_abCurrentTrackConfirm);
  // The transducer is read once, as the menus are built: with id 5 the row is added, with id 4 it
  // is not. A later change of FCID_SSTS does not add or remove it here.
  if (s_bFvNavTransducer(H_DATABASE_u32FetchOr(FCID_SSTS, 0)))
    s_vSelector(FV_Navigation, Nav_Tab, MENU_FV_NAVIGATION, FCID_SFVN, 2, s_apOffOn, s_au32OffOn, M_ADVANCED);
  s_vSelector(Course_Projection_Line, Nav_Tab, MENU_COURSE_PROJECTION_LINE, FCID_SCCP, 4, s_apProjection,
              s_au32Projection, M_ADVANCED);
  U_MENU_bRegisterMainSliderMenu(Trolling_Grid_Rotation, Nav_Tab, MENU_GRID_ROTATION, FCID_SNGA, s_GridRotationLimits,
                                 nullptr, nullptr, Unit_Degrees, M_ADVANCED);
  s_vSelector(Continuous_Navigation_Mode, Nav_Tab, MENU_CONT_NAV_MODE, FCID_SNCM, 2, s_apOffOn, s_au32OffOn, M_ADVANCED);
  U_MENU_bRegisterMainSliderMenu(Casting_Rings, Nav_Tab, MENU_CASTING_RINGS, FCID_SNCR, s_RingLimits, Off, nullptr,
                                 nullptr, M_ADVANCED);
  s_vSelector(North_Up_Indicator, Chart, MENU_NORTH_UP_INDICATOR, FCID_SNUP, 2, s_apOffOn, s_au32OffOn, M_ADVANCED);
  // Borrows the off and on values for its own labels, so North_Up is stored as 0 and Course_Up as
  // 1. Changing s_au32OffOn would change this setting too.
  s_vSelector(View_Orientation, Chart, MENU_CHART_ORIENTATION, FCID_SCUV, 2, s_apOrientation, s_au32OffOn, M_BASIC);
  s_vSelector(North_Reference, Chart, MENU_NORTH_REFERENCE, FCID_SUHD, 2, s_apNorthReference, s_au32NorthReference,
              M_ADVANCED);
  s_vSelector(Trackpoint_Interval, Nav_Tab, MENU_TRACKPOINT_INTERVAL, FCID_SNTI, 6, s_apIntervals, s_au32Intervals,
              M_ADVANCED);
  U_MENU_bRegisterMainSliderMenu(Track_Min_Distance, Nav_Tab, MENU_TRACK_MIN_DISTANCE, FCID_SNTD, s_TrackDistanceLimits,
                                 nullptr, nullptr, nullptr, M_ADVANCED);
  s_vSelector(Waypoint_Proximity_Flags, Nav_Tab, MENU_WAYPOINT_PROXIMITY, FCID_SNWP, 2, s_apHiddenVisible, s_au32OffOn,
              M_ADVANCED);
  s_vSelector(Waypoint_Decluttering, Nav_Tab, MENU_WAYPOINT_DECLUTTERING, FCID_SNWD, 2, s_apOffOn, s_au32OffOn,
              M_ADVANCED);
}

// The box item does not hold a reading but the id of the data item that does, marked D_FCID.
// FCID_BSOG, for example, holds the id FCID_ISOG, so the box follows that item without being
// written again.
void s_vBoxFcid(FOURCHARID id, FOURCHARID value, LANGUAGE_MESSAGE pLabel) {
  H_DATABASE_bUpdateEverythingU32(id, value, P_NORMAL, D_FCID, pLabel, DB_NEVER_STALE);
}

// For boxes that one data item cannot fill: the item holds the function that draws the box, marked
// D_POINTER. The function pointer travels as a void pointer, so whoever fetches it must cast it
// back to exactly this type before calling.
void s_vBoxRenderer(FOURCHARID id, INFO_BOX_RENDERING_FUNCTION pfn, LANGUAGE_MESSAGE pLabel) {
  H_DATABASE_bUpdateEverythingVoidPointer(id, reinterpret_cast<void*>(pfn), P_NORMAL, D_POINTER, pLabel,
                                          DB_NEVER_STALE);
}

// Publishes what the information layer may offer, one data item for each box with its label. Some
// navigation figures get a starting value here too; FCID_IHDG and FCID_ISOG are only pointed to,
// and their values have to come from elsewhere.
void s_vDataBoxes(void) {
  s_vBoxFcid(FCID_BHDG, FCID_IHDG, Course);
  s_vBoxRenderer(FCID_BPOS, IBRF_vRenderPositionInfoBox, Box_Position);
  s_vBoxRenderer(FCID_BTIM, IBRF_vRenderTimeDateInfoBox, Box_Time_Date);
  s_vBoxRenderer(FCID_BSUN, IBRF_vRenderSunriseSunsetInfoBox, Box_Sunrise_Sunset);
  s_vBoxRenderer(FCID_BMPH, IBRF_vRenderMoonPhaseInfoBox, Box_Moon_Phase);
  s_vBoxRenderer(FCID_BTMO, IBRF_vRenderTimeOnlyInfoBox, Time);
  // Given a value and a type before the box that refers to it is published. It has no label, as
  // the label sits on the box item. Running this again sets the timer back to 0.
  H_DATABASE_bUpdateEverythingU32(FCID_ITAW, 0, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
  s_vBoxFcid(FCID_BTAW, FCID_ITAW, Timer);
  H_DATABASE_bUpdateEverythingFloat(FCID_IXTE, 0.0f, P_NORMAL, D_DISTANCE, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_IBRG, 0.0f, P_NORMAL, D_HEADING, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_IVMG, 0.0f, P_NORMAL, D_SPEED, nullptr, DB_NEVER_STALE);
  // Signed because -1 is a real value here: the module also publishes it for times above
  // NAV_MAX_TIME_S. A start at 0 would read as having arrived.
  H_DATABASE_bUpdateEverythingS32(FCID_ITTG, -1, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
  s_vBoxFcid(FCID_QTTG, FCID_ITTG, TTG);
  s_vBoxFcid(FCID_QBRG, FCID_IBRG, Bearing);
  s_vBoxRenderer(FCID_QCTD, IBRF_vRenderCrossTrackOverErrorDistanceToGoInfoBox, Box_XTE_Distance);
  s_vBoxRenderer(FCID_QTSP, IBRF_vRenderTimeToGoOverSpeedInfoBox, Box_TTG_Speed);
  s_vBoxFcid(FCID_QXTE, FCID_IXTE, XTE);
  s_vBoxFcid(FCID_BSOG, FCID_ISOG, SOG);
  s_vBoxRenderer(FCID_QWTG, IBRF_vRenderWayPointOverTimeToGoInfoBox, Box_Waypoint_TTG);
  s_vBoxFcid(FCID_QVMG, FCID_IVMG, VMG);
  s_vBoxRenderer(FCID_QDTG, IBRF_vRenderDistanceToGoOverTimeToGoInfoBox, Box_WPTnext_TTG_DTG);
  s_vBoxRenderer(FCID_QETA, IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalInfoBox, Box_WPTnext_ETA_DTG);
  s_vBoxRenderer(FCID_QDTF, IBRF_vRenderDistanceToGoOverTimeToGoFinalInfoBox, Box_WPTend_TTG_DTG);
  s_vBoxRenderer(FCID_QETF, IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalFinalInfoBox, Box_WPTend_ETA_DTG);
  s_vBoxRenderer(FCID_QCOS, IBRF_vRenderCourseMadeGoodOverSpeedMadeGoodInfoBox, Box_CMG_SMG);
  s_vBoxRenderer(FCID_QTOC, IBRF_vRenderCurrentTrackOverCourseMadeGoodInfoBox, Box_TRK_CMG);
  // Comes last, so that a task woken by it finds the whole set of boxes and not a part of it.
  L_SEMA_Signal(SEMA_INFOBOX_UPDATE);
}

// User value of the information layers over views that join the chart with a sonar picture, such
// as 2D, PlumbView or flasher. Layers over chart, bird's-eye and instrument views pass 0.
constexpr U32 kAlphaLabels = 0x333333;

void s_vView(DRAW_FUNCTION* pfn, LAYER_ID layer, FOURCHARID fcidControl, BOOLEAN bDefault) {
  U_VIEW_bRegisterLayer(pfn, layer, USED_BY_NONE, 0, fcidControl, bDefault, Playback, Simulation,
                        Optional_Accessory_Required);
}

// Registers one side of a split view, so a whole view takes two calls. Both calls for a view pass
// the same control and split items, which keeps the sides switched and sized together.
void s_vPane(DRAW_FUNCTION* pfn, LAYER_ID layer, FOURCHARID fcidControl, BOOLEAN bDefault, SPLIT_WINDOW_TYPE eSplit,
             FOURCHARID fcidSplit) {
  U_VIEW_bRegisterLayerSplit(pfn, layer, USED_BY_NONE, 0, fcidControl, bDefault, Playback, Simulation,
                             Optional_Accessory_Required, eSplit, fcidSplit);
}

// The third argument ties the layer to the view it lies over, where s_vView passes USED_BY_NONE.
// It has no control item of its own and is on by default.
void s_vInfo(DRAW_FUNCTION* pfn, LAYER_ID infoLayer, LAYER_ID view, U32 u32User) {
  U_VIEW_bRegisterLayer(pfn, infoLayer, view, u32User, 0, TRUE, nullptr, nullptr, nullptr);
}

// Swaps between the normal and the ice set of layers. Each branch first takes away what belongs to
// the other mode, so the function can be run for a change of mode as well as at the first
// registration.
void s_vChartLayers(BOOLEAN bIce) {
  DRAW_FUNCTION* const info = T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView;
  DRAW_FUNCTION* const instrumentInfo = T_INFO_vDrawInfoLayer_Instrumentation_ChartInstrumentView;
  // These ids are not bound to one view: INFO_CHART_LAYER lies over CHART_VIEW_PRIORITY normally
  // and over CHART_ICE_VIEW_PRIORITY in ice mode. The old tie has to go before the layer is
  // registered over the other view. The flasher layer returns only in ice mode.
  U_VIEW_bUnRegisterLayer(INFO_CHART_LAYER);
  U_VIEW_bUnRegisterLayer(INFO_CHART_2D_LAYER);
  U_VIEW_bUnRegisterLayer(INFO_CHART_FLASHER_LAYER);
  if (!bIce) {
    U_VIEW_bUnRegisterLayer(CHART_ICE_VIEW_PRIORITY);
    s_vView(T_CHART_vDrawChartView, CHART_VIEW_PRIORITY, FCID_SVNA, TRUE);
    s_vView(T_CHART_vDrawHighwayView, BIRDS_EYE_VIEW_PRIORITY, FCID_SVHI, TRUE);
    s_vPane(T_CHART_vDrawHighwayView, CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, FCID_SVCB, TRUE, SPLIT_LEFT_WINDOW, FCID_SZCB);
    s_vPane(T_CHART_vDrawChartView, CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, FCID_SVCB, TRUE, SPLIT_RIGHT_WINDOW, FCID_SZCB);
    // The instrument combinations start switched off, as FALSE is their default, while the chart
    // and bird's-eye views start switched on.
    s_vPane(T_CHART_vDrawHighwayView, CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, FCID_SVI2, FALSE,
            SPLIT_LEFT_WINDOW, FCID_SZI2);
    s_vPane(T_CHART_vDrawChartView, CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, FCID_SVI2, FALSE,
            SPLIT_RIGHT_WINDOW, FCID_SZI2);
    s_vInfo(instrumentInfo, INFO_CHART_PLUS_BIRDS_EYE_INSTRUMENT_LAYER, CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, 0);
    s_vView(T_CHART_vDrawChartView, CHART_INSTRUMENT_VIEW_PRIORITY, FCID_SVIC, FALSE);
    s_vInfo(instrumentInfo, INFO_CHART_INSTRUMENT_LAYER, CHART_INSTRUMENT_VIEW_PRIORITY, 0);
    s_vInfo(info, INFO_CHART_2D_PLUMBVIEW_LAYER, CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY, kAlphaLabels);
    s_vInfo(info, INFO_CHART_LAYER, CHART_VIEW_PRIORITY, 0);
    s_vInfo(info, INFO_CHART_2D_LAYER, CHART_PLUS_2D_VIEW_PRIORITY, kAlphaLabels);
    s_vInfo(info, INFO_PLUMBVIEW_VIEW_CHART_LAYER, CHART_PLUS_PLUMBVIEW_VIEW_PRIORITY, kAlphaLabels);
    s_vInfo(T_NAV_INFOBOX_vDrawInfoLayer_Instrumentation_BigDigitsViews, INFO_BIRDS_EYE_LAYER,
            BIRDS_EYE_VIEW_PRIORITY, 0);
    s_vInfo(info, INFO_CHART_BIRDS_EYE_LAYER, CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY, 0);
    s_vInfo(info, INFO_CHART_ON_LEFT_PLUS_FV_PV_ON_RIGHT_LAYER, CHART_ON_LEFT_PLUS_FV_PV_ON_RIGHT_VIEW_PRIORITY,
            kAlphaLabels);
  } else {
    U_VIEW_bUnRegisterLayer(CHART_VIEW_PRIORITY);
    s_vView(T_CHART_vDrawChartView, CHART_ICE_VIEW_PRIORITY, FCID_SV17, TRUE);
    // A split view was registered side by side and is removed the same way, one call for each
    // side.
    U_VIEW_bUnRegisterLayerSplit(CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_LEFT_WINDOW);
    U_VIEW_bUnRegisterLayerSplit(CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW);
    // One entry, CHART_INSTRUMENT_VIEW_PRIORITY, is a view and not an information layer. It can
    // stand in this list because it is not split and so goes by the same call.
    for (LAYER_ID layer : {INFO_CHART_PLUS_BIRDS_EYE_INSTRUMENT_LAYER, CHART_INSTRUMENT_VIEW_PRIORITY,
                           INFO_CHART_INSTRUMENT_LAYER, INFO_CHART_2D_PLUMBVIEW_LAYER, INFO_PLUMBVIEW_VIEW_CHART_LAYER,
                           INFO_BIRDS_EYE_LAYER, INFO_CHART_BIRDS_EYE_LAYER,
                           INFO_CHART_ON_LEFT_PLUS_FV_PV_ON_RIGHT_LAYER})
      U_VIEW_bUnRegisterLayer(layer);
    s_vInfo(info, INFO_CHART_LAYER, CHART_ICE_VIEW_PRIORITY, 0);
    s_vInfo(info, INFO_CHART_2D_LAYER, CHART_PLUS_2D_ICE_VIEW_PRIORITY, kAlphaLabels);
    s_vInfo(info, INFO_CHART_FLASHER_LAYER, CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY, kAlphaLabels);
  }
}

}  // namespace

// The "Off Course Alarm" and "Arrival Alarm" sliders on their own; the navigation task
// registers them with its other main-menu items.
void T_NAV_vRegisterArrivalAlarms(BOOLEAN bRemove) {
  if (bRemove) {
    // Items are found by label and tab, so both must match those used at registration. The alarm
    // settings themselves are not touched, only their rows.
    U_MENU_bUnregisterMainMenuItem(Off_Course_Alarm, Alarms);
    U_MENU_bUnregisterMainMenuItem(Arrival_Alarm, Alarms);
    return;
  }
  U_MENU_bRegisterMainSliderMenu(Off_Course_Alarm, Alarms, MENU_OFF_COURSE_ALARM, FCID_SNAO, s_AlarmLimits, Off,
                                 nullptr, nullptr, M_BASIC);
  U_MENU_bRegisterMainSliderMenu(Arrival_Alarm, Alarms, MENU_ARRIVAL_ALARM, FCID_SNAA, s_AlarmLimits, Off, nullptr,
                                 nullptr, M_BASIC);
}

// Draws just as the chart's information layer does. Because s_vChartLayers registers this function
// for the bird's-eye view alone, that view's layer can be changed here without touching the
// others.
void T_NAV_INFOBOX_vDrawInfoLayer_Instrumentation_BigDigitsViews(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView(pBitmap, psWindowSpec);
}

// Brings up everything that waits for a GPS, in an order that matters: the tab before the items
// placed on it, and the chart layers before the sonar panes. Only the tab is guarded against a
// second run; the other registrations are simply made again.
void tnav::vRegisterOnGpsDetected(void) {
  // Asked for before FCID_SSEN and FCID_SSTS are read below, so that a change made after the read
  // still reaches the navigation task as a notice.
  H_DATABASE_bRegisterForDataWithConditions(FCID_SSEN, M_NAV, TRUE, FALSE, FALSE);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SSTS, M_NAV, TRUE, FALSE, FALSE);
  s_vHotMenus();
  T_NAV_vUpdateCursorToWaypointMenuRegistration();
  if (!s_bNavTabRegistered) {
    U_MENU_bRegisterTab(Nav_Tab, NAV_TAB_PRIORITY, &Navtab_icon, M_BASIC);
    s_bNavTabRegistered = TRUE;
  }
  s_vMainMenus();
  s_vDataBoxes();
  // Takes the ice mode as it stands now, so the task must have settled it before this call.
  s_vChartLayers(sTask().bInIceMode);
  BOOLEAN bSonarOn = FALSE;
  // Both parts must hold: a failed fetch counts as sonar off, and the sonar panes are then left
  // alone.
  if (H_DATABASE_bFetchBoolean(FCID_SSEN, &bSonarOn, nullptr, nullptr) && bSonarOn) {
    const U32 u32Transducer = H_DATABASE_u32FetchOr(FCID_SSTS, 0);
    // Sonar on with no known transducer still makes the call, but with FALSE: id 5 gives TRUE and
    // 5, a missing id gives FALSE and 0.
    T_NAV_vEnableSonarDisplays(u32Transducer != 0 ? TRUE : FALSE, u32Transducer);
  }
}

// Clears the flag only and unregisters nothing. It belongs at the task's start, when no tab exists
// yet; called later, it would let the same tab be registered a second time.
void tnav::vResetNavTab(void) { s_bNavTabRegistered = FALSE; }
