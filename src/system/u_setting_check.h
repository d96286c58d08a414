// Checks of a stored setting's value against its kind before it reaches the data store:
// one place for every path that brings settings in (the settings files, and any importer).
// No state; any thread.
#pragma once

#include "system/h_database.h"
#include "system/fourcharid.h"
#include "system/types.h"

// TRUE when the value may be taken for the id. An on/off setting accepts 0 and 1 only (a
// wider value would read as on through one fetch and as off through another); settings of
// other kinds are taken as they are. A refused value is logged with the id and the value.
BOOLEAN U_SETTING_bAccept(FOURCHARID id, DB_DATA_TYPE value);

// TRUE for an on/off setting.
BOOLEAN U_SETTING_bIsOnOff(FOURCHARID id);
