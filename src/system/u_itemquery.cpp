// Read-only look at one data-store item for the host control channel. The item is read with
// the store's own thread-safe fetch; nothing is written.
#include "system/u_itemquery.h"

#include <cstdio>

#include "system/fourcharid.h"
#include "system/h_database.h"

namespace {

// The value format of a kind; kinds the store has no format for are shown as u32.
const char* s_pcFormat(DATA_TYPE type, DATA_FORMAT* pFormat) {
  switch (type) {
    case D_POSITION:
    case D_WAYPOINT:
    case D_UNSIGNED32:
    case D_FIXED_POINT:
      *pFormat = DF_UNSIGNED32;
      break;
    default:
      if (type < D_UNKNOWN || type > D_FUEL_ECON) {
        *pFormat = DF_UNSIGNED32;
      } else {
        *pFormat = H_DATABASE_DataType(type);
      }
  }
  switch (*pFormat) {
    case DF_FLOAT: return "float";
    case DF_SIGNED32: return "s32";
    case DF_VOID_POINTER: return "pointer";
    case DF_ENUMERATED: return "enum";
    default: return "u32";
  }
}

}  // namespace

std::string U_ITEMQUERY_sDescribe(const std::string& id) {
  if (id.size() != 4) return "bad id";
  for (char c : id) {
    if (c <= ' ' || c > '~') return "bad id";
  }
  FOURCHARID fcid = 0;
  for (int i = 3; i >= 0; --i) fcid = (fcid << 8) | static_cast<U8>(id[static_cast<size_t>(i)]);
  DB_DATA_TYPE value{};
  BOOLEAN bValid = FALSE;
  DB_ATTRIBUTES attributes{};
  if (!H_DATABASE_bFetch(fcid, &value, &bValid, &attributes)) return id + " absent";
  DATA_FORMAT format = DF_UNSIGNED32;
  const char* pcFormat = s_pcFormat(attributes.DataType, &format);
  char acValue[64];
  switch (format) {
    case DF_FLOAT: std::snprintf(acValue, sizeof acValue, "%.9g", static_cast<double>(value.fVal)); break;
    case DF_SIGNED32: std::snprintf(acValue, sizeof acValue, "%d", value.s32Val); break;
    case DF_VOID_POINTER: std::snprintf(acValue, sizeof acValue, "%p", value.vpPointer); break;
    default: std::snprintf(acValue, sizeof acValue, "%u", value.u32Val); break;
  }
  char acLine[128];
  std::snprintf(acLine, sizeof acLine, "%s %d %s %s %s", id.c_str(), static_cast<int>(attributes.DataType), pcFormat,
                acValue, bValid ? "valid" : "stale");
  return acLine;
}

std::string U_ITEMQUERY_sAnswer(const std::string& arguments) { return U_ITEMQUERY_sDescribe(arguments) + "\n"; }
