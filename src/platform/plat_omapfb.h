// The display controller's colour-key request (Linux omapfb), defined here because this
// machine's system headers do not carry the omapfb requests.
#pragma once

#include <cstdint>
#include <linux/ioctl.h>

// Colour key of one output channel.
struct omapfb_color_key {
  uint8_t channel_out;
  uint32_t background;
  uint32_t trans_key;
  uint8_t key_type;
};

// Key types.
constexpr uint8_t OMAPFB_COLOR_KEY_DISABLED = 0;
constexpr uint8_t OMAPFB_COLOR_KEY_GFX_DST = 1;
constexpr uint8_t OMAPFB_COLOR_KEY_VID_SRC = 2;

// Write and read the colour key.
#define OMAPFB_SET_COLOR_KEY _IOW('O', 50, struct omapfb_color_key)
#define OMAPFB_GET_COLOR_KEY _IOW('O', 51, struct omapfb_color_key)
