// Host display window: an SDL2 window that shows the framebuffer's page on display about
// 60 times a second, magnified by a whole scale that fits the screen, and turns the PC's keys
// into keypad events. Every SDL call is made on the window's own thread. Closing the window
// ends the program as SIGTERM does.
#include "platform/plat_window.h"

#include "platform/plat_fb.h"

int PLAT_WINDOW_iFitScale(int asked, int screenWidth, int screenHeight) {
  int scale = asked < 1 ? 1 : asked;
  while (scale > 1 && (PLAT_FB_WIDTH * scale > screenWidth || PLAT_FB_HEIGHT * scale > screenHeight)) --scale;
  return scale;
}

#ifdef UNIT_HAVE_SDL2

#include <SDL.h>
#include <csignal>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>
#include <vector>
#include <unistd.h>

#include "platform/plat_keypad.h"
#include "platform/plat_png.h"

namespace {

// PC key -> keypad key code: arrows are the cursor pad, Enter or M is MENU, Escape is
// EXIT, V is VIEW, P is POWER.
int s_keyCode(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP: return PLAT_KEYPAD_iKeyCode("UP");
    case SDLK_DOWN: return PLAT_KEYPAD_iKeyCode("DOWN");
    case SDLK_LEFT: return PLAT_KEYPAD_iKeyCode("LEFT");
    case SDLK_RIGHT: return PLAT_KEYPAD_iKeyCode("RIGHT");
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_m: return PLAT_KEYPAD_iKeyCode("MENU");
    case SDLK_ESCAPE: return PLAT_KEYPAD_iKeyCode("EXIT");
    case SDLK_v: return PLAT_KEYPAD_iKeyCode("VIEW");
    case SDLK_p: return PLAT_KEYPAD_iKeyCode("POWER");
    default: return -1;
  }
}

void s_windowLoop(int scale, std::promise<bool> started) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "window: %s\n", SDL_GetError());
    started.set_value(false);
    return;
  }
  SDL_Rect screen{};
  if (SDL_GetDisplayUsableBounds(0, &screen) == 0 || SDL_GetDisplayBounds(0, &screen) == 0) {
    const int fit = PLAT_WINDOW_iFitScale(scale, screen.w, screen.h);
    if (fit != scale) {
      std::fprintf(stderr, "window: scale %d does not fit the screen (%dx%d), scale %d\n", scale, screen.w,
                   screen.h, fit);
    }
    scale = fit;
  }
  // Pixels are shown unfiltered: each page pixel is a square of scale x scale window pixels.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_Window* pWindow = SDL_CreateWindow("sonarplot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         PLAT_FB_WIDTH * scale, PLAT_FB_HEIGHT * scale, 0);
  SDL_Renderer* pRenderer = pWindow ? SDL_CreateRenderer(pWindow, -1, 0) : nullptr;
  // The page is widened to 8 bits a channel here, as the screenshots are, so the window
  // shows exactly the colours of `unitctl screenshot`.
  SDL_Texture* pTexture =
      pRenderer ? SDL_CreateTexture(pRenderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                    PLAT_FB_WIDTH, PLAT_FB_HEIGHT)
                : nullptr;
  if (pTexture == nullptr) {
    std::fprintf(stderr, "window: %s\n", SDL_GetError());
    if (pRenderer) SDL_DestroyRenderer(pRenderer);
    if (pWindow) SDL_DestroyWindow(pWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    started.set_value(false);
    return;
  }
  started.set_value(true);
  std::vector<uint8_t> rgb(static_cast<size_t>(PLAT_FB_WIDTH) * PLAT_FB_HEIGHT * 3, 0);
  SDL_UpdateTexture(pTexture, nullptr, rgb.data(), PLAT_FB_WIDTH * 3);  // black until a page shows
  uint64_t shownSerial = 0;
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) {
        kill(getpid(), SIGTERM);
      } else if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && !event.key.repeat) {
        int code = s_keyCode(event.key.keysym.sym);
        if (code >= 0) {
          PLAT_KEYPAD_bInject(static_cast<uint16_t>(code), event.type == SDL_KEYDOWN ? 1 : 0);
        }
      }
    }
    uint64_t serial = 0;
    std::shared_ptr<const std::vector<uint16_t>> page = PLAT_FB_pShownPage(&serial);
    if (page && serial != shownSerial) {
      PLAT_PNG_vRgb565ToRgb888(page->data(), page->size(), rgb.data());
      SDL_UpdateTexture(pTexture, nullptr, rgb.data(), PLAT_FB_WIDTH * 3);
      shownSerial = serial;
    }
    SDL_RenderClear(pRenderer);
    SDL_RenderCopy(pRenderer, pTexture, nullptr, nullptr);
    SDL_RenderPresent(pRenderer);
    SDL_Delay(1000 / PLAT_FB_REFRESH_HZ);
  }
}

}  // namespace

bool PLAT_WINDOW_bStart(int scale) {
  std::promise<bool> started;
  std::future<bool> result = started.get_future();
  std::thread(s_windowLoop, scale, std::move(started)).detach();
  return result.get();
}

#else

bool PLAT_WINDOW_bStart(int) { return false; }

#endif
