// Host serial ports: the stand-ins for the unit's three UARTs "/dev/ttyO4", "/dev/ttyO1"
// and "/dev/ttyO3" (ports 0, 1, 2).
//
// Each port is a pair of pseudo-terminals joined by a relay thread: the program opens the
// first, a peer (a test, tools/unitctl, a terminal program) opens the second, whose path is
// published in the text file UNIT_ROOT/dev/ttyN.peer (one line, N = port). The platform
// keeps both terminals open itself, so a peer that closes never causes a hang-up or a read
// error on the program's side, and output sent while no peer listens is dropped once the
// peer's input queue is full, as on an open line. Bytes from the peer reach the program
// without loss. The program's answer to a peer that clears its input right after it writes
// waits for that clear (at most 0.1 s, 1 s once the peer was seen to clear promptly), as a
// line's turnaround would make it.
#pragma once

#include <string>

// Opener of the three port paths (see plat_dev.h): sets the port up on first use and opens
// the program's side as asked.
int PLAT_SERIAL_iOpen(const char* pcPath, int flags);

// The peer's terminal path of port 0..2; empty when the port is not set up.
std::string PLAT_SERIAL_sPeerPath(int port);

// The program side's terminal path of port 0..2 (for tests that look at its settings); empty
// when the port is not set up.
std::string PLAT_SERIAL_sProgramPath(int port);

// The published file that names the peer of a port under the current UNIT_ROOT.
std::string PLAT_SERIAL_sPeerFile(int port);

// For tests that give each case a fresh UNIT_ROOT: every port is taken down (its terminals
// closed, bytes in flight dropped), so the next open sets it up afresh and publishes its peer
// under the root then current.
void PLAT_SERIAL_vResetForTests();
