// gorbel_floor: the least an SDL2 program can do with the game's window, as a yardstick for
// bench/run. It opens the same window (960x720, hidden until the first picture, software
// renderer, no vsync), makes one 320x200 four-colour frame, scales it once on the CPU to the
// window and presents it with one texture copy, as the game's software path does.
//
//   gorbel_floor             present once, then sleep in the event wait (redraw on expose)
//   gorbel_floor --fps N     present the same frame N times a second
//   gorbel_floor --react     on every key press, show the inverted picture (made beforehand)
//                            or the picture again, presented at once
//
// Ends on SDL_QUIT (window closed, SIGTERM or SIGINT).
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kWindowW = 960;
constexpr int kWindowH = 720;

struct Floor {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // The picture and, for --react, its inverse, both made before the window is shown.
  SDL_Texture* output[2] = {nullptr, nullptr};
  std::vector<uint32_t> frame;
  int shown = 0;
};

// Four CGA colours in bands and a checker, so the picture is not one colour.
std::vector<uint32_t> MakeFrame() {
  const uint32_t colors[4] = {0xFF000000u, 0xFF55FF55u, 0xFFFF5555u, 0xFFFFFF55u};
  std::vector<uint32_t> f(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) f[y * kWidth + x] = colors[((x / 40) + (y / 25)) & 3];
  }
  return f;
}

// Nearest-neighbour scale of the frame into an output texture.
bool Upload(Floor& fl, SDL_Texture* texture, uint32_t flip) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
  for (int y = 0; y < kWindowH; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    const uint32_t* src = fl.frame.data() + (y * kHeight / kWindowH) * kWidth;
    for (int x = 0; x < kWindowW; ++x) row[x] = src[x * kWidth / kWindowW] ^ flip;
  }
  SDL_UnlockTexture(texture);
  return true;
}

void Present(Floor& fl) {
  const SDL_Rect dst{0, 0, kWindowW, kWindowH};
  SDL_RenderCopy(fl.renderer, fl.output[fl.shown], nullptr, &dst);
  SDL_RenderPresent(fl.renderer);
}

int Fail(const char* what) {
  std::fprintf(stderr, "gorbel_floor: %s: %s\n", what, SDL_GetError());
  SDL_Quit();
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int fps = 0;
  bool react = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fps") == 0 && i + 1 < argc) {
      fps = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--react") == 0) {
      react = true;
    } else {
      std::fprintf(stderr, "usage: gorbel_floor [--fps N | --react]\n");
      return 2;
    }
  }

  SDL_SetMainReady();
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("SDL_Init");
  Floor fl;
  fl.window = SDL_CreateWindow("Gorbel QEX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kWindowW, kWindowH,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (fl.window == nullptr) return Fail("window");
  fl.renderer = SDL_CreateRenderer(fl.window, -1, SDL_RENDERER_SOFTWARE);
  if (fl.renderer == nullptr) return Fail("renderer");
  const Uint32 format = SDL_GetWindowPixelFormat(fl.window) == SDL_PIXELFORMAT_RGB888
                            ? SDL_PIXELFORMAT_RGB888
                            : SDL_PIXELFORMAT_ARGB8888;
  fl.frame = MakeFrame();
  for (int i = 0; i < (react ? 2 : 1); ++i) {
    fl.output[i] =
        SDL_CreateTexture(fl.renderer, format, SDL_TEXTUREACCESS_STREAMING, kWindowW, kWindowH);
    if (fl.output[i] == nullptr) return Fail("texture");
    SDL_SetTextureBlendMode(fl.output[i], SDL_BLENDMODE_NONE);
    if (!Upload(fl, fl.output[i], i == 0 ? 0 : 0x00FFFFFFu)) return Fail("texture lock");
  }
  SDL_ShowWindow(fl.window);
  Present(fl);

  const Uint64 period = fps > 0 ? SDL_GetPerformanceFrequency() / fps : 0;
  Uint64 next = SDL_GetPerformanceCounter() + period;
  for (;;) {
    int timeout = -1;
    if (period != 0) {
      const Uint64 now = SDL_GetPerformanceCounter();
      timeout =
          now >= next ? 0 : static_cast<int>((next - now) * 1000 / SDL_GetPerformanceFrequency());
    }
    SDL_Event ev;
    const int got = timeout < 0 ? SDL_WaitEvent(&ev) : SDL_WaitEventTimeout(&ev, timeout);
    if (got != 0) {
      if (ev.type == SDL_QUIT) break;
      if (react && ev.type == SDL_KEYDOWN && ev.key.repeat == 0) {
        fl.shown ^= 1;
        Present(fl);
      } else if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
        Present(fl);
      }
    }
    if (period != 0 && SDL_GetPerformanceCounter() >= next) {
      Present(fl);
      next += period;
    }
  }
  for (SDL_Texture* t : fl.output) {
    if (t != nullptr) SDL_DestroyTexture(t);
  }
  SDL_DestroyRenderer(fl.renderer);
  SDL_DestroyWindow(fl.window);
  SDL_Quit();
  return 0;
}
