// The board layer's one platform set-up call.
#pragma once

// Points the icon palette at colour-table entry 80 and gives the host sonar coprocessor the
// sonar simulator's scene and, on the host, makes the missing simulator recordings. Called
// once by Main.
void H_PLATFORM_vSetup();
