// Host control channel: the FIFO UNIT_ROOT/control, through which tools/unitctl asks a
// running unit for things that need the unit itself (a screenshot now).
//
// Each request is one text line: "screenshot /absolute/path.png".
#pragma once

#include <string>

// Creates the FIFO and starts its reader thread (once per process; later calls do nothing).
void PLAT_CONTROL_vStart();

// The FIFO's path under the current UNIT_ROOT.
std::string PLAT_CONTROL_sPath();

// Carries out one request line; FALSE when it is unknown or fails.
bool PLAT_CONTROL_bHandle(const std::string& line);
