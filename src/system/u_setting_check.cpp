// Value checks of stored settings: a setting read from a file or taken from outside must be
// of its kind before the program sees it, else two readers of one item may disagree (an
// on/off item of 0x100 is on for a 32-bit reader and off for a boolean one).
#include "system/u_setting_check.h"

#include "system/lm_log.h"

namespace {

// The on/off settings: read as a boolean (the low byte) by some modules and as a number
// by others, so only 0 and 1 mean the same to all of them.
constexpr FOURCHARID s_aOnOff[] = {
    FCID_SICE, FCID_SCDW, FCID_SCFB, FCID_SCFE, FCID_SCIC, FCID_SCIE, FCID_SCIW, FCID_SCJC, FCID_SCJE,
    FCID_SDBV, FCID_SDEN, FCID_SDLN, FCID_SFEF, FCID_SFSP, FCID_SFTM, FCID_SIPL, FCID_SIRO, FCID_SJIG,
    FCID_SMSG, FCID_SNMV, FCID_SRDF, FCID_SSBL, FCID_SSRD, FCID_SSVL, FCID_STVG, FCID_SVST,
};

}  // namespace

BOOLEAN U_SETTING_bIsOnOff(FOURCHARID id) {
  for (FOURCHARID known : s_aOnOff)
    if (known == id) return TRUE;
  return FALSE;
}

BOOLEAN U_SETTING_bAccept(FOURCHARID id, DB_DATA_TYPE value) {
  if (U_SETTING_bIsOnOff(id) && value.RawData > 1) {
    log_me("settings: %c%c%c%c = 0x%X is no on/off value, default kept", static_cast<char>(id),
           static_cast<char>(id >> 8), static_cast<char>(id >> 16), static_cast<char>(id >> 24), value.RawData);
    return FALSE;
  }
  return TRUE;
}
