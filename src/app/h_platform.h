// The board layer's one platform set-up call.
#pragma once

#include <string>

// Points the icon palette at colour-table entry 80 and gives the host sonar coprocessor the
// sonar simulator's scene. Called once by Main before any task.
void H_PLATFORM_vSetup();

// On the host, makes the missing simulator recordings. Called once by Main after the start-up
// task's initialisation (the splash is up) and before the sonar tasks start.
void H_PLATFORM_vSetupBeforeSonar();
