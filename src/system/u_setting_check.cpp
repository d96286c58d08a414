// The settings registry. The defined ids come from the shared id header (the build lists
// them in fcid_defined.inc) plus the profile rows' storage ids; the kinds below are those
// whose values the program reads in a way that a stranger value would break: on/off items
// read as a boolean (the low byte) by some modules and as a number by others, unit settings
// that index the unit texts (a unit without a text is a fatal error), the language that
// indexes every message, floats that must be numbers, and the counts, shares and choices
// that the sonar views compute with (a stored split share or depth-line count outside its
// menu's values ended the unit at every start).
#include "system/u_setting_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <vector>

#include "system/data_types.h"
#include "system/h_profile.h"
#include "system/lm_log.h"
#include "util/language.h"

namespace {

constexpr FOURCHARID s_aDefinedIds[] = {
#include "fcid_defined.inc"
};

struct SETTING_ROW {
  FOURCHARID id;
  SETTING_KIND eKind;
  // Inclusive range of SETTING_UNSIGNED / SETTING_SIGNED (as signed); SETTING_CHOICE: bit n of
  // u64Choices allows the value n, or, when nList is not 0, the values au32List[0 .. nList - 1].
  S64 s64Low;
  S64 s64High;
  float fLow;
  float fHigh;
  U64 u64Choices;
  U32 au32List[8] = {};
  U32 nList = 0;
  // SETTING_ITEM: the first letters of the ids it may hold.
  char acNamespaces[4] = {};
  // SETTING_UNSIGNED: when not 0, the values are s64Low, s64Low + u32Step, ... up to s64High.
  U32 u32Step = 0;
};

constexpr SETTING_ROW s_onOff(FOURCHARID id) { return {id, SETTING_ON_OFF, 0, 1, 0.0f, 0.0f, 0}; }
constexpr SETTING_ROW s_unsigned(FOURCHARID id, U32 u32Low, U32 u32High) {
  return {id, SETTING_UNSIGNED, u32Low, u32High, 0.0f, 0.0f, 0};
}
constexpr SETTING_ROW s_steps(FOURCHARID id, U32 u32Low, U32 u32High, U32 u32Step) {
  SETTING_ROW row = s_unsigned(id, u32Low, u32High);
  row.u32Step = u32Step;
  return row;
}
constexpr SETTING_ROW s_float(FOURCHARID id) {
  return {id, SETTING_FLOAT, 0, 0, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 0};
}
constexpr SETTING_ROW s_floatRange(FOURCHARID id, float fLow, float fHigh) {
  return {id, SETTING_FLOAT, 0, 0, fLow, fHigh, 0};
}
constexpr SETTING_ROW s_signed(FOURCHARID id, S32 s32Low, S32 s32High) {
  return {id, SETTING_SIGNED, s32Low, s32High, 0.0f, 0.0f, 0};
}
constexpr SETTING_ROW s_choice(FOURCHARID id, U64 u64Choices) { return {id, SETTING_CHOICE, 0, 0, 0.0f, 0.0f, u64Choices}; }
// A choice among values that do not fit the bit set (at most eight).
constexpr SETTING_ROW s_list(FOURCHARID id, std::initializer_list<U32> values) {
  SETTING_ROW row{id, SETTING_CHOICE, 0, 0, 0.0f, 0.0f, 0};
  for (U32 v : values) row.au32List[row.nList++] = v;
  return row;
}

// A readout slot: 0 (off) or a defined item whose id begins with one of the letters.
constexpr SETTING_ROW s_item(FOURCHARID id, const char* pcNamespaces) {
  SETTING_ROW row{id, SETTING_ITEM, 0, 0, 0.0f, 0.0f, 0};
  for (U32 n = 0; n < sizeof row.acNamespaces - 1 && pcNamespaces[n] != '\0'; ++n) row.acNamespaces[n] = pcNamespaces[n];
  return row;
}

// Unit factors of the menus' display units (stored values are in metres and metres a
// second).
constexpr float kMetresPerFoot = 0.3048f;
constexpr float kMetresPerFathom = 1.828804f;
constexpr float kMetresPerSecondPerMph = 0.44704f;

// A split view's share of its first pane, in percent: the split slider's range (the panes'
// column arithmetic fails outside it).
constexpr SETTING_ROW s_split(FOURCHARID id) { return s_signed(id, 20, 80); }

// The units that have a text: 0..36 but U_MINUTES.
constexpr U64 UNITS_WITH_TEXT = ((U64{1} << (U_KPA + 1)) - 1) & ~(U64{1} << U_MINUTES);

constexpr SETTING_ROW s_aKinds[] = {
    // On/off settings.
    s_onOff(FCID_SICE), s_onOff(FCID_SCDW), s_onOff(FCID_SCFB), s_onOff(FCID_SCFE), s_onOff(FCID_SCIC),
    s_onOff(FCID_SCIE), s_onOff(FCID_SCIW), s_onOff(FCID_SCJC), s_onOff(FCID_SCJE), s_onOff(FCID_SDBV),
    s_onOff(FCID_SDEN), s_onOff(FCID_SDLN), s_onOff(FCID_SFEF), s_onOff(FCID_SFSP), s_onOff(FCID_SFTM),
    s_onOff(FCID_SIPL), s_onOff(FCID_SIRO), s_onOff(FCID_SJIG), s_onOff(FCID_SMSG), s_onOff(FCID_SNMV),
    s_onOff(FCID_SRDF), s_onOff(FCID_SSBL), s_onOff(FCID_SSRD), s_onOff(FCID_SSVL), s_onOff(FCID_STVG),
    s_onOff(FCID_SVST), s_onOff(FCID_SFVN), s_onOff(FCID_SSCI), s_onOff(FCID_SSEN), s_onOff(FCID_SSFI),
    // The sonar views' enables of the view rotation.
    s_onOff(FCID_SVSO), s_onOff(FCID_SV14), s_onOff(FCID_SVDO), s_onOff(FCID_SV13), s_onOff(FCID_SV12),
    s_onOff(FCID_SV18), s_onOff(FCID_SV11), s_onOff(FCID_SVSS), s_onOff(FCID_SV16), s_onOff(FCID_SVSZ),
    s_onOff(FCID_SV10), s_onOff(FCID_SVBD), s_onOff(FCID_SV15), s_onOff(FCID_SVSV), s_onOff(FCID_SVSH),
    s_onOff(FCID_SVDH), s_onOff(FCID_SSDH), s_onOff(FCID_SV2D),
    // The chart views' enables.
    s_onOff(FCID_SVNA), s_onOff(FCID_SV17), s_onOff(FCID_SVHI), s_onOff(FCID_SVCB), s_onOff(FCID_SVCC),
    s_onOff(FCID_SV20), s_onOff(FCID_SVCO), s_onOff(FCID_SV19), s_onOff(FCID_SVCQ), s_onOff(FCID_SVC1),
    s_onOff(FCID_SVIC), s_onOff(FCID_SVI2),
    // Split views' shares.
    s_split(FCID_SZSH), s_split(FCID_SZDH), s_split(FCID_SZFZ), s_split(FCID_SZGZ), s_split(FCID_SZHZ),
    s_split(FCID_SZD2), s_split(FCID_SZD3), s_split(FCID_SZC1), s_split(FCID_SZC2), s_split(FCID_SZC4),
    s_split(FCID_SZCB), s_split(FCID_SZCC), s_split(FCID_SZCO), s_split(FCID_SZCD), s_split(FCID_SZI2),
    s_split(FCID_SZDS), s_split(FCID_SZDZ), s_split(FCID_SZCS), s_split(FCID_SZS2),
    // Depth lines: off (0) or on (3); the depth scale divides by the count plus one.
    s_unsigned(FCID_SSDL, 0, 3),
    // The A-scope (LPW) columns: style 0 (off), 66, 67 or 100 pixels, times a width of 1.0, 1.5
    // or 2.0 (0.0 where the column is left out).
    s_unsigned(FCID_SSRW, 0, 100), s_unsigned(FCID_SZRW, 0, 100), s_unsigned(FCID_SFRW, 0, 100),
    s_floatRange(FCID_SSRT, 0.0f, 2.0f), s_floatRange(FCID_SZRT, 0.0f, 2.0f), s_floatRange(FCID_SFRT, 0.0f, 2.0f),
    // Imaging sensitivities, their sliders' ranges (the gain tables multiply them).
    s_signed(FCID_SSS4, -10, 10), s_signed(FCID_SSSS, -10, 20), s_signed(FCID_SDSS, -10, 20),
    // Ranges stated where each setting is defined: the backlight level, the speed calibration
    // in percent, the key-tone pitch, the plumbview contrast and filter, the 2-D sensitivity,
    // the zoom level, the chart scale step, the saved tracks' colour (16: random) and the
    // waypoint lists' sort choice.
    s_unsigned(FCID_SBAK, 0, 10), s_signed(FCID_SCAS, -20, 20), s_unsigned(FCID_STON, 1, 3),
    s_signed(FCID_SDSN, 1, 20), s_signed(FCID_SDSL, 0, 3), s_signed(FCID_SSS2, 1, 20), s_signed(FCID_SSZL, 0, 3),
    s_signed(FCID_SNBS, 9, 23), s_unsigned(FCID_SNRC, 0, 16), s_unsigned(FCID_SNWS, 0, 5),
    // Sonar: the menus' sliders, progress bars and selector values (the defaults lie inside:
    // fish sensitivity and surface clutter 5, chart speed 5, contrast 20, white line 140, the
    // fish cut-offs 80..255, the TVG adjustment 256 above its bar's 255, palettes 3/10 and 6).
    s_unsigned(FCID_SSFS, 1, 10), s_unsigned(FCID_SSCL, 1, 10), s_unsigned(FCID_SSSP, 1, 10),
    s_unsigned(FCID_S2SG, 1, 40), s_unsigned(FCID_SSWF, 1, 256), s_unsigned(FCID_SSN5, 1, 255),
    s_unsigned(FCID_SSN8, 1, 255), s_unsigned(FCID_SSN2, 1, 255), s_unsigned(FCID_SSN4, 1, 255),
    s_unsigned(FCID_SSTP, 0, 3), s_unsigned(FCID_SSTC, 0, 80), s_unsigned(FCID_SSW1, 0, 3), s_unsigned(FCID_SSW2, 0, 3),
    s_unsigned(FCID_SSW3, 0, 3), s_signed(FCID_SSST, 0, 256), s_unsigned(FCID_SA2D, 0, 100),
    s_signed(FCID_SSS5, -10, 10), s_signed(FCID_SSS8, -10, 10),
    // Palettes: the 2-D views' 19 (1..19) plus the ice flasher's three (20..22); the imaging
    // views' 12.
    s_unsigned(FCID_SSPL, 1, 22), s_unsigned(FCID_SSSC, 1, 12), s_unsigned(FCID_SDSC, 1, 12),
    s_unsigned(FCID_SICR, 0, 6), s_unsigned(FCID_SICA, 0, 2),
    s_list(FCID_SSNF, {0, 25, 50, 75, 100, 125}), s_list(FCID_SSZW, {160, 240, 320}),
    s_unsigned(FCID_SSWA, 0, 2), s_unsigned(FCID_SSBV, 0, 3), s_unsigned(FCID_SSFA, 0, 3), s_unsigned(FCID_SDDS, 0, 1),
    s_unsigned(FCID_SPVP, 0, 1), s_unsigned(FCID_SMPV, 0, 4), s_unsigned(FCID_SFVO, 0, 1), s_unsigned(FCID_SDBW, 0, 2),
    // Side beams of the flankview panes: left (1), right (2) or both (3).
    s_unsigned(FCID_SSWV, 1, 3), s_unsigned(FCID_SSWU, 1, 3), s_unsigned(FCID_SSWL, 1, 3),
    // The flasher's style: off (0), colour (66) or A-scope (67).
    s_list(FCID_SSRF, {0, 66, 67}),
    // Display, sound and readouts: the colour palette (1..4, night mode 3), the readouts
    // (off, overlay, on), the tenths (small, large, none) and the sound mode (none, alarms,
    // all).
    s_unsigned(FCID_SPAL, 1, 4), s_unsigned(FCID_SDBO, 0, 2), s_unsigned(FCID_SFMT, 1, 3), s_unsigned(FCID_STMD, 0, 2),
    // Navigation and chart: the menus' off/on selectors, the date, time and position formats,
    // the course projection line, the track-point interval in seconds, the time zone in
    // minutes (UTC-11 .. UTC+14 in the zone list), the AIS course line in seconds and the
    // heading offset in degrees.
    s_onOff(FCID_SAZM), s_onOff(FCID_SARS), s_onOff(FCID_SVOS), s_onOff(FCID_SDST), s_onOff(FCID_SNCM),
    s_onOff(FCID_SNUP), s_onOff(FCID_SCUV), s_onOff(FCID_SNWP), s_onOff(FCID_SNWD), s_onOff(FCID_SAIS),
    s_onOff(FCID_SLBL), s_onOff(FCID_SNHL), s_onOff(FCID_SNOE),
    s_unsigned(FCID_SIDF, 0, 2), s_list(FCID_SITF, {3, 4}), s_list(FCID_SIPF, {5, 6, 7}), s_unsigned(FCID_SCCP, 0, 3),
    s_list(FCID_SNTI, {1, 5, 10, 15, 30, 60}), s_signed(FCID_SLTZ, -660, 840), s_signed(FCID_STCL, 0, 3600),
    s_signed(FCID_SCHO, -30, 30),
    // The current and default tracks' line style (breadcrumbs .. wide line) and the current
    // track's colour (0..15), the icon choice at marking and the overlay flag of the combined
    // views.
    s_unsigned(FCID_SNCP, 0, 3), s_unsigned(FCID_SNDS, 0, 3), s_unsigned(FCID_SNCC, 0, 15),
    s_onOff(FCID_STOS), s_onOff(FCID_SPVO),
    // The NMEA output's talker: IN (0) or GP (1).
    s_unsigned(FCID_SNTP, 0, 1),
    // The sonar views' beam: low (0), high (1) or both blended (5).
    s_choice(FCID_SSSV, (U64{1} << 0) | (U64{1} << 1) | (U64{1} << 5)),
    // Display units.
    s_choice(FCID_SUTE, UNITS_WITH_TEXT), s_choice(FCID_SUSP, UNITS_WITH_TEXT), s_choice(FCID_SUDS, UNITS_WITH_TEXT),
    s_choice(FCID_SUHD, UNITS_WITH_TEXT), s_choice(FCID_SUDP, UNITS_WITH_TEXT), s_choice(FCID_SUPR, UNITS_WITH_TEXT),
    s_choice(FCID_SUAT, UNITS_WITH_TEXT),
    // The language.
    s_unsigned(FCID_SLNG, 0, NUMBER_OF_LANGUAGES - 1),
    // Sonar: the contour mode (off/on), the imaging contrast and sharpness (the remote's slider
    // and choices, as the plumbview's), the four-pane layout (vertical, horizontal, three panes
    // flat or slanted), the exponential average and flankview background pinging (on/off).
    s_onOff(FCID_SITM), s_unsigned(FCID_SSSN, 1, 20), s_unsigned(FCID_SSSL, 0, 3), s_unsigned(FCID_SSQL, 0, 3),
    s_onOff(FCID_SEAS), s_onOff(FCID_SFVA),
    // NMEA: course from positions, GLONASS, the baud-rate state's flag, the output's GPS and
    // navigation sentences (on/off), and the preferred position source (a source id 4..13 or
    // automatic, 14).
    s_onOff(FCID_SCCG), s_onOff(FCID_SGSC), s_onOff(FCID_SITP), s_onOff(FCID_SNGE), s_onOff(FCID_SNNE),
    s_choice(FCID_SGPP, ((U64{1} << 15) - 1) & ~((U64{1} << 4) - 1)),
    // System views shown or not (GPS diagnostic, accessory test, downrigger, flash progress, PC
    // connection), the super-user flag, the quick configuration done, the current track shown,
    // the simulator's heading output; the user mode (1 basic, 2 custom) and the language region
    // (0 Western, 1 Asian).
    s_onOff(FCID_SVGD), s_onOff(FCID_SVAC), s_onOff(FCID_SVDR), s_onOff(FCID_SVL9), s_onOff(FCID_SVPC),
    s_onOff(FCID_SMSU), s_onOff(FCID_SQCD), s_onOff(FCID_SCTV), s_onOff(FCID_SINE),
    s_unsigned(FCID_SUSR, 1, 2), s_unsigned(FCID_SLNS, 0, 1),
    // The wireless remote's key assignments: the index of the action in the view's table (the
    // rows of the remote's menu map: 2-D view keys 5 and 6 and 6 actions, plumbview 6, 3 and
    // 3, flankview 6, 5 and 5, chart 3, 3 and 3, the MARK hold 3).
    s_unsigned(FCID_SK12, 0, 4), s_unsigned(FCID_SK13, 0, 5), s_unsigned(FCID_SK14, 0, 5),
    s_unsigned(FCID_SK22, 0, 5), s_unsigned(FCID_SK23, 0, 2), s_unsigned(FCID_SK24, 0, 2),
    s_unsigned(FCID_SK32, 0, 5), s_unsigned(FCID_SK33, 0, 4), s_unsigned(FCID_SK34, 0, 4),
    s_unsigned(FCID_SK62, 0, 2), s_unsigned(FCID_SK63, 0, 2), s_unsigned(FCID_SK64, 0, 2),
    s_unsigned(FCID_SK01, 0, 2),
    // Navigation: this unit's id in its track ids (a multiple of 64 from 64 to 1984), the map
    // datum (the 124 datums, WGS 84 first), the icon of a new waypoint (83 icons) and the
    // colour the track pages offer for a saved track (0..15, or 16 for random).
    s_steps(FCID_SUID, 64, 1984, 64), s_unsigned(FCID_SDTM, 0, 123), s_unsigned(FCID_SWDI, 0, 82),
    s_unsigned(FCID_SNDC, 0, 16),
    // Readout slots: off (0) or a box item; the navigation slots also take the Q items.
    s_item(FCID_SIS1, "B"), s_item(FCID_SIS2, "B"), s_item(FCID_SIS3, "B"), s_item(FCID_SIS4, "B"),
    s_item(FCID_SIS5, "B"), s_item(FCID_SC50, "BQ"), s_item(FCID_SC51, "BQ"), s_item(FCID_SC52, "BQ"),
    s_item(FCID_SC53, "BQ"), s_item(FCID_SC54, "BQ"),
    // The imaging frequency choices hold the key of a frequency item; the side frequency is
    // 455 or 800 kHz.
    s_list(FCID_SPVF, {FCID_SSF1, FCID_SSF3, FCID_SSF4, FCID_SSF5}),
    s_list(FCID_SFVF, {FCID_SSF1, FCID_SSF3, FCID_SSF4, FCID_SSF5}), s_list(FCID_SSSF, {FCID_SSF4, FCID_SSF5}),
    // Floats, in the stored unit (metres, metres a second, degrees Celsius, volts), each range
    // the union of its menu's limits over the display units that the menu offers, converted;
    // a slider's left end is its "Off". Depths: the depth alarm 0..100 and the offset -10..10
    // in feet, metres or fathoms, the bottom-lock range (ft 10..60, m 3..20, fathoms 2..10,
    // 1..10 in any other unit). Navigation: the off-course and arrival alarms (m 0..1000,
    // ft 0..3000), casting rings (m 0..50, ft 0..150), the track points' distance (m 1..100,
    // ft 1..300), the trolling grid's rotation 0..89 degrees, the offset speed (km/h 8..95,
    // mph 5..60, knots 5..50, 1..10 in any other unit) and the AIS closest approach (two digits
    // and two decimals of nautical miles). Temperature alarms: Off (0) or up to 50 C (120 F);
    // offsets -10..10 in the display unit. The low-battery alarm: 8.0 V (Off) to 13.5 V.
    s_floatRange(FCID_SSDA, 0.0f, 100.0f * kMetresPerFathom),
    s_floatRange(FCID_SDPO, -10.0f * kMetresPerFathom, 10.0f * kMetresPerFathom),
    s_floatRange(FCID_SSBR, 1.0f, 20.0f),
    s_floatRange(FCID_SNAO, 0.0f, 1000.0f), s_floatRange(FCID_SNAA, 0.0f, 1000.0f), s_floatRange(FCID_SNCR, 0.0f, 50.0f),
    s_floatRange(FCID_SNTD, 1.0f * kMetresPerFoot, 100.0f), s_floatRange(FCID_SNGA, 0.0f, 89.0f),
    s_floatRange(FCID_SNOS, 1.0f, 60.0f * kMetresPerSecondPerMph), s_floatRange(FCID_SCPA, 0.0f, 99.99f),
    s_floatRange(FCID_SATM, 0.0f, 50.0f), s_floatRange(FCID_SATX, 0.0f, 50.0f),
    s_floatRange(FCID_SCAT, -10.0f, 10.0f), s_floatRange(FCID_SCAX, -10.0f, 10.0f),
    s_floatRange(FCID_SLBV, 8.0f, 13.5f),
    // The AIS time to closest approach in minutes: hours and minutes of two digits each, the
    // minutes digits free (99:99 is 6,039 minutes).
    s_unsigned(FCID_STCP, 0, 99 * 60 + 99),
    // The sonar's depth ranges, their variable-step sliders in feet, metres or fathoms: the
    // maximum depth to ping and the lower range 1..600 (below 1 is Auto, stored 0 by
    // default), the upper range 0..590 (a manual lower range follows it one gap deeper), the
    // side-beam ranges 6..600.
    s_floatRange(FCID_SSMD, 0.0f, 600.0f * kMetresPerFathom), s_floatRange(FCID_SSLD, 0.0f, 600.0f * kMetresPerFathom),
    s_floatRange(FCID_SSUD, 0.0f, 590.0f * kMetresPerFathom),
    s_floatRange(FCID_SSSR, 6.0f * kMetresPerFoot, 600.0f * kMetresPerFathom),
    s_floatRange(FCID_SSDR, 6.0f * kMetresPerFoot, 600.0f * kMetresPerFathom),
    // The current chart and sonar profiles (0..2).
    s_unsigned(FCID_SUPC, 0, NUM_PROFILES - 1), s_unsigned(FCID_SUPS, 0, NUM_PROFILES - 1),
    // The selected transducer: an id of the transducer table, 0 (none) to 35, with no 25. The
    // factory's transducer 'SSTD' stays open: a factory reset takes it only when it is one of
    // these.
    s_choice(FCID_SSTS, ((U64{1} << 36) - 1) & ~(U64{1} << 25)),
    // Floats with no stated range: the trip distance and items no module of this program
    // bounds or reads.
    s_float(FCID_SATP), s_float(FCID_SSSD), s_float(FCID_STLD), s_float(FCID_SWTP),
};

bool bIsSettingId(FOURCHARID id) { return (id & 0xFF) == 'S'; }

struct REGISTRY {
  std::vector<FOURCHARID> defined;   // every defined id, sorted
  std::vector<FOURCHARID> settings;  // the defined settings, sorted
  std::vector<SETTING_ROW> kinds;    // sorted by id
};

const REGISTRY& Registry() {
  static const REGISTRY registry = [] {
    REGISTRY r;
    r.defined.assign(std::begin(s_aDefinedIds), std::end(s_aDefinedIds));
    for (U32 p = 0; p < NUM_PROFILES; ++p) {
      for (U32 row = 0; row < CHART_PROFILE_ROWS; ++row) r.defined.push_back(H_PROFILE_fcidChartStorage(p, row));
      for (U32 row = 0; row < SONAR_PROFILE_ROWS; ++row) r.defined.push_back(H_PROFILE_fcidSonarStorage(p, row));
    }
    std::sort(r.defined.begin(), r.defined.end());
    r.defined.erase(std::unique(r.defined.begin(), r.defined.end()), r.defined.end());
    std::copy_if(r.defined.begin(), r.defined.end(), std::back_inserter(r.settings), bIsSettingId);
    r.kinds.assign(std::begin(s_aKinds), std::end(s_aKinds));
    std::sort(r.kinds.begin(), r.kinds.end(), [](const SETTING_ROW& a, const SETTING_ROW& b) { return a.id < b.id; });
    return r;
  }();
  return registry;
}

bool bIsDefined(FOURCHARID id) {
  const auto& defined = Registry().defined;
  return std::binary_search(defined.begin(), defined.end(), id);
}

const SETTING_ROW* pRow(FOURCHARID id) {
  const auto& kinds = Registry().kinds;
  auto it = std::lower_bound(kinds.begin(), kinds.end(), id, [](const SETTING_ROW& r, FOURCHARID v) { return r.id < v; });
  return it != kinds.end() && it->id == id ? &*it : nullptr;
}

float fSlack(float fLimit) { return 1e-5f * std::max(1.0f, std::fabs(fLimit)); }

SETTING_CHECK eCheckRow(const SETTING_ROW& row, DB_DATA_TYPE value) {
  switch (row.eKind) {
    case SETTING_ANY:
      return SETTING_OK;
    case SETTING_ON_OFF:
    case SETTING_UNSIGNED:
      if (value.u32Val < row.s64Low || value.u32Val > row.s64High) return SETTING_OUT_OF_RANGE;
      return row.u32Step == 0 || (value.u32Val - row.s64Low) % row.u32Step == 0 ? SETTING_OK : SETTING_OUT_OF_RANGE;
    case SETTING_SIGNED:
      return value.s32Val >= row.s64Low && value.s32Val <= row.s64High ? SETTING_OK : SETTING_OUT_OF_RANGE;
    case SETTING_FLOAT:
      if (!std::isfinite(value.fVal)) return SETTING_WRONG_TYPE;
      // A menu converts its display unit back to the stored one in floats: a hair of slack
      // keeps a limit it writes from falling just outside.
      return value.fVal >= row.fLow - fSlack(row.fLow) && value.fVal <= row.fHigh + fSlack(row.fHigh)
                 ? SETTING_OK
                 : SETTING_OUT_OF_RANGE;
    case SETTING_CHOICE:
      if (row.nList != 0)
        return std::find(row.au32List, row.au32List + row.nList, value.u32Val) != row.au32List + row.nList
                   ? SETTING_OK
                   : SETTING_OUT_OF_RANGE;
      return value.u32Val < 64 && (row.u64Choices >> value.u32Val & 1) != 0 ? SETTING_OK : SETTING_OUT_OF_RANGE;
    case SETTING_ITEM: {
      if (value.u32Val == 0) return SETTING_OK;
      const char cFirst = FOURCHARID_CHAR(value.u32Val, 0);
      const bool bNamespace = cFirst != '\0' && std::strchr(row.acNamespaces, cFirst) != nullptr;
      return bNamespace && bIsDefined(value.u32Val) ? SETTING_OK : SETTING_OUT_OF_RANGE;
    }
  }
  return SETTING_OUT_OF_RANGE;
}

}  // namespace

BOOLEAN U_SETTING_bIsDefinedId(FOURCHARID id) { return bIsDefined(id) ? TRUE : FALSE; }

BOOLEAN U_SETTING_bIsSetting(FOURCHARID id) { return bIsSettingId(id) && U_SETTING_bIsDefinedId(id) ? TRUE : FALSE; }

SETTING_KIND U_SETTING_eKind(FOURCHARID id) {
  const SETTING_ROW* p = pRow(id);
  return p != nullptr ? p->eKind : SETTING_ANY;
}

BOOLEAN U_SETTING_bIsOnOff(FOURCHARID id) { return U_SETTING_eKind(id) == SETTING_ON_OFF ? TRUE : FALSE; }

SETTING_CHECK U_SETTING_eCheck(FOURCHARID id, DB_DATA_TYPE value) {
  if (!U_SETTING_bIsDefinedId(id)) return SETTING_NOT_DEFINED;
  if (!bIsSettingId(id)) return SETTING_NOT_A_SETTING;
  const SETTING_ROW* p = pRow(id);
  return p != nullptr ? eCheckRow(*p, value) : SETTING_OK;
}

const char* U_SETTING_pcCheckText(SETTING_CHECK eCheck) {
  switch (eCheck) {
    case SETTING_OK:
      return "accepted";
    case SETTING_NOT_DEFINED:
      return "no setting of this program";
    case SETTING_NOT_A_SETTING:
      return "not a setting";
    case SETTING_WRONG_TYPE:
      return "not a value of the setting's type";
    case SETTING_OUT_OF_RANGE:
      return "outside the setting's range";
  }
  return "refused";
}

namespace {

// Refusals are logged through a limit per caller and reason: a peer that sends bad settings
// over and over (a PC link, a test station) cannot flood the log, and one caller's lines
// never hide another's or another reason's.
constexpr int kRefusalCallers = 4;
constexpr int kRefusalReasons = SETTING_OUT_OF_RANGE + 1;
struct RefusalLimits {
  char acWho[32];
  LOG_LIMIT aLimits[kRefusalReasons];
};
RefusalLimits s_aRefusalLimits[kRefusalCallers];
std::mutex s_refusalMutex;

LOG_LIMIT* pRefusalLimit(const char* pcWho, SETTING_CHECK eCheck) {
  const std::lock_guard<std::mutex> lock(s_refusalMutex);
  RefusalLimits* pSlot = &s_aRefusalLimits[kRefusalCallers - 1];  // shared by callers beyond the table
  for (RefusalLimits& r : s_aRefusalLimits) {
    if (r.acWho[0] == '\0') {
      std::strncpy(r.acWho, pcWho, sizeof r.acWho - 1);
      pSlot = &r;
      break;
    }
    if (std::strncmp(r.acWho, pcWho, sizeof r.acWho - 1) == 0) {
      pSlot = &r;
      break;
    }
  }
  return &pSlot->aLimits[eCheck >= 0 && eCheck < kRefusalReasons ? eCheck : 0];
}

}  // namespace

BOOLEAN U_SETTING_bAccept(FOURCHARID id, DB_DATA_TYPE value, const char* pcWho) {
  const SETTING_CHECK eCheck = U_SETTING_eCheck(id, value);
  if (eCheck == SETTING_OK) return TRUE;
  char acId[5] = {};
  for (int n = 0; n < 4; ++n) {
    const char c = FOURCHARID_CHAR(id, n);
    acId[n] = c > 0x20 && c < 0x7F ? c : '?';
  }
  if (pcWho == nullptr) pcWho = "settings";
  log_me_limited(pRefusalLimit(pcWho, eCheck), "%s: %s = 0x%X refused, %s", pcWho, acId, value.RawData,
                 U_SETTING_pcCheckText(eCheck));
  return FALSE;
}

U32 U_SETTING_u32Count(void) { return static_cast<U32>(Registry().settings.size()); }

FOURCHARID U_SETTING_idAt(U32 n) {
  const auto& settings = Registry().settings;
  return n < settings.size() ? settings[n] : 0;
}
