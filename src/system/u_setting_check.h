// The settings registry: which data-store ids the program defines and, for the settings
// (ids beginning with S), the kind and range of value each one takes. Every path that brings
// settings in from outside the program checks against it: the settings files at start, the
// store-demo script's SET, the PC link's settings command and the factory test's item write.
// The defined ids are the ones named in system/fourcharid.h and the profile rows' storage
// ids; a setting whose kind is not listed takes any 32-bit value.
// No state after the first call builds the tables; any thread.
#pragma once

#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/types.h"

typedef enum tag_SETTING_KIND {
  SETTING_ANY = 0,   // any 32-bit value
  SETTING_ON_OFF,    // 0 or 1
  SETTING_UNSIGNED,  // an unsigned number within a range
  SETTING_SIGNED,    // a signed number within a range
  SETTING_FLOAT,     // a finite float within a range
  SETTING_CHOICE,    // one of a set of small values (an enumeration with gaps)
  SETTING_ITEM,      // 0 (none) or the id of a defined item of the given namespaces
} SETTING_KIND;

typedef enum tag_SETTING_CHECK {
  SETTING_OK = 0,
  SETTING_NOT_DEFINED,    // no id of this program
  SETTING_NOT_A_SETTING,  // an id of this program, but not a setting
  SETTING_WRONG_TYPE,     // not a value of the setting's kind (a float that is no number)
  SETTING_OUT_OF_RANGE,   // of the kind, outside its range
} SETTING_CHECK;

// TRUE for an id the program defines, of any namespace.
BOOLEAN U_SETTING_bIsDefinedId(FOURCHARID id);

// TRUE for a setting the program defines.
BOOLEAN U_SETTING_bIsSetting(FOURCHARID id);

// The kind of a defined setting (SETTING_ANY for other ids).
SETTING_KIND U_SETTING_eKind(FOURCHARID id);

// Checks a value for an id; logs nothing.
SETTING_CHECK U_SETTING_eCheck(FOURCHARID id, DB_DATA_TYPE value);

// A short English text of a check's result, for log lines and error replies.
const char* U_SETTING_pcCheckText(SETTING_CHECK eCheck);

// TRUE when the value may be taken for a defined setting; a refused one is logged with the
// id, the value and the reason, as "<pcWho>: ...", limited per caller and reason (the first,
// then at most one a minute with the count of those left out).
BOOLEAN U_SETTING_bAccept(FOURCHARID id, DB_DATA_TYPE value, const char* pcWho = "settings");

// TRUE for an on/off setting.
BOOLEAN U_SETTING_bIsOnOff(FOURCHARID id);

// The defined settings in id order: n = 0 .. U_SETTING_u32Count() - 1.
U32 U_SETTING_u32Count(void);
FOURCHARID U_SETTING_idAt(U32 n);
