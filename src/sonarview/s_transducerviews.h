// The views and sonar menus each kind of transducer brings: the enable table the transducer
// switch walks, which the sonar views register with it at start-up.
#pragma once

#include <array>
#include <cstddef>

#include "sonar/s_transducer.h"

inline constexpr std::size_t TRANSDUCER_EVENT_ROWS = 274;

// The enable table, walked in this order by S_TRANSDUCER_vEnable.
extern const std::array<TRANSDUCER_EVENT, TRANSDUCER_EVENT_ROWS> TransducerDataBase;

// Hands the switch the enable table and the imaging-frequency items a transducer brings when
// it is first enabled. Called once at start-up, before the sonar tasks run.
void S_TRANSDUCERVIEWS_vRegister();
