// Host display window: an SDL2 window that shows the framebuffer's page on display about
// 60 times a second and turns the PC's keys into keypad events. Every SDL call is made on
// the window's own thread. Closing the window ends the program as SIGTERM does.
#include "platform/plat_window.h"

#ifdef UNIT_HAVE_SDL2

#include <SDL.h>
#include <csignal>
#include <cstdio>
#include <future>
#include <thread>
#include <unistd.h>

#include "platform/plat_fb.h"
#include "platform/plat_keypad.h"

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
  SDL_Window* pWindow = SDL_CreateWindow("sonarplot", SDL_WINDOWPOS_UNDEFINED,
                                         SDL_WINDOWPOS_UNDEFINED, PLAT_FB_WIDTH * scale,
                                         PLAT_FB_HEIGHT * scale, 0);
  SDL_Renderer* pRenderer = pWindow ? SDL_CreateRenderer(pWindow, -1, 0) : nullptr;
  SDL_Texture* pTexture =
      pRenderer ? SDL_CreateTexture(pRenderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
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
    std::vector<uint16_t> page = PLAT_FB_vecShownPage();
    SDL_UpdateTexture(pTexture, nullptr, page.data(), PLAT_FB_LINE_LENGTH);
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
