// Base-map state of the internal flash, least body: the unit answers as one without a
// base-map set (blank). Runs on the caller's thread.
#include "nav/u_movinand.h"

MOVINAND_STATE U_MOVINAND_eGetMovinandState(U32) { return MOVINAND_STATE_BLANK; }

const char* U_MOVINAND_pcGetMovinandStateText(U32 eState) {
  switch (eState) {
    case MOVINAND_STATE_INCOMPLETE: return "MoviNAND Incomplete";
    case MOVINAND_STATE_TERROLIN: return "Terrolin Complete";
    case MOVINAND_STATE_ZID: return "ZID Complete";
    case MOVINAND_STATE_BATHYRA: return "Bathyra Complete";
    default: return "MoviNAND Blank";
  }
}
