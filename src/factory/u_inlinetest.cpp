// Factory test screen and test parameter block. The draw callback runs on the view task and
// reads the factory test's state under RES_INLINETEST for the whole drawing; the block is
// stored and read through the settings task on the caller's (the factory test task's) thread.
#include "factory/u_inlinetest.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "factory/t_inlinetest.h"
#include "factory/t_inlinetest_state.h"
#include "graphics/g_bitmap.h"
#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_tables.h"
#include "ui/u_dialog.h"
#include "util/u_wstring.h"

namespace {

// These are indexes into gCOLOR_pcolColorTable, not pixel values, so they have to pass through
// Color() before they reach a drawing call. kCycleColors below holds ready RGB565 values and must
// not.
constexpr U32 kBackground = 35;  // colour-table entries
constexpr U32 kText = 32;
constexpr U32 kOutline = 130;

// Indexed directly by eCurrentKey, so the order must follow TESTING_KEY step for step, press
// before release. A list shorter than LAST_KEY + 1 still compiles and leaves null entries at the
// end. Each text must be non-empty and end in a full stop, because the keypad drawing cuts off the
// last character before sending the prompt to the station.
constexpr const char* kKeyPrompts[LAST_KEY + 1] = {
    "Press VIEW Key.",          "Release VIEW Key.",         "Press MENU Key.",
    "Release MENU Key.",        "Press EXIT Key.",           "Release EXIT Key.",
    "Press POWER Key.",         "Release POWER Key.",        "Press Cursor North Key.",
    "Release Cursor North Key.", "Press Cursor South Key.",  "Release Cursor South Key.",
    "Press Cursor East Key.",   "Release Cursor East Key.",  "Press Cursor West Key.",
    "Release Cursor West Key.",
};

// Colours of the display test's cycle, by counter & 3: blue, green, red, black.
constexpr COLOR kCycleColors[4] = {0x001F, 0x07E0, 0xF800, 0x0000};

// Version words of a stored block above this mean the current layout.
constexpr U32 kOldestCurrentVersion = 9;
// A first-layout block ends at offset 303; anything stored beyond 300 is a second-layout one.
constexpr size_t kFirstLayoutEnd = 300;

COLOR Color(U32 u32Index) { return gCOLOR_pcolColorTable[u32Index]; }

// Chosen anew on each call, so a language change shows at the next redraw. Widths must be measured
// with the same font the text is drawn in, which is why both go through here.
const FONT_DEF* s_pFont() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}

}  // namespace

// Stays null until registration; the display test then shows the plain background in place of the
// splash.
static DRAW_FUNCTION* s_pfDrawSplash = nullptr;  // the start-up's splash (U_INLINETEST_vRegisterSplash)
// Scratch text shared by the drawing functions. Each use fills it and draws it before the next one
// overwrites it, which works because the whole drawing runs under RES_INLINETEST. Longer text is
// cut to 99 characters.
static char pu8Outstr[100];
// Working copy of the stored block, used by the parameter load for both the read and the write
// back. It is static, so two loads must not overlap.
static SONAR_DATA_BLOCK SDBSonar;

// ---- Drawing helpers -------------------------------------------------------------------------

void U_INLINETEST_vDrawStatusMessage(BITMAP* pBitmap, const char* pcStatusMessage) {
  U_DIALOG_vDrawDialog(pBitmap, pcStatusMessage, s_pFont(), nullptr, nullptr, JUSTIFICATION_CENTER,
                       JUSTIFICATION_SCREEN_CENTER);
}

void U_INLINETEST_vDrawKeyMessage(BITMAP* pBitmap, const char* pcKeyMessage, const char* pcLastKeyAction,
                                  const char* pcPrevKeyAction) {
  U_INLINETEST_vDrawStatusMessage(pBitmap, pcKeyMessage);
  // The previous action is placed by the height the last action's block took, so the two stay
  // clear of each other whatever the font.
  POINT anchor = {2, 28};
  const U32 u32Height = U_DIALOG_u32DrawMessageBlock(pBitmap, pcLastKeyAction, s_pFont(), 0, JUSTIFICATION_LEFT,
                                                     JUSTIFICATION_TOP, &anchor, 800, Color(kBackground),
                                                     Color(kText));
  anchor.y += static_cast<S32>(u32Height);
  U_DIALOG_u32DrawMessageBlock(pBitmap, pcPrevKeyAction, s_pFont(), 0, JUSTIFICATION_LEFT, JUSTIFICATION_TOP,
                               &anchor, 800, Color(kBackground), Color(kText));
}

void U_INLINETEST_vDrawSonarData(BITMAP* pBitmap, const char* pcKeyMessage, U32 u32DataLine) {
  POINT anchor = {0, pBitmap->s32ClipTop - static_cast<S32>((u32DataLine - 1) * pBitmap->pixels_high / 8) - 2};
  // The box is the text width plus 8 for a margin, limited to 2 less than the bitmap so that the
  // outline of a long text still fits.
  U32 u32Width = G_STRING_u32GetWidth(s_pFont(), pcKeyMessage) + 8;
  const U32 u32MaxWidth = static_cast<U32>(pBitmap->pixels_wide - 2);
  if (u32Width > u32MaxWidth) u32Width = u32MaxWidth;
  U_DIALOG_vDrawMessageBlockOutlined(pBitmap, pcKeyMessage, s_pFont(), 0, JUSTIFICATION_CENTER, JUSTIFICATION_TOP,
                                     &anchor, u32Width, Color(kBackground), Color(kText), Color(kText));
}

static void s_vOutlinedBlock(BITMAP* pBitmap, const char* pcText, POINT anchor, U32 u32LineGap,
                             JUSTIFICATION eBox) {
  U_DIALOG_vDrawMessageBlockOutlined(pBitmap, pcText, s_pFont(), u32LineGap, JUSTIFICATION_CENTER, eBox, &anchor, 790,
                                     Color(kBackground), Color(kText), Color(kOutline));
}

// ---- The test layer --------------------------------------------------------------------------

static const char* s_pcResultWord(TEST_RESULT eResult) {
  // Only PENDING and PASS are tested; whatever other value the result holds reads as FAIL.
  if (eResult == PENDING) return "PENDING";
  return eResult == PASS ? "PASS" : "FAIL";
}

static void T_INLINETEST_vDisplayKeypad_TestResults(BITMAP* pBitmap, const INLINETEST_STATE& state) {
  // The only bound on the table index below. Past the last key nothing is drawn over the
  // background and nothing goes to the station.
  if (state.eCurrentKey > LAST_KEY) return;
  const char* pcPrompt = kKeyPrompts[state.eCurrentKey];
  U_INLINETEST_vDrawKeyMessage(pBitmap, pcPrompt, state.strLastKeyAction, state.strPrevKeyAction);
  // The station follows the prompts too: it gets the current one at every redraw.
  std::string prompt(pcPrompt);
  // Drops the closing full stop: the screen shows "Press VIEW Key." and the station gets "Press
  // VIEW Key". The send happens inside the draw callback, so it runs on the view task with
  // RES_INLINETEST held.
  prompt.pop_back();
  T_INLINETEST_vSendString(prompt.c_str());
}

static void T_INLINETEST_vDrawDisplayTestScreen(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec,
                                                const INLINETEST_STATE& state) {
  // The splash takes precedence over any colour, and the return applies even when no splash is
  // registered, so no colour fill follows.
  if (state.s32DisplaySplash != 0) {
    if (s_pfDrawSplash != nullptr) s_pfDrawSplash(pBitmap, psWindowSpec);
    return;
  }
  // -1 hands the choice to the cycle counter; other values are used as the colour itself. The mask
  // keeps any counter inside the four entries: 6 & 3 = 2 gives red, 7 & 3 = 3 black.
  const COLOR color = state.s32DisplayColor == -1 ? kCycleColors[state.s32DisplayNextColor & 3]
                                                  : static_cast<COLOR>(state.s32DisplayColor);
  const POINT origin = {0, 0};
  G_BOX_vDrawFilled(pBitmap, color, &origin, G_SCREEN_WIDTH, G_SCREEN_HEIGHT);
}

// "<caption>Missing" while pending, else "<caption><value>--<result>".
static void s_vMeasuredText(const INLINETEST_STATE& state, const char* pcCaption, const char* pcWord) {
  // A pending speed gives "Speed = Missing"; a passed one with value 12 gives "Speed = 12--PASS".
  // The value is stored unsigned but printed as int, so a negative measurement keeps its sign.
  if (state.eTestResult == PENDING) {
    std::snprintf(pu8Outstr, sizeof pu8Outstr, "%sMissing", pcCaption);
  } else {
    std::snprintf(pu8Outstr, sizeof pu8Outstr, "%s%d--%s", pcCaption, static_cast<int>(state.u32DisplayValue), pcWord);
  }
}

// The sonar test's beam on line 1 and its last judged ping on lines 5 to 7.
static void s_vDrawSonarTest(BITMAP* pBitmap, const INLINETEST_STATE& state) {
  // An out-of-range slot falls back to 0, which keeps both table lookups below within bounds.
  const U8 u8Slot = state.u8CurrentBeam < INLINETEST_BEAM_SLOTS ? state.u8CurrentBeam : 0;
  const BEAM_ORDER& beam = aBeamOrder[u8Slot];
  // Eight bytes hold any S16: the longest, "-32768", needs seven with its terminator.
  char acFrequency[8];
  std::snprintf(acFrequency, sizeof acFrequency, "%d", state.testParams.aBeamData[u8Slot].s16TransmitFrequency);
  std::snprintf(pu8Outstr, sizeof pu8Outstr, "%s %s %s %s", "Sonar Frequency   ", acFrequency, beam.freqString,
                beam.beamDisplayNumber);
  U_INLINETEST_vDrawSonarData(pBitmap, pu8Outstr, 1);
  const SONAR_DISPLAY_DATA& d = state.sonarDisplay;
  // Each row pairs a value with its own verdict, so one ping can show a passed depth beside a
  // failed signal. A zeroed record reads as value 0 and FAIL on all three lines.
  const struct {
    const char* pcCaption;
    U16 u16Value;
    BOOLEAN bPass;
    U32 u32Line;
  } lines[] = {{"Depth   ", d.u16Depth, d.bDepthPass, 5},
               {"Signal   ", d.u16Signal, d.bSignalPass, 6},
               {"Noise   ", d.u16Noise, d.bNoisePass, 7}};
  for (const auto& line : lines) {
    std::snprintf(pu8Outstr, sizeof pu8Outstr, "%s%d%s", line.pcCaption, line.u16Value,
                  line.bPass ? "   PASS" : "   FAIL");
    U_INLINETEST_vDrawSonarData(pBitmap, pu8Outstr, line.u32Line);
  }
}

// Tests listed here need no drawing code of their own: the default case shows the caption followed
// by the result word. nullptr sends the caller to the idle status text instead.
static const char* s_pcResultCaption(TEST_TYPE eTest) {
  switch (eTest) {
    case TESTING_NAND_MAP: return "NAND Map Test ";
    case TESTING_NAND_SIM: return "NAND Simulator Test ";
    case TESTING_EXTERNAL_NMEA: return "External NMEA Test ";
    case TEST_TRANSDUCER_ID: return "Transducer ID Test ";
    case TESTING_MFI: return "MFI Chip Test ";
    case TESTING_BLUETOOTH: return "Bluetooth Test ";
    default: return nullptr;
  }
}

void T_INLINETEST_vDrawTestLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  // Held to the end of the function because the state is used by reference, not copied: the
  // strings, the result and the sonar values must not change between two drawing calls.
  INLINETEST_LOCK lock;
  const INLINETEST_STATE& state = T_INLINETEST_sState();
  // Cleared first, since some cases draw nothing further, such as a keypad step past the last key.
  G_BMP_vSet(pBitmap, Color(kBackground));
  const char* pcWord = s_pcResultWord(state.eTestResult);
  const TEST_TYPE eTest = state.eCurrentTest;
  switch (eTest) {
    case TESTING_KEYPAD: T_INLINETEST_vDisplayKeypad_TestResults(pBitmap, state); break;
    case TESTING_DISPLAY: T_INLINETEST_vDrawDisplayTestScreen(pBitmap, psWindowSpec, state); break;
    case TESTING_BACK_LIGHT: U_INLINETEST_vDrawStatusMessage(pBitmap, "Testing Back Light "); break;
    case TESTING_BUZZER: U_INLINETEST_vDrawStatusMessage(pBitmap, "Testing Audio Press MENU if Good"); break;
    case TESTING_SONAR: s_vDrawSonarTest(pBitmap, state); break;
    case TESTING_SPEED:
      s_vMeasuredText(state, "Speed = ", pcWord);
      U_INLINETEST_vDrawStatusMessage(pBitmap, pu8Outstr);
      break;
    case TESTING_TRANSDUCER_WATER_TEMPERATURE:
    case TESTING_SPEED_WATER_TEMPERATURE: {
      const bool bTransducer = eTest == TESTING_TRANSDUCER_WATER_TEMPERATURE;
      s_vMeasuredText(state, bTransducer ? "Water Temp. from Transducer = " : "Water Temp. from Speed Port = ", pcWord);
      s_vOutlinedBlock(pBitmap, pu8Outstr, POINT{5, 240}, bTransducer ? 0 : 3, JUSTIFICATION_CENTER);
      break;
    }
    case TESTING_BATTERY_VOLTAGE:
      // Unlike the other measured values, a pending voltage shows the bare caption without
      // "Missing", so s_vMeasuredText does not fit here.
      if (state.eTestResult == PENDING) {
        std::snprintf(pu8Outstr, sizeof pu8Outstr, "%s", "Battery Voltage = ");
      } else {
        std::snprintf(pu8Outstr, sizeof pu8Outstr, "Battery Voltage = %d--%s", static_cast<int>(state.u32DisplayValue),
                      pcWord);
      }
      U_INLINETEST_vDrawStatusMessage(pBitmap, pu8Outstr);
      break;
    case TESTING_FINISHED_PASS: U_INLINETEST_vDrawStatusMessage(pBitmap, "Testing Passed"); break;
    case TESTING_FINISHED_FAIL: U_INLINETEST_vDrawStatusMessage(pBitmap, "Testing Failed"); break;
    default:
      if (const char* pcCaption = s_pcResultCaption(eTest)) {
        std::snprintf(pu8Outstr, sizeof pu8Outstr, "%s%s", pcCaption, pcWord);
        U_INLINETEST_vDrawStatusMessage(pBitmap, pu8Outstr);
      } else {
        U_INLINETEST_vDrawStatusMessage(pBitmap, state.strStartingTest);
      }
      break;
  }
  // The bypass hint is drawn last, over the finished screen, and only for these three
  // measurements. Once a station drives the test it is left out.
  const bool bMeasured = eTest == TESTING_SPEED || eTest == TESTING_TRANSDUCER_WATER_TEMPERATURE ||
                         eTest == TESTING_SPEED_WATER_TEMPERATURE;
  if (bMeasured && state.eTestControl != PC_DRIVEN_TEST) {
    s_vOutlinedBlock(pBitmap, "Press Menu to bypass this test", POINT{5, 0}, 0, JUSTIFICATION_BOTTOM);
  }
}

// ---- The parameter block ---------------------------------------------------------------------

// One request to the settings task, answered on SEMA_TEST_PARAMS. FALSE without TNVR.
static BOOLEAN s_bSonarDataRequest(CMD_ID cmd, SONAR_DATA_BLOCK* pBlock) {
  U32 u32Mbox = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_TNVR, &u32Mbox, &bValid, nullptr)) return FALSE;
  // Zeroed memory means bSuccess reads FALSE unless the settings task sets it. The message belongs
  // to this function throughout: it is freed here on both paths, so the receiver must not free it.
  auto* pMsg = static_cast<MSG_WRITE_SONAR_DATA*>(H_MEMORY_pvCalloc(1, sizeof(MSG_WRITE_SONAR_DATA)));
  pMsg->Header.Cmd = cmd;
  pMsg->pSonarData = pBlock;
  if (L_MBOX_SendWait(static_cast<MBOX>(u32Mbox), pMsg, NORMAL_PRIORITY, SEMA_TEST_PARAMS) != 0) {
    H_MEMORY_vFree(pMsg);
    return FALSE;
  }
  // Taken out before the message that holds it is freed.
  const BOOLEAN bSuccess = pMsg->bSuccess;
  H_MEMORY_vFree(pMsg);
  return bSuccess;
}

BOOLEAN U_INLINETEST_bWriteSonarData(SONAR_DATA_BLOCK* pSonar) {
  return s_bSonarDataRequest(CMD_ID_WRITE_SONAR_DATA, pSonar);
}

BOOLEAN U_INLINETEST_bReadSonarData(SONAR_DATA_BLOCK* pSonar) {
  // A failed read hands back an all-zero block, not leftovers of an earlier one; its version is
  // then 0.
  if (s_bSonarDataRequest(CMD_ID_READ_SONAR_DATA, pSonar)) return TRUE;
  std::memset(pSonar, 0, sizeof *pSonar);
  return FALSE;
}

// Little-endian readers of the stored block (its layouts are fixed byte offsets).
static const U8* s_pBytes(const SONAR_DATA_BLOCK* pBlock) { return reinterpret_cast<const U8*>(pBlock->data); }
// Built byte by byte, so neither the alignment of the offset nor the processor's byte order
// matters: 01 02 00 00 gives 0x0201 = 513. The top byte is widened before its shift because 0x80
// or more would otherwise run into the sign bit of an int.
static U32 s_u32At(const SONAR_DATA_BLOCK* pBlock, size_t offset) {
  const U8* p = s_pBytes(pBlock) + offset;
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<U32>(p[3]) << 24;
}
static U8 s_u8At(const SONAR_DATA_BLOCK* pBlock, size_t offset) { return s_pBytes(pBlock)[offset]; }
// The four bytes are reinterpreted as a float, not converted: 00 00 80 3F is 0x3F800000, which is
// 1.0. Copying the bits avoids reading a U32 through a float pointer.
static float s_fAt(const SONAR_DATA_BLOCK* pBlock, size_t offset) {
  const U32 u32 = s_u32At(pBlock, offset);
  float f = 0;
  std::memcpy(&f, &u32, sizeof f);
  return f;
}

// The fields of the older layouts that the conversion takes, at their offsets in the first
// (V1) and second (V2) layouts.
struct OLD_LAYOUT {
  size_t beams;       // beam count
  size_t arrays;      // U32[n] beam arrays: frequency, min depth, max depth, min peak, max peak, noise
  // Equal to slots * 4 in both layouts, 5 * 4 = 20 and 8 * 4 = 32, since the arrays lie back to
  // back.
  size_t arrayStep;   // bytes between two of those arrays
  size_t slots;       // beam entries carried over
  size_t limits;      // the eight float limits
  bool bHasGpsFields; // CNO, satellites, bandwidth, auxiliary temperatures (V2 only)
};
constexpr OLD_LAYOUT kV1 = {0, 8 + 4, 20, 5, 252, false};
constexpr OLD_LAYOUT kV2 = {0, 8 + 4, 32, 8, 396, true};

// Turns a stored block into the current layout without changing the block. A current one is copied
// as it is; an older one is recognised by how far its data reaches and then picked apart field by
// field through an OLD_LAYOUT.
void U_INLINETEST_vConvertTestParameters(const SONAR_DATA_BLOCK* pStored, V3_TEST_PARAMETERS* pParams) {
  const U32 u32Version = static_cast<U32>(pStored->data[0]) * 65536u + pStored->data[1];
  if (u32Version > kOldestCurrentVersion) {
    std::memcpy(pParams, pStored, sizeof *pParams);
    return;
  }
  size_t lastNonZero = 0;
  // Searches backwards for the last byte in use. The decrement inside the condition lets the
  // unsigned index reach 0 and stop. A last used byte at 472 selects the second layout, one at 283
  // the first; an all-zero block leaves 0 and also selects the first.
  for (size_t i = sizeof *pStored; i-- > 0;) {
    if (s_pBytes(pStored)[i] != 0) {
      lastNonZero = i;
      break;
    }
  }
  const OLD_LAYOUT& layout = lastNonZero > kFirstLayoutEnd ? kV2 : kV1;
  // Whatever the older layout lacks stays 0: for a first-layout block that includes the satellite
  // limits, the paddle wheel temperatures and the beam slots from 5 on.
  std::memset(pParams, 0, sizeof *pParams);
  pParams->u32Version_X10 = INLINETEST_PARAMETERS_VERSION_X10;
  // Eight consecutive floats. The LCD pair at f + 16 and f + 20 is not carried over, hence the
  // jump to f + 24 for the voltage. The casts drop the fraction, so 12.9 becomes 12.
  const size_t f = layout.limits;  // speed min, max; water min, max; LCD min, max; supply min, max
  pParams->s16MinSpeed = static_cast<S16>(s_fAt(pStored, f + 0));
  pParams->s16MaxSpeed = static_cast<S16>(s_fAt(pStored, f + 4));
  pParams->s16MinTransducerTemp = static_cast<S16>(s_fAt(pStored, f + 8));
  pParams->s16MaxTransducerTemp = static_cast<S16>(s_fAt(pStored, f + 12));
  pParams->s16MinVoltage = static_cast<S16>(s_fAt(pStored, f + 24));
  pParams->s16MaxVoltage = static_cast<S16>(s_fAt(pStored, f + 28));
  // These offsets hold for the second layout only, so the flag must guard each read of them.
  if (layout.bHasGpsFields) {
    pParams->s16MaxCNOvalue = s_u8At(pStored, 448);
    pParams->s16MinCNOvalue = s_u8At(pStored, 449);
    pParams->s16SatelliteNo = s_u8At(pStored, 450);
    pParams->s16MinPaddleWheelTemp = static_cast<S16>(s_fAt(pStored, 464));
    pParams->s16MaxPaddleWheelTemp = static_cast<S16>(s_fAt(pStored, 468));
  }
  // The older block has one bandwidth for the whole unit; it is repeated in every slot carried
  // over, and is 0 for a first-layout block.
  const S16 s16Bandwidth = layout.bHasGpsFields ? s_u8At(pStored, 472) : 0;
  // The count is only passed on. The loop below always converts all the layout's slots, however
  // many beams are counted.
  pParams->u8NumberSonarBeams = static_cast<U8>(s_u32At(pStored, layout.beams));
  for (size_t slot = 0; slot < layout.slots; ++slot) {
    // The old layouts keep one array per quantity, the new one a record per beam. Maximum depth
    // (array 2) of slot 3 is at 12 + 2 * 32 + 3 * 4 = 88 in the second layout and at 12 + 2 * 20 +
    // 12 = 64 in the first. Only the low 16 bits are kept.
    auto beamValue = [&](size_t array) {
      return static_cast<S16>(s_u32At(pStored, layout.arrays + array * layout.arrayStep + slot * 4));
    };
    V3_BEAM_DATA& beam = pParams->aBeamData[slot];
    beam.s16TransmitFrequency = beamValue(0);
    beam.s16Bandwidth = s16Bandwidth;
    beam.s16MinDepth = beamValue(1);
    beam.s16MaxDepth = beamValue(2);
    beam.s16MinSignalLevel = beamValue(3);
    beam.s16MaxSignalLevel = beamValue(4);
    beam.s16NoiseFloor = beamValue(5);
  }
}

// Reads the stored block, converts it for the caller and, if it was in an older layout, stores the
// converted form in its place.
void U_INLINETEST_vLoadTestParametersUserTest(V3_TEST_PARAMETERS* pv3TestParams) {
  U_INLINETEST_bReadSonarData(&SDBSonar);
  const U32 u32Version = static_cast<U32>(SDBSonar.data[0]) * 65536u + SDBSonar.data[1];
  U_INLINETEST_vConvertTestParameters(&SDBSonar, pv3TestParams);
  // A block already in the current layout needs no rewrite, and STTP keeps its value.
  if (u32Version > kOldestCurrentVersion) return;
  // Only the leading part of the block is replaced; bytes beyond the parameters keep their old
  // contents, and the current-layout copy does not read them.
  std::memcpy(&SDBSonar, pv3TestParams, sizeof *pv3TestParams);
  U_INLINETEST_bWriteSonarData(&SDBSonar);
  H_DATABASE_bUpdateEverythingU32(FCID_STTP, INLINETEST_LOADED_TESTS_PASSED, P_TESTMODE, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
}

void U_INLINETEST_vRegisterSplash(DRAW_FUNCTION* pfDrawSplash) { s_pfDrawSplash = pfDrawSplash; }
