// The host control channel's questions: a module that answers one (tools/unitctl VERB) registers
// its answer here. On the board there is no channel and the registration is kept unused.
#pragma once

#include <string>

// Registers the answer of a verb of the host control channel; a later registration of the
// same verb replaces it. Any thread.
void H_CONTROL_vRegister(const char* pcVerb, std::string (*pfAnswer)(const std::string& arguments));
