// The application's start routine, called by main on the main thread once the task layer
// exists.
#pragma once

#include "system/types.h"

// Set TRUE by the start-up task when its initialisation is complete.
extern BOOLEAN bStartupTaskInitialized;

// Starts the application's tasks and sleeps for ever. Never returns.
void Main();
