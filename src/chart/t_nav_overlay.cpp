// The navigation overlay of the chart panes and the highway pane (view task, inside the
// panes' draw callbacks): the drawing order of everything the store and the navigation task
// know, the proximity flags of the nearest waypoints, the cursor waypoint's label, the
// north-up indicator, the popup chart's list of items, and the perspective overlay with its
// compass posts.
//
// Locks: RES_NAV_DATA (recursive) for the whole overlay up to the boat, RES_AIS_DATA inside
// it for the AIS targets; a saved track holds RES_STATIC_TRACK between load and release.
// Waypoint names are shortened on local copies: the store's records are never written.
#include "chart/t_nav_overlay.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "chart/t_nav_draw.h"
#include "chart/t_nav_draw_util.h"
#include "chart/t_nav_internal.h"
#include "chart/t_nav_scalebar.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "graphics/g_image32.h"
#include "graphics/g_string.h"
#include "lang_messages.h"
#include "nav/nav_icons.h"
#include "nav/nv_math.h"
#include "nav/t_nav_group_data.h"
#include "nav/t_nav_name.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_route.h"
#include "nav/t_nav_twr_track.h"
#include "nav/t_nav_visible.h"
#include "nav/t_nmea_ais.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"
#include "util/u_convert.h"
#include "util/u_wstring.h"

using namespace tnav_draw;

namespace {

constexpr U32 kMaxProximityFlags = 10;
constexpr U32 kCursorBoxColor = 238;  // colour-table entries
constexpr U32 kTextColor = 35;
constexpr U32 kPinNameColorPalette1 = 32;
constexpr U32 kAisLabelColor = 101;
constexpr U32 kLegsAheadColor = 238;
constexpr S32 kKitRingColor = 23;  // kit palette entries
constexpr S32 kKitZoneColor = 20;
constexpr S32 kKitLegsPassed = 7;
constexpr S32 kKitActiveLeg = 24;
constexpr S32 kKitActiveLegPalette1 = 0;
constexpr U16 kNoId = 0xFFFF;
constexpr S32 kRunHalfWidth = 2;  // the widest track line (the brush of 2) reaches this far from its path

class NavLock {
 public:
  explicit NavLock(U32 u32Resource) : m_u32Resource(u32Resource) { L_MUTEX_LockWait(u32Resource); }
  ~NavLock() { L_MUTEX_Unlock(m_u32Resource); }
  NavLock(const NavLock&) = delete;
  NavLock& operator=(const NavLock&) = delete;

 private:
  U32 m_u32Resource;
};

bool s_bFetchTrue(FOURCHARID id) {
  BOOLEAN b = FALSE, bValid = FALSE;
  return H_DATABASE_bFetchBoolean(id, &b, &bValid, nullptr) && b;
}

bool s_bStatusDrawn(const WAYPOINT* p) {
  const U8 s = p->u8Status & 0x3F;
  return s == WPT_STATUS_WAYPOINT || s == WPT_STATUS_TEMPORARY || s == WPT_STATUS_MOB;
}

// The waypoint's name as the overlays show it: bytes 10 and 11 cut, on a local copy.
void s_vCutName(const WAYPOINT* p, char acName[12]) {
  std::memcpy(acName, p->sName, 12);
  acName[10] = 0;
  acName[11] = 0;
}

// A 7-bit text in the form the current language draws.
void s_vUiText(const char* pcAscii, char* pcOut, size_t nOut) {
  std::memset(pcOut, 0, nOut);
  if (U_WSTRING_bIsUnicodeLanguage()) {
    U_WSTRING_vAscii2Unicode(pcOut, pcAscii, static_cast<U32>(nOut - 2), TRUE);
  } else {
    std::snprintf(pcOut, nOut, "%s", pcAscii);
  }
}

// Metres between two Mercator points, along the rhumb line; NaN when either is out of range.
float s_fDistanceMetres(const POINT& a, const POINT& b) {
  POSITION pa{}, pb{};
  double dBearing = 0.0, dNm = 0.0;
  if (nv_MeterToDegr(&a, &pa) != NV_OK || nv_MeterToDegr(&b, &pb) != NV_OK) return NAN;
  nv_RouteAngle(&a, &b, &dBearing);
  if (nv_CalcDistance(&pa, &pb, dBearing, &dNm) != NV_OK) return NAN;
  return static_cast<float>(dConvertToInternal(dNm, D_DISTANCE, U_NAUT_MILES));
}

// ---- Chart overlay steps.

void s_vProximityFlags(NAV_VIEW_INFO* pNVI, bool bCursor) {
  const U16* pIds = nullptr;
  const U32 nCount = T_NAV_u32GetProximityList(&pIds);
  if (nCount == 0) return;
  std::vector<NAV_PROXIMITY_RECORD> nodes;
  nodes.reserve(nCount);
  for (U32 i = 0; i < nCount; ++i) {
    const WAYPOINT* p = T_NAV_pGetWaypoint(pIds[i]);
    if (p == nullptr) continue;
    const POINT px = ptPixel(pNVI, ptRelative(pNVI, p->pt));
    nodes.push_back(NAV_PROXIMITY_RECORD{s_fDistanceMetres(pNVI->ptBoatMM, p->pt),
                                         s_fDistanceMetres(pNVI->ptCenterMM, p->pt), px.x, px.y});
  }
  std::qsort(nodes.data(), nodes.size(), sizeof(NAV_PROXIMITY_RECORD),
             bCursor ? &T_NAV_iProximitySortCenter : &T_NAV_iProximitySortBoat);
  if (nodes.size() > kMaxProximityFlags) nodes.resize(kMaxProximityFlags);
  T_NAV_vCutProximityList(static_cast<U32>(nodes.size()));
  // The nearest flag is drawn last, on top.
  for (size_t i = nodes.size(); i-- > 0;) {
    POINT at{nodes[i].x, nodes[i].y};
    T_NAV_vDrawProximityFlag(pNVI, &at, bCursor ? nodes[i].fCenterDistance : nodes[i].fBoatDistance);
  }
}

void s_vCursorWaypointLabel(NAV_VIEW_INFO* pNVI) {
  U32 u32Cursor = kNoId;
  if (!H_DATABASE_bFetchU32(FCID_ICWP, &u32Cursor, nullptr, nullptr) || u32Cursor >= NAV_MAX_SLOTS) return;
  const WAYPOINT* p = T_NAV_pGetWaypoint(static_cast<U16>(u32Cursor));
  if (p == nullptr || !s_bStatusDrawn(p)) return;
  const POINT rel = ptRelative(pNVI, p->pt);
  if (!bInside(rel, nClipLimit(pNVI))) return;
  const POINT P = ptPixel(pNVI, rel);
  const ICON* pIcon = g_NAV_Icons_Large[p->u8Icon < NAV_ICON_COUNT ? p->u8Icon : 0];
  const S32 w = pIcon->nWidth, h = pIcon->nHeight;
  const POINT corner{P.x + 1 - w / 2, P.y - h / 2};
  G_ICON_vPut(pNVI->pBitmap, pIcon, &corner);
  POINT centre{corner.x + w / 2, corner.y + h / 2};
  T_NAV_vDrawCastingRings(pNVI, &centre);
  char acName[12];
  s_vCutName(p, acName);
  const FONT_DEF* pFont = pFont17();
  const POINT box{P.x + w / 2 - 2, P.y - 12};
  G_BOX_vDrawFilled(pNVI->pBitmap, colTable(kCursorBoxColor), &box, T_NAV_EDIT_u32GetWidthWaypointName(pFont, acName) + 9,
                    23);
  POINT at{P.x + w / 2 + 2, P.y - 11};
  T_NAV_EDIT_vRenderWyptRteTrkName(pNVI->pBitmap, colTable(kTextColor), &at, pFont, acName);
}

// Views whose north-up box sits 86 pixels higher (above the instrument row).
bool s_bRaisedNupBox(LAYER_ID eView) {
  auto bInstrument = [](LAYER_ID v) {
    return v == CHART_INSTRUMENT_VIEW_PRIORITY || v == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY;
  };
  return bInstrument(eView) || (eView == UNKNOWN_VIEW && bInstrument(U_VIEW_eCurrentView()));
}

bool s_bNupAtWindowEdge(LAYER_ID eView) {
  return eView == CHART_PLUS_2D_PLUS_PLUMBVIEW_VIEW_PRIORITY || eView == CHART_ON_LEFT_PLUS_FV_PV_ON_RIGHT_VIEW_PRIORITY;
}

LAYER_ID s_eViewSetting() {
  S32 n = UNKNOWN_VIEW;
  if (!H_DATABASE_bFetchS32(FCID_CVEW, &n, nullptr, nullptr)) return UNKNOWN_VIEW;
  return static_cast<LAYER_ID>(n);
}

// The orientation text under the north-up box: its anchor and UI text; FALSE when SCUV shows none.
bool s_bOrientationText(const NAV_VIEW_INFO* pNVI, POINT* pAt, char acText[16]) {
  const char* pc = nullptr;
  switch (H_DATABASE_u32FetchOr(FCID_SCUV, 0)) {
    case 0: pc = "N-up"; break;
    case 1: {
      float f = 0.0f;
      BOOLEAN bValid = FALSE;
      pc = H_DATABASE_bFetchFloat(FCID_IHDC, &f, &bValid, nullptr) && bValid ? "H-up" : "COG";
      break;
    }
    case 2: pc = "C-up"; break;
    default: return false;
  }
  const LAYER_ID eView = s_eViewSetting();
  const BITMAP* pBm = pNVI->pBitmap;
  const S32 H = NupBox.nHeight / 2;
  if (s_bNupAtWindowEdge(eView)) {
    *pAt = POINT{pNVI->nWindowWidth - NupBox.nWidth - NupArrow.nWidth / 2 - 4, pBm->s32ClipBottom + 19 + H};
  } else {
    const S32 X = pNVI->nWindowWidth + pBm->s32ClipLeft - 10 - NupBox.nWidth - NupArrow.nWidth / 2;
    *pAt = POINT{X + 6, pBm->s32ClipBottom + 19 + H + (s_bRaisedNupBox(eView) ? 86 : 0)};
  }
  s_vUiText(pc, acText, 16);
  return true;
}

void s_vSavedTracks(NAV_VIEW_INFO* pNVI, S32 nClip, bool bPerspective) {
  NavLock lock(RES_NAV_DATA);
  S32 nIndex = -1;
  const TRACK_HEADER* pHeader = nullptr;
  while (T_NAV_bScanVisibleTracks(&pNVI->ptCenterMM, nClip, &nIndex, &pHeader)) {
    const U16 u16Index = static_cast<U16>(nIndex);
    const U32 u32Style = T_NAV_nGetTrackStyle(u16Index), u32Color = T_NAV_nGetTrackColor(u16Index);
    if (!bPerspective) {
      T_NAV_vRenderSavedTrack(u16Index, pNVI, u32Style, u32Color);
      continue;
    }
    T_NAV_vRenderSavedPerspectiveTrack(u16Index, pNVI, u32Style, u32Color);
  }
}

// The chart pane of a bird's-eye view shows the perspective's outline when SPVO asks for it.
bool s_bBirdsEyeOutline() {
  const LAYER_ID eView = U_VIEW_eCurrentView();
  return (eView == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY || eView == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY) &&
         s_bFetchTrue(FCID_SPVO);
}

bool s_bRouteDrawn(const ROUTE* p) { return p != nullptr && p->nCount != 0 && !p->bHide; }

// ---- The kept overlay layer of the chart pane.
//
// Over a full store the layer under the boat (targets, zones, routes, tracks, waypoints,
// flags) costs hundreds of page copies to draw, while from one change of anything it shows
// to the next every frame draws the same pixels. So the pane keeps every input the layer was
// last drawn from, the background under it among them (the number of its draw, or its
// pixels), and the pixels it left; a frame whose inputs all equal the kept ones copies those
// pixels back. Inputs are compared as bytes, so an input that is not listed here would show
// late: whatever the layer's figures read belongs in s_vLayerInputs.

// The inputs of one draw, compared with the kept ones as they are added and written over
// them from the first difference on.
class LayerInputs {
 public:
  void Begin() {
    m_nAt = 0;
    m_bChanged = false;
  }
  void Add(const void* p, size_t n) {
    if (n == 0) return;
    if (!m_bChanged && m_nAt + n <= m_aBytes.size() && std::memcmp(&m_aBytes[m_nAt], p, n) == 0) {
      m_nAt += n;
      return;
    }
    m_bChanged = true;
    if (m_aBytes.size() < m_nAt + n) m_aBytes.resize(m_nAt + n);
    std::memcpy(&m_aBytes[m_nAt], p, n);
    m_nAt += n;
  }
  template <typename T>
  void Add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Add(&value, sizeof value);
  }
  // TRUE when this draw's inputs are the kept ones.
  bool bEnd() {
    if (m_nAt != m_aBytes.size()) {
      m_bChanged = true;
      m_aBytes.resize(m_nAt);
    }
    return !m_bChanged;
  }
  void Forget() { m_aBytes.clear(); }

 private:
  std::vector<U8> m_aBytes;
  size_t m_nAt = 0;
  bool m_bChanged = false;
};

// The pane's pixels in the frame buffer: nRows rows of nCols pixels, pitch apart.
struct PaneBand {
  COLOR* pFirst = nullptr;
  size_t nPitch = 0;
  size_t nRows = 0;
  size_t nCols = 0;
};

bool s_bPaneBand(const BITMAP* pBm, PaneBand* pBand) {
  const S32 H = pBm->pixels_high_full_screen;
  const S32 pitch = static_cast<S32>(pBm->__u32PixelWidthOfBuffer);
  if (pBm->pBuffer == nullptr || pBm->s32ClipLeft < 0 || pBm->s32ClipRight < pBm->s32ClipLeft ||
      pBm->s32ClipRight >= pitch || pBm->s32ClipBottom < 0 || pBm->s32ClipTop < pBm->s32ClipBottom ||
      pBm->s32ClipTop >= H) {
    return false;
  }
  const S32 rowTop = H - 1 - pBm->s32ClipTop;
  pBand->pFirst = reinterpret_cast<COLOR*>(pBm->pBuffer) + static_cast<size_t>(rowTop) * pitch + pBm->s32ClipLeft;
  pBand->nPitch = static_cast<size_t>(pitch);
  pBand->nRows = static_cast<size_t>(pBm->s32ClipTop - pBm->s32ClipBottom + 1);
  pBand->nCols = static_cast<size_t>(pBm->s32ClipRight - pBm->s32ClipLeft + 1);
  return true;
}

// Settings and readings the layer's figures read from the data store.
constexpr FOURCHARID s_aLayerItems[] = {
    FCID_CCNC, FCID_CCRT, FCID_CNDA, FCID_CVEW, FCID_IBCR, FCID_IBCX, FCID_IBCY, FCID_IBEO, FCID_IBPM, FCID_ICAC,
    FCID_ICHD, FCID_ICLN, FCID_ICLT, FCID_ICWP, FCID_IDLN, FCID_IDLT, FCID_IGWP, FCID_INIP,
    FCID_ITWP, FCID_SAIS, FCID_SCTV, FCID_SLBL, FCID_SNAA, FCID_SNAO, FCID_SNCC, FCID_SNCP, FCID_SNCR,
    FCID_SNGA, FCID_SNWD, FCID_SNWP, FCID_SPAL, FCID_SPVO, FCID_STCL, FCID_SUDS};

// Every input of the chart overlay's layer. The caller holds RES_NAV_DATA.
// *pBoatPixel (pointing to a POINT) receives the boat's pixel when that is the boat's only
// input, and becomes null when the exact boat is among the inputs.
void s_vLayerInputs(LayerInputs& in, const NAV_VIEW_INFO* pNVI, const PaneBand& band, BOOLEAN bCursorWaypoint,
                    BOOLEAN bLeftPane, bool bCursor, bool bHighway, POINT** pBoatPixel) {
  in.Begin();
  in.Add(bHighway);
  in.Add(bCursorWaypoint);
  in.Add(bLeftPane);
  in.Add(bCursor);
  // The pane: where it lies in the frame and what it shows. The kit's pen, colour and
  // pattern are not inputs: every figure sets its own (and the boat, drawn after the layer,
  // leaves them otherwise than the layer does).
  const BITMAP& bm = *pNVI->pBitmap;
  const GR_CONTEXT& gc = pNVI->GrContext;
  const S32 aGeometry[] = {bm.s32ClipLeft,       bm.s32ClipTop,
                           bm.s32ClipRight,      bm.s32ClipBottom,
                           bm.pixels_wide_full_screen, bm.pixels_high_full_screen,
                           pNVI->ptCenterMM.x,   pNVI->ptCenterMM.y,
                           pNVI->CenterOffset.x, pNVI->CenterOffset.y,
                           pNVI->nChartRotation, pNVI->nWindowWidth,
                           pNVI->nWindowHeight,  pNVI->nChartScale,
                           pNVI->nPixelsPerMMM,  pNVI->nEyeOffsetMM,
                           pNVI->nHorizonMM,     pNVI->bCursorActive,
                           pNVI->bOldEyes,       gc.nWidth,
                           gc.nHeight,           gc.nClipLeft,
                           gc.nClipBottom,       gc.nClipRight,
                           gc.nClipTop};
  in.Add(aGeometry);
  in.Add(pNVI->fHeading);
  const double aRotation[] = {pNVI->RotContext.AngleDeg, pNVI->RotContext.AngleRad};
  in.Add(aRotation);
  const S32 aRotationInt[] = {pNVI->RotContext.IntSinAngle, pNVI->RotContext.IntCosAngle};
  in.Add(aRotationInt);
  const S32 aModes[] = {static_cast<S32>(nCurrentLanguage()), U_WSTRING_bIsUnicodeLanguage(),
                        static_cast<S32>(U_VIEW_eCurrentView()), static_cast<S32>(U_VIEW_eCurrentSplit())};
  in.Add(aModes);
  in.Add(gCOLOR_pcolColorTable, 256 * sizeof(COLOR));
  auto addItem = [&in](FOURCHARID id) {
    DB_DATA_TYPE value{};
    BOOLEAN bValid = FALSE;
    const BOOLEAN bFound = H_DATABASE_bFetch(id, &value, &bValid, nullptr);
    in.Add(bFound);
    in.Add(bValid);
    in.Add(value.uHostWord);
  };
  for (FOURCHARID id : s_aLayerItems) addItem(id);
  // Readings that jitter with every fix at rest, as far as the figures use them: the speed only
  // against the proximity flags' limit, the track only for the leg being navigated.
  in.Add(H_DATABASE_fFetchOr(FCID_ISPD, 0.0f) <= 15.0f);
  const bool bNavigating = H_DATABASE_u32FetchOr(FCID_INIP, 0) != 0;
  if (bNavigating) addItem(FCID_ITRK);

  // The store: waypoint slots, the used range, routes, saved tracks' headers and the declutter
  // table by the store's change count (they change only through its functions), the
  // waypoints' visibility by group by its own; the saved tracks' settings and points, and the
  // route and track of the navigation task.
  const U32 aStore[] = {T_NAV_TWR_u32Changes(), T_NAV_GROUP_u32VisibilityChanges()};
  in.Add(aStore);
  for (U16 k = 0; k < NAV_MAX_TRACKS; ++k) {
    const U32 aTrack[] = {T_NAV_bGetTrackVisibility(k) ? 1u : 0u, T_NAV_nGetTrackStyle(k), T_NAV_nGetTrackColor(k),
                          T_NAV_NVRAM_u32TrackGeneration(k)};
    in.Add(aTrack);
  }
  in.Add(tnav::sRoute().route);
  in.Add(tnav::sRoute().pCurrentRoute);
  in.Add(tnav::sTask().u16MOBWaypoint);
  in.Add(tnav::sRoute().aptRoutePoint);
  const S32 aRouteState[] = {tnav::sRoute().nRoutePointUsed, tnav::sRoute().nRoutePointTarget,
                             tnav::sRouteFlags().bStartedRouteInMiddle, tnav::sRoute().bRecalculate};
  in.Add(aRouteState);
  in.Add(tnav::sRoute().ptRecalculateOrigin);
  // The current track: in the flat pane as its figure (a point added on the pixel of the one
  // before, as a boat under way at a wide scale adds most, leaves the layer as it was); in
  // the highway as its scan reads it: the header and the ring's used entries, with the one
  // after them (a gap marker pair is looked at there); the rest of the 128 KB ring is not read.
  const TRACK& track = tnav::sTrack().track;
  if (!bHighway) {
    const std::vector<S32>& figure = T_NAV_vecCurrentTrackFigure(&track, pNVI, H_DATABASE_u32FetchOr(FCID_SNCP, 0));
    in.Add(figure.size());
    in.Add(figure.data(), figure.size() * sizeof(S32));
  } else {
    in.Add(track.sHeader);
    const size_t nEntries = std::min<size_t>(track.sHeader.u16Count, TRACK_RING_SIZE);
    const size_t nFirst = track.sHeader.u16FirstDelta % TRACK_RING_SIZE;
    const size_t nHead = std::min(nEntries, TRACK_RING_SIZE - nFirst);
    in.Add(&track.aDelta[nFirst], nHead * sizeof(TRACK_DELTA_DEPTH_TRIPLE));
    in.Add(&track.aDelta[0], (nEntries - nHead) * sizeof(TRACK_DELTA_DEPTH_TRIPLE));
  }

  // The AIS targets with the state their icon shows (stale after some minutes unheard).
  bool bAlarm = false;
  {
    NavLock ais(RES_AIS_DATA);
    static const ICON s_aStates[3] = {};
    const AIS_TARGET_ICONS states{&s_aStates[0], &s_aStates[1], &s_aStates[2]};
    ais_DeviceInfo* p = nullptr;
    for (S32 i = 0; T_NMEA_bScanAisPoints(i, &p); ++i) {
      in.Add(*p);
      in.Add(static_cast<U8>(T_NAV_pAisTargetIcon(states, p) - s_aStates));
      bAlarm = bAlarm || p->bAisAlarmActive;
    }
  }

  // The boat. Its position jitters with every fix at rest, far less than a pixel at most
  // scales: the current track's run to the boat only needs its pixel, while the figures that
  // start from its exact position (proximity distances, the direct line, the bird's-eye
  // outline, own vectors to a target in alarm, the perspective) need it exactly, and so
  // does a boat away from the pane.
  const POINT boat = ptRelative(pNVI, pNVI->ptBoatMM);
  const S32 L = nClipLimit(pNVI);
  const bool bExact = bHighway || bAlarm || !bInside(boat, L / 2) || s_bFetchTrue(FCID_SNWP) ||
                      s_bFetchTrue(FCID_CCNC) || s_bBirdsEyeOutline();
  in.Add(bExact);
  if (bExact) {
    in.Add(pNVI->ptBoatMM);
    // The highway's figures read neither the boat's heading nor its speed (its arrow, drawn
    // over the layer, does); at rest both jitter with every fix.
    if (!bHighway) {
      in.Add(pNVI->fBoatHeading);
      addItem(FCID_ISOG);
    }
    *pBoatPixel = nullptr;
  } else {
    **pBoatPixel = ptPixel(pNVI, boat);  // compared by the caller (s_bBoatPixelKeeps)
  }

  // The background under the layer: the number of its draw when the chart gives one (a pane
  // restored from the saved background keeps it), else its pixels.
  in.Add(pNVI->u32BackgroundDraw);
  if (pNVI->u32BackgroundDraw == 0) {
    for (size_t r = 0; r < band.nRows; ++r) in.Add(band.pFirst + r * band.nPitch, band.nCols * sizeof(COLOR));
  }
}

struct KeptLayer {
  LayerInputs inputs;
  std::vector<COLOR> aPixels;  // the pane after the layer, row after row
  bool bValid = false;
  // The boat's pixel the layer was drawn for, and the current track's line to it.
  POINT boatPixel{0, 0};
  bool bRun = false;
  POINT runStart{0, 0};
};

S64 s_nSquaredDistance(const POINT& a, const POINT& b) {
  const S64 dx = static_cast<S64>(a.x) - b.x, dy = static_cast<S64>(a.y) - b.y;
  return dx * dx + dy * dy;
}

// Whether the kept layer stands for a boat now on pixel P. The boat's pixel is an input of the
// layer only through the current track's line to it: a layer without that line stands for
// its own pixel only; with it, also for a boat a few pixels off when the resting symbol drawn
// over the layer covers that line and the line a fresh draw would give (both start at the
// same track point), as it does while the boat lies still under GPS jitter.
bool s_bBoatPixelKeeps(const KeptLayer& kept, const POINT& P, const NAV_VIEW_INFO* pNVI) {
  if (P.x == kept.boatPixel.x && P.y == kept.boatPixel.y) return true;
  if (!kept.bRun) return false;
  const S64 r = T_NAV_nBoatCoverRadius(pNVI) - kRunHalfWidth;
  if (r <= 0) return false;
  return s_nSquaredDistance(kept.runStart, P) <= r * r && s_nSquaredDistance(kept.boatPixel, P) <= r * r;
}
// One kept layer for the flat chart pane and one for the highway pane (a split view draws both
// each frame). View task only.
enum : size_t { KEPT_CHART = 0, KEPT_HIGHWAY = 1, KEPT_COUNT = 2 };
KeptLayer s_aKept[KEPT_COUNT];
bool s_bKeepLayer = true;
std::atomic<U32> s_u32LayerDraws{0};
std::atomic<U32> s_u32HighwayLayerDraws{0};

void s_vCopyPane(KeptLayer& kept, const PaneBand& band, bool bKeep) {
  if (bKeep) kept.aPixels.resize(band.nRows * band.nCols);
  for (size_t r = 0; r < band.nRows; ++r) {
    COLOR* pRow = band.pFirst + r * band.nPitch;
    COLOR* pKept = kept.aPixels.data() + r * band.nCols;
    if (bKeep) {
      std::memcpy(pKept, pRow, band.nCols * sizeof(COLOR));
    } else {
      std::memcpy(pRow, pKept, band.nCols * sizeof(COLOR));
    }
  }
}

// Draws a pane's layer with drawLayer, or copies the kept one back when every input equals
// the kept. The caller holds RES_NAV_DATA. Returns TRUE when the layer was drawn.
// Puts the pane's saved background into the frame when the chart left it to the overlay.
void s_vPendingBackground(NAV_VIEW_INFO* pNVI) {
  if (pNVI->pfnPendingBackground == nullptr) return;
  pNVI->pfnPendingBackground(pNVI->pBitmap);
  pNVI->pfnPendingBackground = nullptr;
}

template <typename DrawLayer>
bool s_bDrawKept(KeptLayer& kept, NAV_VIEW_INFO* pNVI, BOOLEAN bCursorWaypoint, BOOLEAN bLeftPane, bool bCursor,
                 bool bHighway, DrawLayer drawLayer) {
  PaneBand band;
  // The background's pixels are compared only when its draw has no number: then they are in.
  if (pNVI->u32BackgroundDraw == 0) s_vPendingBackground(pNVI);
  if (!s_bKeepLayer || !s_bPaneBand(pNVI->pBitmap, &band)) {
    s_vPendingBackground(pNVI);
    drawLayer();
    return true;
  }
  POINT boatPixel{0, 0};
  POINT* pBoatPixel = &boatPixel;
  s_vLayerInputs(kept.inputs, pNVI, band, bCursorWaypoint, bLeftPane, bCursor, bHighway, &pBoatPixel);
  const bool bSameInputs = kept.inputs.bEnd();
  if (bSameInputs && kept.bValid && (pBoatPixel == nullptr || s_bBoatPixelKeeps(kept, boatPixel, pNVI))) {
    s_vCopyPane(kept, band, false);  // the kept pixels hold the background as well
    pNVI->pfnPendingBackground = nullptr;
    return false;
  }
  s_vPendingBackground(pNVI);
  drawLayer();
  s_vCopyPane(kept, band, true);
  kept.bValid = true;
  kept.boatPixel = boatPixel;
  kept.bRun = !bHighway && T_NAV_bCurrentTrackRunStart(&kept.runStart);
  return true;
}

}  // namespace

void T_NAV_vRenderSavedTracks(NAV_VIEW_INFO* pNVI) {
  if (pNVI == nullptr) return;
  s_vSavedTracks(pNVI, nClipLimit(pNVI), false);
}

namespace {

// The north-up box's corner and the arrow's anchor in it.
void s_vNupPlace(const NAV_VIEW_INFO* pNVI, POINT* pBox, POINT* pArrow) {
  const LAYER_ID eView = s_eViewSetting();
  const BITMAP* pBm = pNVI->pBitmap;
  const S32 B = pBm->s32ClipBottom + 25;
  const S32 X = pNVI->nWindowWidth + pBm->s32ClipLeft - 10 - NupBox.nWidth - NupArrow.nWidth / 2;
  if (s_bNupAtWindowEdge(eView)) {
    *pBox = POINT{pNVI->nWindowWidth - 10 - NupBox.nWidth - NupArrow.nWidth / 2, B};
  } else {
    *pBox = POINT{X, B + (s_bRaisedNupBox(eView) ? 86 : 0)};
  }
  *pArrow = POINT{pBox->x + NupBox.nWidth - 4, pBox->y + NupBox.nHeight + 1 - NupArrow.nHeight / 2 +
                                                   std::abs(NupBox.nHeight - NupArrow.nHeight) / 2};
}

void s_vNupArrow(NAV_VIEW_INFO* pNVI, const POINT& box, const POINT& arrow) {
  G_ICON_vPut(pNVI->pBitmap, &NupBox, &box);
  const POINT centre{NupArrow.nWidth / 2, NupArrow.nHeight / 2};
  G_ICON_vPutRotatedAngle(pNVI->pBitmap, &NupArrow, &arrow, &centre, pNVI->RotContext.AngleRad);
}

}  // namespace

void T_NAV_vRenderNupArrow(NAV_VIEW_INFO* pNVI) {
  if (pNVI == nullptr || pNVI->pBitmap == nullptr) return;
  POINT box, arrow;
  s_vNupPlace(pNVI, &box, &arrow);
  s_vNupArrow(pNVI, box, arrow);
}

namespace {

// The chart overlay up to the boat. The caller holds RES_NAV_DATA.
void s_vChartLayer(NAV_VIEW_INFO* pNVI, BOOLEAN bRenderCursorWaypoint, BOOLEAN bLeftPane, bool bCursor) {
  {
    T_NAV_vClearProximityList();
    const bool bAis = s_bFetchTrue(FCID_SAIS);
    {
      NavLock ais(RES_AIS_DATA);
      if (bAis) T_NAV_vRenderAisTargets(pNVI);
    }

    U32 u32Target = kNoId;
    if (H_DATABASE_bFetchU32(FCID_ITWP, &u32Target, nullptr, nullptr) && u32Target != kNoId) {
      const WAYPOINT* p = T_NAV_pGetWaypoint(static_cast<U16>(u32Target));
      if (p != nullptr && (p->u8Status & 0x3F) != 0) T_NAV_vRenderRangeRings(pNVI, &p->pt);
    }
    T_NAV_vRenderWaypointGrid(pNVI);
    if (s_bBirdsEyeOutline()) T_NAV_vRenderBirdsEyeOutline(pNVI);
    float fDrift = 0.0f;
    S32 nDriftLat = 0, nDriftLon = 0;
    if (H_DATABASE_bFetchFloat(FCID_CNDA, &fDrift, nullptr, nullptr) && fDrift > 0.0f &&
        H_DATABASE_bFetchS32(FCID_IDLT, &nDriftLat, nullptr, nullptr) &&
        H_DATABASE_bFetchS32(FCID_IDLN, &nDriftLon, nullptr, nullptr)) {
      const POINT centre{nDriftLon, nDriftLat};
      T_NAV_vRenderDriftCircle(pNVI, fDrift, &centre);
    }
    const U32 u32Inip = H_DATABASE_u32FetchOr(FCID_INIP, 0);
    float fOffCourse = 0.0f, fArrival = 0.0f;
    if (H_DATABASE_bFetchFloat(FCID_SNAO, &fOffCourse, nullptr, nullptr) &&
        H_DATABASE_bFetchFloat(FCID_SNAA, &fArrival, nullptr, nullptr) && tnav::sTask().u16MOBWaypoint == NAV_ID_NONE &&
        u32Inip != 0) {
      T_NAV_vRenderArrivalAndOffCourse(pNVI, fArrival, fOffCourse, u32Inip);
    }
    T_NAV_vRenderRoute(pNVI);
    s_vSavedTracks(pNVI, nClipLimit(pNVI), false);
    T_NAV_vRenderTrack(T_NAV_pGetCurrentTrackPtr(), pNVI, TRUE, H_DATABASE_u32FetchOr(FCID_SNCP, 0),
                       H_DATABASE_u32FetchOr(FCID_SNCC, 0));
    const S32* pDeclutter = T_NAV_TWR_pGetDeclutterWaypointTable(bLeftPane);

    S32 s32Travelled = -1;
    H_DATABASE_bFetchS32(FCID_CCRT, &s32Travelled, nullptr, nullptr);
    for (U16 i = 0; i < NAV_MAX_ROUTES; ++i) {
      const ROUTE* pRoute = T_NAV_pGetRoute(i);
      if (s_bRouteDrawn(pRoute) && static_cast<S32>(i) != s32Travelled) T_NAV_vRenderSavedRoute(pRoute, pNVI, FALSE);
    }
    U32 u32CursorWp = kNoId;
    if (H_DATABASE_bFetchU32(FCID_ICWP, &u32CursorWp, nullptr, nullptr) && u32CursorWp < NAV_MAX_SLOTS) {
      const S32 nRoute = T_NAV_TWR_s32GetIndexOfLastRouteStartingAt(static_cast<U16>(u32CursorWp));
      const ROUTE* pRoute = nRoute >= 0 ? T_NAV_pGetRoute(static_cast<U16>(nRoute)) : nullptr;
      if (s_bRouteDrawn(pRoute)) T_NAV_vRenderSavedRoute(pRoute, pNVI, TRUE);
    }
    T_NAV_vRenderRoute(pNVI);

    S32 nIndex = -1;
    const WAYPOINT* pWaypoint = nullptr;
    while (T_NAV_bScanWaypoints(&nIndex, &pWaypoint)) {
      if (pWaypoint == nullptr || pWaypoint->bHide) continue;
      if ((pWaypoint->u8Status & 0x3F) != WPT_STATUS_TEMPORARY &&
          !T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(static_cast<U16>(nIndex))) {
        continue;
      }
      T_NAV_vRenderWaypoint(nIndex, pWaypoint, pNVI, pDeclutter != nullptr ? pDeclutter[nIndex] : 0);
    }
    s_vProximityFlags(pNVI, bCursor);
    if (bRenderCursorWaypoint) s_vCursorWaypointLabel(pNVI);
  }
}

}  // namespace

namespace {

// ---- The north-up group kept as a patch.
//
// The box, the turned arrow and the orientation text are blended pixel by pixel over the boat
// every frame; over the same pixels they give the same result. So the patch round them is
// kept as it was before and after they were drawn, with what they were drawn from, and copied
// back when both match. The patch reaches two pixels beyond every figure's extent; a draw that
// changes anything in that margin is not kept (the extents would be wrong).
constexpr S32 kPatchMargin = 2;

struct KeptPatch {
  S32 nLeft = 0, nTop = 0, nWidth = 0, nHeight = 0;  // frame columns and rows
  S32 aMargin[4] = {};                                 // left, right, top, bottom: 0 where the pane ends
  std::vector<U8> key;
  std::vector<COLOR> before, after;
  bool bValid = false;
};
KeptPatch s_nupPatch;

void s_vReadPatch(const BITMAP* pBm, const KeptPatch& patch, std::vector<COLOR>* pOut) {
  const size_t pitch = pBm->__u32PixelWidthOfBuffer;
  const COLOR* pFrame = reinterpret_cast<const COLOR*>(pBm->pBuffer);
  pOut->resize(static_cast<size_t>(patch.nWidth) * patch.nHeight);
  for (S32 r = 0; r < patch.nHeight; ++r) {
    std::memcpy(&(*pOut)[static_cast<size_t>(r) * patch.nWidth], pFrame + (patch.nTop + r) * pitch + patch.nLeft,
                static_cast<size_t>(patch.nWidth) * sizeof(COLOR));
  }
}

bool s_bPatchEquals(const BITMAP* pBm, const KeptPatch& patch, const std::vector<COLOR>& v) {
  const size_t pitch = pBm->__u32PixelWidthOfBuffer;
  const COLOR* pFrame = reinterpret_cast<const COLOR*>(pBm->pBuffer);
  for (S32 r = 0; r < patch.nHeight; ++r) {
    if (std::memcmp(&v[static_cast<size_t>(r) * patch.nWidth], pFrame + (patch.nTop + r) * pitch + patch.nLeft,
                    static_cast<size_t>(patch.nWidth) * sizeof(COLOR)) != 0) {
      return false;
    }
  }
  return true;
}

// Whether the draw left the patch's margin as it was.
bool s_bMarginKept(const KeptPatch& patch) {
  const S32 nLeft = patch.aMargin[0], nRight = patch.nWidth - patch.aMargin[1];
  const S32 nTop = patch.aMargin[2], nBottom = patch.nHeight - patch.aMargin[3];
  for (S32 r = 0; r < patch.nHeight; ++r) {
    for (S32 c = 0; c < patch.nWidth; ++c) {
      if (r >= nTop && r < nBottom && c >= nLeft && c < nRight) continue;
      const size_t i = static_cast<size_t>(r) * patch.nWidth + c;
      if (patch.before[i] != patch.after[i]) return false;
    }
  }
  return true;
}

// The north-up box, arrow and (bText) orientation text, from the kept patch when it matches.
void s_vDrawNupGroup(NAV_VIEW_INFO* pNVI) {
  POINT box, arrow, textAt{0, 0};
  s_vNupPlace(pNVI, &box, &arrow);
  char acText[16] = {};
  const bool bText = s_bOrientationText(pNVI, &textAt, acText);
  const FONT_DEF* pFont = pFont14();
  BITMAP* pBm = pNVI->pBitmap;
  auto draw = [&] {
    s_vNupArrow(pNVI, box, arrow);
    if (bText) G_STRING_vPut(pBm, colTable(kTextColor), &textAt, pFont, acText);
  };
  PaneBand band;
  if (!s_bKeepLayer || !s_bPaneBand(pBm, &band)) {
    draw();
    return;
  }
  // The extent in the kit's coordinates (y up): the box, the arrow turned about its middle,
  // the text's advance and a line's height either side of its anchor.
  const S32 R = static_cast<S32>(std::ceil(std::hypot(NupArrow.nWidth / 2.0 + 1, NupArrow.nHeight / 2.0 + 1))) + 1;
  S32 x0 = std::min(box.x, arrow.x - R), x1 = std::max(box.x + NupBox.nWidth, arrow.x + R);
  S32 y0 = std::min(box.y - 1, arrow.y - R), y1 = std::max(box.y + NupBox.nHeight, arrow.y + R);
  if (bText) {
    const S32 w = static_cast<S32>(G_STRING_u32GetWidth(pFont, acText)), h = static_cast<S32>(G_FONTS_u32GetHeight(pFont));
    x0 = std::min(x0, textAt.x - 4);
    x1 = std::max(x1, textAt.x + w + 4);
    y0 = std::min(y0, textAt.y - h - 4);
    y1 = std::max(y1, textAt.y + h + 4);
  }
  // The margin round it, cut (with the patch) where the pane ends: nothing is drawn beyond.
  KeptPatch& patch = s_nupPatch;
  const S32 aWanted[4] = {x0 - kPatchMargin, x1 + kPatchMargin, y1 + kPatchMargin, y0 - kPatchMargin};
  x0 = std::max(aWanted[0], pBm->s32ClipLeft);
  x1 = std::min(aWanted[1], pBm->s32ClipRight);
  y1 = std::min(aWanted[2], pBm->s32ClipTop);
  y0 = std::max(aWanted[3], pBm->s32ClipBottom);
  if (x1 - x0 < 2 * kPatchMargin || y1 - y0 < 2 * kPatchMargin) {
    draw();
    patch.bValid = false;
    return;
  }
  const S32 aMargin[4] = {std::max(0, kPatchMargin - (x0 - aWanted[0])), std::max(0, kPatchMargin - (aWanted[1] - x1)),
                          std::max(0, kPatchMargin - (aWanted[2] - y1)), std::max(0, kPatchMargin - (y0 - aWanted[3]))};
  const S32 Hs = pBm->pixels_high_full_screen;
  const S32 aKey[] = {x0, x1, y0, y1, box.x, box.y, arrow.x, arrow.y, textAt.x, textAt.y, bText, Hs,
                      static_cast<S32>(pBm->__u32PixelWidthOfBuffer), colTable(kTextColor)};
  const double dAngle = pNVI->RotContext.AngleRad;
  std::vector<U8> key(sizeof aKey + sizeof dAngle + sizeof acText + sizeof pFont);
  std::memcpy(key.data(), aKey, sizeof aKey);
  std::memcpy(key.data() + sizeof aKey, &dAngle, sizeof dAngle);
  std::memcpy(key.data() + sizeof aKey + sizeof dAngle, acText, sizeof acText);
  std::memcpy(key.data() + sizeof aKey + sizeof dAngle + sizeof acText, &pFont, sizeof pFont);
  const bool bSameKey = patch.bValid && key == patch.key;
  std::copy(std::begin(aMargin), std::end(aMargin), std::begin(patch.aMargin));
  patch.nLeft = x0;
  patch.nTop = Hs - 1 - y1;
  patch.nWidth = x1 - x0 + 1;
  patch.nHeight = y1 - y0 + 1;
  if (bSameKey && s_bPatchEquals(pBm, patch, patch.before)) {
    const size_t pitch = pBm->__u32PixelWidthOfBuffer;
    COLOR* pFrame = reinterpret_cast<COLOR*>(pBm->pBuffer);
    for (S32 r = 0; r < patch.nHeight; ++r) {
      std::memcpy(pFrame + (patch.nTop + r) * pitch + patch.nLeft, &patch.after[static_cast<size_t>(r) * patch.nWidth],
                  static_cast<size_t>(patch.nWidth) * sizeof(COLOR));
    }
    return;
  }
  s_vReadPatch(pBm, patch, &patch.before);
  draw();
  s_vReadPatch(pBm, patch, &patch.after);
  patch.key = std::move(key);
  patch.bValid = s_bMarginKept(patch);
}

}  // namespace

void T_NAV_vSetChartOverlayKept(BOOLEAN bKeep) {
  s_bKeepLayer = bKeep != FALSE;
  s_nupPatch = KeptPatch{};
  for (KeptLayer& kept : s_aKept) {
    kept.inputs.Forget();
    kept.aPixels.clear();
    kept.bValid = false;
  }
}

U32 T_NAV_u32ChartOverlayDraws(void) { return s_u32LayerDraws.load(); }

U32 T_NAV_u32HighwayOverlayDraws(void) { return s_u32HighwayLayerDraws.load(); }

void T_NAV_vDrawChartOverlay(NAV_VIEW_INFO* pNVI, BOOLEAN bRenderCursorWaypoint, BOOLEAN bLeftPane) {
  if (pNVI == nullptr || pNVI->pBitmap == nullptr || pNVI->nPixelsPerMMM <= 0) return;
  const bool bCursor = s_bFetchTrue(FCID_ICAC);
  {
    NavLock nav(RES_NAV_DATA);
    if (s_bDrawKept(s_aKept[KEPT_CHART], pNVI, bRenderCursorWaypoint, bLeftPane, bCursor, false,
                    [&] { s_vChartLayer(pNVI, bRenderCursorWaypoint, bLeftPane, bCursor); })) {
      s_u32LayerDraws.fetch_add(1);
    }
  }
  T_NAV_vRenderBoat(pNVI);
  if (s_bFetchTrue(FCID_SNUP)) {
    s_vDrawNupGroup(pNVI);
  }
}

void T_NAV_vDrawChartTwrSelected(NAV_VIEW_INFO* pNVI, U16* pIds) {
  if (pNVI == nullptr || pNVI->pBitmap == nullptr) return;
  NavLock nav(RES_NAV_DATA);
  T_NAV_vRenderBoat(pNVI);
  if (pIds == nullptr) return;
  for (const U16* p = pIds; *p != kNoId; ++p) {
    const U16 id = *p;
    if (id < NAV_MAX_SLOTS) {
      const WAYPOINT* pWaypoint = T_NAV_pGetWaypoint(id);
      // The popup shows every listed waypoint with its whole name: no neighbour limits it.
      if (pWaypoint != nullptr) T_NAV_vRenderWaypoint(id, pWaypoint, pNVI, 0x7FFFFFFF);
    } else if ((id & 0xC800) == ROUTE_ID_BASE && (id & 0x7FF) < NAV_MAX_ROUTES) {
      const ROUTE* pRoute = T_NAV_pGetRoute(id & 0x7FF);
      if (pRoute != nullptr && pRoute->nCount != 0) T_NAV_vRenderRouteForPopupWindow(pRoute, pNVI);
    } else if ((id & 0xC800) == TRACK_ID_BASE && (id & 0x3F) < NAV_MAX_TRACKS &&
               (id & TRACK_ID_UNIT_MASK) == T_NAV_GROUP_DATA_u16Getu7UnitID()) {
      const U16 u16Index = id & 0x3F;
      T_NAV_vRenderSavedTrack(u16Index, pNVI, T_NAV_nGetTrackStyle(u16Index), T_NAV_nGetTrackColor(u16Index));
    }
  }
}

// ---- Highway overlay.

namespace {

U32 s_u32BirdeyeEdge = 480;  // lowest compass post seen (view task only)
POINT ptRoutePoint[NAV_MAX_ROUTE_POINTS_DRAWN];

S64 s_nEye(const NAV_VIEW_INFO* pNVI) { return pNVI->nEyeOffsetMM; }

// A relative point inside the wedge ahead of the eye and within the horizon (4E).
bool s_bHighwayVisible(const NAV_VIEW_INFO* pNVI, POINT p) {
  POINT r;
  U_NAV_vRotatePoint(&pNVI->RotContext, &p, &r);
  const S64 E = s_nEye(pNVI), x = r.x, y = r.y;
  return 2 * x - y <= E && 2 * x + y >= -E && 2 * y >= -E &&
         U_NAV_bDistanceLessThanOrEqual(p, static_cast<S32>(std::min<S64>(4 * E, INT32_MAX)));
}

POINT s_ptHighwayPixel(const NAV_VIEW_INFO* pNVI, POINT p) {
  U_NAV_vConvertMMToHighwayViewPixel(&p, 0, &pNVI->RotContext, &pNVI->CenterOffset, pNVI->nPixelsPerMMM,
                                     pNVI->nEyeOffsetMM);
  return p;
}

void s_vKit(NAV_VIEW_INFO* pNVI, S32 nColor, S32 nTool, S32 nSize) {
  gr_SetColor(&pNVI->GrContext, nColor);
  gr_SetDrawingTool(&pNVI->GrContext, nTool);
  gr_SetPixelSize(&pNVI->GrContext, nSize);
}

void s_vKitPen(NAV_VIEW_INFO* pNVI) {
  gr_SetDrawingTool(&pNVI->GrContext, STD_PEN);
  gr_SetPixelSize(&pNVI->GrContext, 1);
}

// A segment of relative points clipped to the visible region; nothing when none of it is.
void s_vHighwaySegment(NAV_VIEW_INFO* pNVI, POINT a, POINT b) {
  if (!U_NAV_bClipLineToHighwayView(&a, &b, &pNVI->RotContext, pNVI->nEyeOffsetMM)) return;
  const POINT pa = s_ptHighwayPixel(pNVI, a), pb = s_ptHighwayPixel(pNVI, b);
  gr_SetAbsPenPos(&pNVI->GrContext, pa.x, pa.y);
  gr_DrawAbsLine(&pNVI->GrContext, pb.x, pb.y);
}

// The point at angle a (degrees clockwise from north) of a circle of radius r around c.
POINT s_ptOnCircle(POINT c, S64 r, S32 a) {
  return POINT{static_cast<S32>(c.x + ((r * U_NAV_nIntSin(a)) >> 16)),
               static_cast<S32>(c.y + ((r * U_NAV_nIntCos(a)) >> 16))};
}

// An arc in perspective from a0 to a1 degrees: points every 5 degrees, each visible point
// joined to the one before when that was visible too. With bRefine, a run that enters or
// leaves the view is followed degree by degree over the four degrees before the point.
void s_vHighwayArc(NAV_VIEW_INFO* pNVI, POINT c, S64 r, S32 a0, S32 a1, bool bRefine) {
  bool bPen = false;
  auto visit = [&](S32 a, bool bStart) {
    const POINT p = s_ptOnCircle(c, r, ((a % 360) + 360) % 360);
    if (!s_bHighwayVisible(pNVI, p)) {
      bPen = false;
      return false;
    }
    const POINT px = s_ptHighwayPixel(pNVI, p);
    if (bPen && !bStart) {
      gr_DrawAbsLine(&pNVI->GrContext, px.x, px.y);
    } else {
      gr_SetAbsPenPos(&pNVI->GrContext, px.x, px.y);
    }
    bPen = true;
    return true;
  };
  for (S32 a = a0; a <= a1; a += 5) {
    const POINT p = s_ptOnCircle(c, r, ((a % 360) + 360) % 360);
    const bool bVisible = s_bHighwayVisible(pNVI, p);
    if (bRefine && a > a0 && bVisible != bPen) {
      for (S32 k = a - 4; k < a; ++k) {
        const bool bWas = bPen;
        if (!visit(k, !bWas) && bWas) break;
      }
    }
    visit(a, !bPen);
  }
}

void s_vHighwayCircle(NAV_VIEW_INFO* pNVI, POINT c, S64 r, bool bRefine) { s_vHighwayArc(pNVI, c, r, 0, 360, bRefine); }

void s_vHighwayRings(NAV_VIEW_INFO* pNVI) {
  U32 u32Target = kNoId;
  if (!H_DATABASE_bFetchU32(FCID_ITWP, &u32Target, nullptr, nullptr) || u32Target == kNoId) return;
  const WAYPOINT* pW = T_NAV_pGetWaypoint(static_cast<U16>(u32Target));
  if (pW == nullptr || (pW->u8Status & 0x3F) == 0) return;
  // Two scale steps finer than the chart's rings; the table's first rows have no finer step.
  const S32 nRow = std::max(pNVI->nChartScale - 2, CHART_SCALE_MIN);
  const SCALE_BAR_LENGTHS* pRow = T_NAV_pGetScaleBarLengths(nRow);
  if (pRow == nullptr) return;
  const S64 d = (static_cast<S64>(pRow->nMeters) * U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y)) >> 10;
  const POINT W = ptRelative(pNVI, pW->pt);
  s_vKit(pNVI, kKitRingColor, BRUSH, 2);
  for (S32 k = 1; k <= 3; ++k) s_vHighwayCircle(pNVI, W, k * d, true);
  s_vKitPen(pNVI);
}

void s_vHighwayGrid(NAV_VIEW_INFO* pNVI) {
  U32 u32Grid = kNoId;
  float fAngle = 0.0f;
  if (!H_DATABASE_bFetchU32(FCID_IGWP, &u32Grid, nullptr, nullptr) || u32Grid == kNoId) return;
  const WAYPOINT* pG = T_NAV_pGetWaypoint(static_cast<U16>(u32Grid));
  if (pG == nullptr || (pG->u8Status & 0x3F) == 0 || !H_DATABASE_bFetchFloat(FCID_SNGA, &fAngle, nullptr, nullptr))
    return;
  const SCALE_BAR_LENGTHS* pRow = T_NAV_pGetScaleBarLengths(pNVI->nChartScale);
  if (pRow == nullptr) return;
  const S32 d = static_cast<S32>((static_cast<S64>(pRow->nMeters) * U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y)) >> 10);
  GP_ROTCONTEXT rot;
  gr_ResetRotationContext(&rot);
  gr_SetRotationAngle(&rot, fAngle);
  const POINT G = ptRelative(pNVI, pG->pt);
  auto moved = [&](POINT p) {
    POINT r;
    U_NAV_vRotatePoint(&rot, &p, &r);
    return POINT{r.x + G.x, r.y + G.y};
  };
  s_vKit(pNVI, kKitRingColor, BRUSH, 2);
  for (S32 k = 3; k >= -3; --k) {
    const S32 o = k * d;
    s_vHighwaySegment(pNVI, moved(POINT{-3 * d, o}), moved(POINT{3 * d, o}));
    s_vHighwaySegment(pNVI, moved(POINT{o, -3 * d}), moved(POINT{o, 3 * d}));
  }
  s_vKitPen(pNVI);
}

S64 s_nMetresToMM(const NAV_VIEW_INFO* pNVI, float fMetres) {
  return static_cast<S64>(static_cast<double>(fMetres) * U_NAV_u16ScalingMMPerKm(pNVI->ptCenterMM.y) / 1024.0);
}

void s_vHighwayZones(NAV_VIEW_INFO* pNVI) {
  float fDrift = 0.0f;
  S32 nLat = 0, nLon = 0;
  if (H_DATABASE_bFetchFloat(FCID_CNDA, &fDrift, nullptr, nullptr) && fDrift > 0.0f &&
      H_DATABASE_bFetchS32(FCID_IDLT, &nLat, nullptr, nullptr) && H_DATABASE_bFetchS32(FCID_IDLN, &nLon, nullptr, nullptr)) {
    s_vKit(pNVI, kKitZoneColor, BRUSH, 2);
    s_vHighwayCircle(pNVI, ptRelative(pNVI, POINT{nLon, nLat}), s_nMetresToMM(pNVI, fDrift), false);
    s_vKitPen(pNVI);
  }
  const U32 u32Inip = H_DATABASE_u32FetchOr(FCID_INIP, 0);
  float fOffCourse = 0.0f, fArrival = 0.0f;
  const ROUTE& route = tnav::sRoute().route;
  if (!H_DATABASE_bFetchFloat(FCID_SNAO, &fOffCourse, nullptr, nullptr) ||
      !H_DATABASE_bFetchFloat(FCID_SNAA, &fArrival, nullptr, nullptr) || tnav::sTask().u16MOBWaypoint != NAV_ID_NONE ||
      u32Inip == 0 || u32Inip >= route.nCount || s_bFetchTrue(FCID_CCNC)) {
    return;
  }
  const WAYPOINT* pTo = T_NAV_pGetWaypoint(route.anWaypoint[u32Inip]);
  const WAYPOINT* pFrom = T_NAV_pGetWaypoint(route.anWaypoint[u32Inip - 1]);
  if (pTo == nullptr || pFrom == nullptr || pTo->u8Status == WPT_STATUS_FREE || pFrom->u8Status == WPT_STATUS_FREE) return;
  // The corridor as on the chart: from the leg's start (or the recalculated origin) to its
  // end, turned to the track ITRK, with half circles closing both ends.
  const POINT E = ptRelative(pNVI, pTo->pt);
  const POINT S = ptRelative(pNVI, tnav::sRoute().bRecalculate ? tnav::sRoute().ptRecalculateOrigin : pFrom->pt);
  s_vKit(pNVI, kKitZoneColor, BRUSH, 2);
  if (fArrival > 0.0f) s_vHighwayCircle(pNVI, E, s_nMetresToMM(pNVI, fArrival), false);
  if (fOffCourse > 0.0f) {
    const S64 r = s_nMetresToMM(pNVI, fOffCourse);
    const S32 a = static_cast<S32>(H_DATABASE_fFetchOr(FCID_ITRK, 0.0f));
    s_vHighwayArc(pNVI, E, r, a - 90, a + 90, false);
    s_vHighwayArc(pNVI, S, r, a + 90, a + 270, false);
    for (S32 theta : {a - 90, a + 90}) {
      const S32 t = ((theta % 360) + 360) % 360;
      const S32 ox = static_cast<S32>((r * U_NAV_nIntSin(t)) >> 16), oy = static_cast<S32>((r * U_NAV_nIntCos(t)) >> 16);
      s_vHighwaySegment(pNVI, POINT{S.x + ox, S.y + oy}, POINT{E.x + ox, E.y + oy});
    }
  }
  s_vKitPen(pNVI);
}

void s_vHighwayRoute(NAV_VIEW_INFO* pNVI) {
  const ROUTE& route = tnav::sRoute().route;
  if (route.nCount == 0) return;
  if (tnav::sTask().u16MOBWaypoint == NAV_ID_NONE && s_bFetchTrue(FCID_CCNC)) {
    const WAYPOINT* pLast = T_NAV_pGetWaypoint(route.anWaypoint[std::min<U32>(route.nCount, NAV_MAX_ROUTE_POINTS) - 1]);
    if (pLast == nullptr) return;
    s_vKit(pNVI, kKitZoneColor, BRUSH, 1);
    s_vHighwaySegment(pNVI, ptRelative(pNVI, pNVI->ptBoatMM), ptRelative(pNVI, pLast->pt));
    s_vKitPen(pNVI);
    return;
  }
  if (tnav::sRoute().pCurrentRoute != nullptr) T_NAV_vRenderPerspectiveSkipedLeg(tnav::sRoute().pCurrentRoute, pNVI);
  const S32 nUsed = std::clamp<S32>(tnav::sRoute().nRoutePointUsed, 0, NAV_MAX_ROUTE_POINTS_DRAWN);
  const S32 nTarget = std::clamp<S32>(tnav::sRoute().nRoutePointTarget, 0, nUsed);
  for (S32 i = 0; i < nUsed; ++i) ptRoutePoint[i] = ptRelative(pNVI, tnav::sRoute().aptRoutePoint[i]);
  gr_SetDrawingTool(&pNVI->GrContext, BRUSH);
  gr_SetPixelSize(&pNVI->GrContext, 2);
  gr_SetColor(&pNVI->GrContext, kKitLegsPassed);
  T_NAV_vRenderPerspectivePolyLineMM(ptRoutePoint, nTarget, pNVI);
  if (nTarget >= 1 && nTarget < nUsed) {
    gr_SetColor(&pNVI->GrContext, H_DATABASE_u32FetchOr(FCID_SPAL, 0) == 1 ? kKitActiveLegPalette1 : kKitActiveLeg);
    T_NAV_vRenderPerspectivePolyLineMM(&ptRoutePoint[nTarget - 1], 2, pNVI);
  }
  gr_SetColor(&pNVI->GrContext, nKitDirect(colTable(kLegsAheadColor)));
  if (nTarget < nUsed) T_NAV_vRenderPerspectivePolyLineMM(&ptRoutePoint[nTarget], nUsed - nTarget, pNVI);
  s_vKitPen(pNVI);
}

// An icon standing on the pixel P with its name centred above it.
void s_vStandingIcon(NAV_VIEW_INFO* pNVI, const ICON* pIcon, POINT P, const char* pcName, COLOR colName, bool bWaypoint) {
  const POINT ll{P.x - (pIcon->nWidth - 1) / 2, P.y};
  G_ICON_vPut(pNVI->pBitmap, pIcon, &ll);
  const FONT_DEF* pFont = pFont14();
  const S32 w = static_cast<S32>(bWaypoint ? T_NAV_EDIT_u32GetWidthWaypointName(pFont, pcName)
                                           : G_STRING_u32GetWidth(pFont, pcName));
  POINT at{P.x + 1 - w / 2, P.y + 1 + pIcon->nHeight};
  if (bWaypoint) {
    T_NAV_EDIT_vRenderWyptRteTrkName(pNVI->pBitmap, colName, &at, pFont, pcName);
  } else {
    G_STRING_vPut(pNVI->pBitmap, colName, &at, pFont, pcName);
  }
}

void s_vHighwayWaypoints(NAV_VIEW_INFO* pNVI) {
  const ROUTE& route = tnav::sRoute().route;
  const U32 nPoints = std::min<U32>(route.nCount, NAV_MAX_ROUTE_POINTS);
  const bool bPal1 = H_DATABASE_u32FetchOr(FCID_SPAL, 0) == 1;
  S32 nIndex = -1;
  const WAYPOINT* pWaypoint = nullptr;
  while (T_NAV_bScanWaypoints(&nIndex, &pWaypoint)) {
    if (pWaypoint == nullptr || !s_bStatusDrawn(pWaypoint)) continue;
    const bool bTemporary = (pWaypoint->u8Status & 0x3F) == WPT_STATUS_TEMPORARY;
    if (!bTemporary && (pWaypoint->bHide || !T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(static_cast<U16>(nIndex))))
      continue;
    const POINT rel = ptRelative(pNVI, pWaypoint->pt);
    if (!s_bHighwayVisible(pNVI, rel)) continue;
    const bool bFirst = nPoints > 1 && route.anWaypoint[0] == nIndex;
    const bool bLast = nPoints > 1 && route.anWaypoint[nPoints - 1] == nIndex;
    const ICON* pPin;
    if (bPal1) {
      pPin = bFirst ? &Wpt_pin_start_icon : (bLast ? &Wpt_pin_end_icon : &Wpt_pin_blk_icon);
    } else {
      pPin = bFirst ? &Wpt_pin_end_wht_icon : (bLast ? &Wpt_pin_start_wht_icon : &Wpt_pin_icon);
    }
    char acName[12];
    s_vCutName(pWaypoint, acName);
    s_vStandingIcon(pNVI, pPin, s_ptHighwayPixel(pNVI, rel), acName,
                    colTable(bPal1 ? kPinNameColorPalette1 : kTextColor), true);
  }
}

// The highway's ship icons by class (AIS_SHIP_CLASS order).
const AIS_TARGET_ICONS s_aBirdsEyeIcons[AIS_SHIP_CLASS_COUNT] = {
    {&dredge_boat_birds_eye, &dredge_boat_birds_eye_grey, &dredge_boat_birds_eye_red},
    {&cargo_boat_birds_eye, &cargo_boat_birds_eye_grey, &cargo_boat_birds_eye_red},
    {&passenger_boat_birds_eye, &passenger_boat_birds_eye_grey, &passenger_boat_birds_eye_red},
    {&tug_boat_birds_eye, &tug_boat_birds_eye_grey, &tug_boat_birds_eye_red},
    {&law_boat_birds_eye, &law_boat_birds_eye_grey, &law_boat_birds_eye_red},
    {&tow_boat_birds_eye, &tow_boat_birds_eye_grey, &tow_boat_birds_eye_red},
    {&sail_boat_birds_eye, &sail_boat_birds_eye_grey, &sail_boat_birds_eye_red},
    {&unknown_boat_birds_eye, &unknown_boat_birds_eye_grey, &unknown_boat_birds_eye_red},
};

void s_vHighwayAis(NAV_VIEW_INFO* pNVI) {
  ais_DeviceInfo* p = nullptr;
  for (S32 i = 0; T_NMEA_bScanAisPoints(i, &p); ++i) {
    const POSITION pos{p->aisInfo.Latitude, p->aisInfo.Longitude};
    POINT mm{0, 0};
    if (nv_DegrToMeter(&pos, &mm) != NV_OK) continue;
    const POINT rel = ptRelative(pNVI, mm);
    if (!s_bHighwayVisible(pNVI, rel)) continue;
    const ICON* pIcon = T_NAV_pAisTargetIcon(s_aBirdsEyeIcons[T_NAV_eAisShipClass(p->aisInfo.ShipType)], p);
    char acText[24] = {};
    if (p->aisInfo.CallSign[0] != 0) {
      std::memcpy(acText, p->aisInfo.CallSign, std::min(sizeof p->aisInfo.CallSign, sizeof acText - 1));
    } else {
      std::snprintf(acText, sizeof acText, "%ld", static_cast<long>(p->aisInfo.MMSI));
    }
    char sMMSI[2 * sizeof acText + 2] = {};
    std::memcpy(sMMSI, acText, sizeof acText);
    U_WSTRING_vReplaceNarrowWithWide(sMMSI);
    s_vStandingIcon(pNVI, pIcon, s_ptHighwayPixel(pNVI, rel), sMMSI, colTable(kAisLabelColor), false);
  }
}

const ICON* const s_apBirdsEyeArrow[36] = {
    &birdseyearrow_0,   &birdseyearrow_10,  &birdseyearrow_20,  &birdseyearrow_30,  &birdseyearrow_40,
    &birdseyearrow_50,  &birdseyearrow_60,  &birdseyearrow_70,  &birdseyearrow_80,  &birdseyearrow_90,
    &birdseyearrow_100, &birdseyearrow_110, &birdseyearrow_120, &birdseyearrow_130, &birdseyearrow_140,
    &birdseyearrow_150, &birdseyearrow_160, &birdseyearrow_170, &birdseyearrow_180, &birdseyearrow_190,
    &birdseyearrow_200, &birdseyearrow_210, &birdseyearrow_220, &birdseyearrow_230, &birdseyearrow_240,
    &birdseyearrow_250, &birdseyearrow_260, &birdseyearrow_270, &birdseyearrow_280, &birdseyearrow_290,
    &birdseyearrow_300, &birdseyearrow_310, &birdseyearrow_320, &birdseyearrow_330, &birdseyearrow_340,
    &birdseyearrow_350};

void s_vHighwayBoat(NAV_VIEW_INFO* pNVI) {
  const LAYER_ID eView = U_VIEW_eCurrentView();
  const bool bActive = eView == BIRDS_EYE_VIEW_PRIORITY ||
                       ((eView == CHART_PLUS_BIRDS_EYE_VIEW_PRIORITY || eView == CHART_PLUS_BIRDS_EYE_INSTRUMENT_VIEW_PRIORITY) &&
                        U_VIEW_eCurrentSplit() == SPLIT_LEFT_WINDOW);
  S32 n = 0;
  float fCursorHeading = 0.0f;
  if (bActive && H_DATABASE_bFetchFloat(FCID_ICHD, &fCursorHeading, nullptr, nullptr) && fCursorHeading != 0.0f) {
    n = static_cast<S32>(std::fmod(std::fmod(pNVI->fBoatHeading - fCursorHeading + 360.0f, 360.0f) + 365.0f, 360.0f) *
                         0.1f);
    if (n > 35 || n < 0) n = 0;
  }
  const ICON* pArrow = s_apBirdsEyeArrow[n];
  const S32 w = pArrow->nWidth, h = pArrow->nHeight;
  POINT P = s_ptHighwayPixel(pNVI, ptRelative(pNVI, pNVI->ptBoatMM));
  P.x -= w / 2;
  P.y -= static_cast<S32>(h / 2 * 0.7071067657322372);
  if (static_cast<U32>(P.y) > s_u32BirdeyeEdge) return;
  // The arrow lies flat on the water: its rows are pressed together by the view's tilt,
  // more so farther up the pane.
  const float f = P.y <= 240 ? 0.70710677f : 0.42261824f;
  std::vector<U32> image(static_cast<size_t>(w) * h, 0);
  const U32* pSource = static_cast<const U32*>(pArrow->pBitmap);
  for (S32 r = 0; r < h; ++r) {
    const S32 to = static_cast<S32>(static_cast<float>(r) * f);
    std::memcpy(&image[static_cast<size_t>(to) * w], &pSource[static_cast<size_t>(r) * w], static_cast<size_t>(w) * 4);
  }
  const IMAGE32 img{image.data(), nullptr, w, h, 0};
  G_IMAGE32_vPut(pNVI->pBitmap, &img, &P);
}

}  // namespace

void T_NAV_vDrawHighwayOverlay(NAV_VIEW_INFO* pNVI) {
  if (pNVI == nullptr || pNVI->pBitmap == nullptr || pNVI->nEyeOffsetMM <= 0 || pNVI->nPixelsPerMMM <= 0) return;
  {
    NavLock nav(RES_NAV_DATA);
    // The layer under the boat, kept as the chart pane's is (the eye distance and the horizon
    // are inputs with the pane geometry).
    auto drawLayer = [pNVI] {
      s_vHighwayRings(pNVI);
      s_vHighwayGrid(pNVI);
      s_vHighwayZones(pNVI);
      s_vHighwayRoute(pNVI);
      s_vSavedTracks(pNVI, static_cast<S32>(std::min<S64>(4 * s_nEye(pNVI), INT32_MAX)), true);
      T_NAV_vRenderPerspectiveTrack(T_NAV_pGetCurrentTrackPtr(), pNVI, TRUE, H_DATABASE_u32FetchOr(FCID_SNCP, 0),
                                    H_DATABASE_u32FetchOr(FCID_SNCC, 0));
      s_vKitPen(pNVI);
      s_vHighwayWaypoints(pNVI);
      if (s_bFetchTrue(FCID_SAIS)) {
        NavLock ais(RES_AIS_DATA);
        s_vHighwayAis(pNVI);
      }
    };
    if (s_bDrawKept(s_aKept[KEPT_HIGHWAY], pNVI, FALSE, FALSE, false, true, drawLayer)) {
      s_u32HighwayLayerDraws.fetch_add(1);
    }
  }
  s_vHighwayBoat(pNVI);
}

void T_NAV_vDrawHighwayCompass(NAV_VIEW_INFO* pNVI) {
  if (pNVI == nullptr || pNVI->pBitmap == nullptr || pNVI->nEyeOffsetMM <= 0) return;
  S32 m = 0;
  float fVariation = 0.0f;
  if (H_DATABASE_u32FetchOr(FCID_SUHD, 0) == U_DEG_MAGNETIC &&
      H_DATABASE_bFetchFloat(FCID_IMGV, &fVariation, nullptr, nullptr)) {
    m = static_cast<S32>(std::lrintf(fVariation));
  }
  S32 o = (((static_cast<S32>(std::lrintf(pNVI->fHeading)) - m) / 5) * 5 + 330) % 360;
  if (o < 0) o += 360;
  const S64 E = s_nEye(pNVI);
  for (S32 k = 0; k < 14; ++k, o = (o + 5) % 360) {
    const S32 t = ((o + m) % 360 + 360) % 360;
    S64 px = 4 * static_cast<S64>(U_NAV_nIntSin(t)), py = 4 * static_cast<S64>(U_NAV_nIntCos(t));
    if (pNVI->nChartScale <= 21) {
      px >>= 22 - pNVI->nChartScale;
      py >>= 22 - pNVI->nChartScale;
    } else {
      px <<= pNVI->nChartScale - 22;
      py <<= pNVI->nChartScale - 22;
    }
    POINT p{static_cast<S32>(px), static_cast<S32>(py)}, r;
    U_NAV_vRotatePoint(&pNVI->RotContext, &p, &r);
    if (!(E >= 2 * static_cast<S64>(r.x) - r.y && 2 * static_cast<S64>(r.x) + r.y >= -E)) continue;
    POINT P = s_ptHighwayPixel(pNVI, p);
    if (static_cast<U32>(P.y) < s_u32BirdeyeEdge) s_u32BirdeyeEdge = static_cast<U32>(P.y);
    if (T_INFO_u32XOrigin() == 0) P.y -= 79;
    const POINT ll{P.x - 1, P.y};
    if (o % 15 != 0) {
      G_ICON_vPut(pNVI->pBitmap, &PostSm_icon, &ll);
      continue;
    }
    G_ICON_vPut(pNVI->pBitmap, &PostLrg_icon, &ll);
    char acLabel[16];
    const char* pcLabel = acLabel;
    switch (o) {
      case 0: pcLabel = Direction_N[nCurrentLanguage()]; break;
      case 90: pcLabel = Direction_E[nCurrentLanguage()]; break;
      case 180: pcLabel = Direction_S[nCurrentLanguage()]; break;
      case 270: pcLabel = Direction_W[nCurrentLanguage()]; break;
      default: {
        char acNumber[8];
        std::snprintf(acNumber, sizeof acNumber, "%03d", static_cast<int>(o));
        s_vUiText(acNumber, acLabel, sizeof acLabel);
        break;
      }
    }
    const S32 w = static_cast<S32>(G_STRING_u32GetWidth(pFont14(), pcLabel));
    POINT at{P.x + 4 - w / 2, P.y + 4 + PostLrg_icon.nHeight};
    G_STRING_vPut(pNVI->pBitmap, colTable(kTextColor), &at, pFont14(), pcLabel);
  }
}
