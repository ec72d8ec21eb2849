#include "host/sdl/sdl_video.h"

#include <algorithm>
#include <stdexcept>

#include "host/sdl/picture_layout.h"
#include "platform/palette.h"

namespace gq {
namespace {

constexpr const char* kTitle = "Gorbel QEX";

std::string SdlError(const std::string& what) {
  return what + ": " + SDL_GetError();
}

int RenderDriverIndex(const std::string& name) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && name == info.name) return i;
  }
  return -1;
}

std::string RenderDriverNames() {
  std::string names;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) != 0) continue;
    if (!names.empty()) names += ", ";
    names += info.name;
  }
  return names;
}

// choice: "software", a render driver's name, or "" for SDL's accelerated one.
SDL_Renderer* CreateRenderer(SDL_Window* w, const std::string& choice) {
  const bool software = choice == "software";
  int index = -1;
  if (!choice.empty() && !software) {
    index = RenderDriverIndex(choice);
    if (index < 0) {
      throw std::runtime_error("unknown renderer '" + choice + "' (this build has " +
                               RenderDriverNames() + ")");
    }
  }
  SDL_Renderer* r = nullptr;
  if (!software) {
    r = SDL_CreateRenderer(w, index, index >= 0 ? 0 : SDL_RENDERER_ACCELERATED);
    if (r == nullptr && !choice.empty()) throw std::runtime_error(SdlError("renderer " + choice));
  }
  if (r == nullptr) {
    // The software renderer's window surface must stay a plain X image, not a texture of
    // another (GPU) renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    r = SDL_CreateRenderer(w, RenderDriverIndex("software"), SDL_RENDERER_SOFTWARE);
  }
  if (r == nullptr) throw std::runtime_error(SdlError("no renderer"));
  return r;
}

void MakeFrameTexture(SdlVideo& v) {
  v.frame = SDL_CreateTexture(v.renderer, v.format, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                              kScreenHeight);
  if (v.frame == nullptr) throw std::runtime_error(SdlError("cannot make the picture texture"));
  SDL_SetTextureBlendMode(v.frame, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(v.frame, SDL_ScaleModeNearest);
}

void DropScaled(SdlVideo& v) {
  if (v.scaled != nullptr) SDL_DestroyTexture(v.scaled);
  v.scaled = nullptr;
  v.scaledX = v.scaledY = 0;
}

void DropOutput(SdlVideo& v) {
  if (v.output != nullptr) SDL_DestroyTexture(v.output);
  v.output = nullptr;
  v.scaler = SharpScaler{};
}

// The window outside the picture, in black.
void FillBars(SdlVideo& v, int ow, int oh, const PictureLayout& l) {
  const SDL_Rect bars[4] = {{0, 0, ow, l.y},
                            {0, l.y + l.h, ow, oh - l.y - l.h},
                            {0, l.y, l.x, l.h},
                            {l.x + l.w, l.y, ow - l.x - l.w, l.h}};
  SDL_Rect shown[4];
  int n = 0;
  for (const SDL_Rect& r : bars) {
    if (r.w > 0 && r.h > 0) shown[n++] = r;
  }
  SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
  if (n > 0) SDL_RenderFillRects(v.renderer, shown, n);
}

void DrawOnCpu(SdlVideo& v, int ow, int oh, const PictureLayout& l) {
  if (v.output == nullptr || v.scaler.dstW != l.w || v.scaler.dstH != l.h) {
    DropOutput(v);
    v.output = SDL_CreateTexture(v.renderer, v.format, SDL_TEXTUREACCESS_STREAMING, l.w, l.h);
    if (v.output == nullptr) return;
    SDL_SetTextureBlendMode(v.output, SDL_BLENDMODE_NONE);
    PrepareScaler(v.scaler, kScreenWidth, kScreenHeight, l.w, l.h, l.scaleX, l.scaleY);
    v.outputStale = true;
  }
  if (v.outputStale) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(v.output, nullptr, &pixels, &pitch) != 0) return;
    SharpScale(v.scaler, v.pixels, static_cast<uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(v.output);
    v.outputStale = false;
  }
  FillBars(v, ow, oh, l);
  const SDL_Rect dst{l.x, l.y, l.w, l.h};
  SDL_RenderCopy(v.renderer, v.output, nullptr, &dst);
  SDL_RenderPresent(v.renderer);
}

void Draw(SdlVideo& v) {
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(v.renderer, &ow, &oh);
  const PictureLayout l = LayoutPicture(ow, oh, v.squareAspect, v.maxTexture);
  if (v.cpuScale) {
    DrawOnCpu(v, ow, oh, l);
    return;
  }
  if (SDL_RenderTargetSupported(v.renderer) &&
      (v.scaled == nullptr || l.scaleX != v.scaledX || l.scaleY != v.scaledY)) {
    DropScaled(v);
    v.scaled = SDL_CreateTexture(v.renderer, v.format, SDL_TEXTUREACCESS_TARGET,
                                 kScreenWidth * l.scaleX, kScreenHeight * l.scaleY);
    if (v.scaled != nullptr) {
      v.scaledX = l.scaleX;
      v.scaledY = l.scaleY;
      SDL_SetTextureBlendMode(v.scaled, SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(v.scaled, SDL_ScaleModeLinear);
    }
  }
  SDL_Texture* shown = v.frame;
  if (v.scaled != nullptr && SDL_SetRenderTarget(v.renderer, v.scaled) == 0) {
    SDL_RenderCopy(v.renderer, v.frame, nullptr, nullptr);
    SDL_SetRenderTarget(v.renderer, nullptr);
    shown = v.scaled;
  }
  SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
  SDL_RenderClear(v.renderer);
  const SDL_Rect dst{l.x, l.y, l.w, l.h};
  SDL_RenderCopy(v.renderer, shown, nullptr, &dst);
  SDL_RenderPresent(v.renderer);
}

}  // namespace

void OpenVideo(SdlVideo& v, const SdlOptions& options, const std::string& renderer) {
  v.squareAspect = options.squareAspect;
  WindowSize size = DefaultWindowSize(options.scale, options.squareAspect);
  SDL_Rect usable;
  if (options.scale == 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    // The default size, made smaller on a small desktop.
    for (int scale = 2; scale >= 1 && (size.w > usable.w || size.h > usable.h); --scale) {
      size = DefaultWindowSize(scale, options.squareAspect);
    }
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  v.window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                              size.h, flags);
  if (v.window == nullptr) throw std::runtime_error(SdlError("no display available"));
  SDL_SetWindowMinimumSize(v.window, kScreenWidth, options.squareAspect ? kScreenHeight : 240);

  v.renderer = CreateRenderer(v.window, renderer);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(v.renderer, &info) == 0) {
    v.rendererName = info.name;
    v.maxTexture = std::min(info.max_texture_width, info.max_texture_height);
    v.cpuScale = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  // Textures in the window's own format (when it is a 32-bit RGB one) take the fast paths of
  // the software renderer; the converted pixels fit either layout.
  const Uint32 windowFormat = SDL_GetWindowPixelFormat(v.window);
  v.format =
      windowFormat == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
  MakeFrameTexture(v);
  v.pixels.assign(kScreenWidth * kScreenHeight, 0xFF000000u);
  SDL_UpdateTexture(v.frame, nullptr, v.pixels.data(), kScreenWidth * 4);

  SDL_DisplayMode mode;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(v.window));
  if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 24 &&
      mode.refresh_rate <= 500) {
    v.refreshPeriod = kNanosPerSecond / mode.refresh_rate;
  }
  if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  SDL_ShowWindow(v.window);
  Draw(v);
}

void ShowPicture(SdlVideo& v, const Screen& screen) {
  ConvertToPixels(screen, v.pixels, PixelFormat::Argb8888);
  if (v.cpuScale) {
    v.outputStale = true;
  } else {
    SDL_UpdateTexture(v.frame, nullptr, v.pixels.data(), kScreenWidth * 4);
  }
  Draw(v);
}

void RedrawPicture(SdlVideo& v) {
  Draw(v);
}

void ToggleFullscreen(SdlVideo& v) {
  const bool full = (SDL_GetWindowFlags(v.window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(v.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}

void ResetTextures(SdlVideo& v) {
  DropScaled(v);
  DropOutput(v);
  if (v.frame != nullptr) SDL_DestroyTexture(v.frame);
  MakeFrameTexture(v);
  SDL_UpdateTexture(v.frame, nullptr, v.pixels.data(), kScreenWidth * 4);
}

void CloseVideo(SdlVideo& v) {
  DropScaled(v);
  DropOutput(v);
  if (v.frame != nullptr) SDL_DestroyTexture(v.frame);
  if (v.renderer != nullptr) SDL_DestroyRenderer(v.renderer);
  if (v.window != nullptr) SDL_DestroyWindow(v.window);
  v.frame = nullptr;
  v.renderer = nullptr;
  v.window = nullptr;
}

}  // namespace gq
