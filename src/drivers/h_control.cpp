// Board layer over the platform's control channel: the modules above name no platform header.
#include "drivers/h_control.h"

#include "platform/plat_control.h"

void H_CONTROL_vRegister(const char* pcVerb, std::string (*pfAnswer)(const std::string& arguments)) {
  PLAT_CONTROL_vRegister(pcVerb, pfAnswer);
}
