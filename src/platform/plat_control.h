// Host control channel: the FIFO UNIT_ROOT/control, through which tools/unitctl asks a
// running unit for things that need the unit itself (a screenshot now).
//
// Each request is one text line: "screenshot /absolute/path.png", or a question that the
// system answers through a handler it registered: "VERB /absolute/reply-path ARGUMENTS"; the
// platform writes the handler's reply to the reply path (whole, by a rename).
#pragma once

#include <string>

// Creates the FIFO and starts its reader thread (once per process; later calls do nothing).
void PLAT_CONTROL_vStart();

// For tests that give each case a fresh UNIT_ROOT: once started, the channel is read at the
// current root's FIFO.
void PLAT_CONTROL_vFollowRootForTests();

// The FIFO's path under the current UNIT_ROOT.
std::string PLAT_CONTROL_sPath();

// Answers a question: the reply text for the arguments.
typedef std::string (*PLAT_CONTROL_HANDLER)(const std::string& arguments);

// Registers the handler of a verb (a later registration of the same verb replaces it).
void PLAT_CONTROL_vRegister(const std::string& verb, PLAT_CONTROL_HANDLER handler);

// Carries out one request line; FALSE when it is unknown or fails.
bool PLAT_CONTROL_bHandle(const std::string& line);
