// Scale bar tables, one row per chart scale step 9..23.
#include "chart/t_nav_scalebar.h"

#include "lang_messages.h"
#include "system/data_types.h"
#include "system/h_database.h"

namespace {

// Supplies the scale bar texts and the matching ground length for a chart scale and the user's
// distance unit. Each table has one row per scale step, so row 0 belongs to scale 9 and row 14 to
// scale 23. T_NAV_pGetScaleBarLengths clamps the scale, reads the unit setting and returns a
// pointer into one of the constant tables, which stays valid for the life of the program.
constexpr int kRows = 15;

// Metres change to kilometres at row 7, scale 16, where the text "1" stands for 1000 m.
const SCALE_BAR_LENGTHS ScaleBarKM[kRows] = {
    {"10", "20", "30", Unit_Metres, 10},       {"15", "30", "45", Unit_Metres, 15},
    {"25", "50", "75", Unit_Metres, 25},       {"50", "100", "150", Unit_Metres, 50},
    {"100", "200", "300", Unit_Metres, 100},   {"250", "500", "750", Unit_Metres, 250},
    {"500", "1000", "1500", Unit_Metres, 500}, {"1", "2", "3", Unit_Km, 1000},
    {"2", "4", "6", Unit_Km, 2000},            {"5", "10", "15", Unit_Km, 5000},
    {"10", "20", "30", Unit_Km, 10000},        {"15", "30", "45", Unit_Km, 15000},
    {"25", "50", "75", Unit_Km, 25000},        {"50", "100", "150", Unit_Km, 50000},
    {"100", "200", "300", Unit_Km, 100000},
};

const SCALE_BAR_LENGTHS ScaleBarNM_M[kRows] = {
    {"10", "20", "30", Unit_Metres, 10},          {"15", "30", "45", Unit_Metres, 15},
    {"25", "50", "75", Unit_Metres, 25},          {"50", "100", "150", Unit_Metres, 50},
    {"100", "200", "300", Unit_Metres, 100},      {"250", "500", "750", Unit_Metres, 250},
    {"0.25", "0.5", "0.75", Unit_Naut_Miles, 463}, {"0.5", "1", "1.5", Unit_Naut_Miles, 926},
    {"1", "2", "3", Unit_Naut_Miles, 1852},       {"2", "4", "6", Unit_Naut_Miles, 3704},
    {"5", "10", "15", Unit_Naut_Miles, 9260},     {"10", "20", "30", Unit_Naut_Miles, 18520},
    {"15", "30", "45", Unit_Naut_Miles, 27780},   {"25", "50", "75", Unit_Naut_Miles, 46300},
    {"50", "100", "150", Unit_Naut_Miles, 92600},
};

const SCALE_BAR_LENGTHS ScaleBarNM_FT[kRows] = {
    {"20", "40", "60", Unit_Feet, 6},              {"50", "100", "150", Unit_Feet, 15},
    {"100", "200", "300", Unit_Feet, 30},          {"200", "400", "600", Unit_Feet, 61},
    {"500", "1000", "1500", Unit_Feet, 152},       {"1000", "2000", "3000", Unit_Feet, 305},
    {"0.25", "0.5", "0.75", Unit_Naut_Miles, 463}, {"0.5", "1", "1.5", Unit_Naut_Miles, 926},
    {"1", "2", "3", Unit_Naut_Miles, 1852},        {"2", "4", "6", Unit_Naut_Miles, 3704},
    {"5", "10", "15", Unit_Naut_Miles, 9260},      {"10", "20", "30", Unit_Naut_Miles, 18520},
    {"15", "30", "45", Unit_Naut_Miles, 27780},    {"25", "50", "75", Unit_Naut_Miles, 46300},
    {"50", "100", "150", Unit_Naut_Miles, 92600},
};

// The feet rows equal those of ScaleBarNM_FT; the mile rows use 1609.344 m, so 0.25 gives 402 and
// 5 gives 8047. The last three rows step 20, 50, 100, not 15, 25, 50 as in the nautical tables.
const SCALE_BAR_LENGTHS ScaleBarSM[kRows] = {
    {"20", "40", "60", Unit_Feet, 6},                 {"50", "100", "150", Unit_Feet, 15},
    {"100", "200", "300", Unit_Feet, 30},             {"200", "400", "600", Unit_Feet, 61},
    {"500", "1000", "1500", Unit_Feet, 152},          {"1000", "2000", "3000", Unit_Feet, 305},
    {"0.25", "0.5", "0.75", Unit_Statute_Miles, 402}, {"0.5", "1", "1.5", Unit_Statute_Miles, 805},
    {"1", "2", "3", Unit_Statute_Miles, 1609},        {"2", "4", "6", Unit_Statute_Miles, 3219},
    {"5", "10", "15", Unit_Statute_Miles, 8047},      {"10", "20", "30", Unit_Statute_Miles, 16093},
    {"20", "40", "60", Unit_Statute_Miles, 32187},    {"50", "100", "150", Unit_Statute_Miles, 80467},
    {"100", "200", "300", Unit_Statute_Miles, 160934},
};

}  // namespace

// Scale 12 reads row 3; scale 5 is raised to 9 and reads row 0; scale 30 is lowered to 23 and
// reads row 14.
const SCALE_BAR_LENGTHS* T_NAV_pGetScaleBarLengths(S32 nChartScale) {
  // Scales come from settings: a value outside 9..23 reads the nearest row.
  const S32 row = (nChartScale < 9 ? 9 : nChartScale > 23 ? 23 : nChartScale) - 9;
  // A missing unit setting counts as statute miles, and the default case gives unknown values the
  // same table.
  switch (H_DATABASE_u32FetchOr(FCID_SUDS, U_STAT_MILES)) {
    case U_KM: return &ScaleBarKM[row];
    case U_NAUT_MILES_M: return &ScaleBarNM_M[row];
    case U_NAUT_MILES_FT: return &ScaleBarNM_FT[row];
    default: return &ScaleBarSM[row];
  }
}
