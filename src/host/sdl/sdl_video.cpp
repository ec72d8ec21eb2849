/*
 * Puts the game's picture into an SDL window: a screen is converted once into v.pixels, scaled to
 * the layout the current output size calls for, overlaid with panels and presented. Scaling takes
 * one of two paths, chosen when the renderer is opened: on the CPU into a streaming texture for a
 * software renderer, otherwise through a render target. v.pixels and v.panels stay in memory as
 * the source from which textures are rebuilt. OpenVideo has to come first, since drawing needs its
 * window, renderer and pixels; CloseVideo ends it.
 */
#include "host/sdl/sdl_video.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <stdexcept>

#include "host/sdl/picture_layout.h"
#include "platform/palette.h"

namespace gq {
namespace {

// SDL_GetError holds just the latest message, so call this straight after the call that failed,
// before another SDL call can replace it.
std::string SdlError(const std::string& what) {
  return what + ": " + SDL_GetError();
}

// The result is the index SDL_CreateRenderer takes. The match is exact, and -1 means no driver has
// that name, which SDL_CreateRenderer itself reads as "pick the first that fits the flags".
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
  // A renderer asked for by name must work or the start fails with its error; with an empty choice
  // a failure here is quiet and falls through to the software renderer below.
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

// Nearest sampling keeps the game's pixels as hard-edged blocks when this texture is enlarged.
// Blending is off because the picture is opaque and simply replaces what lies under it.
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

// Resetting the scaler along with the texture keeps the two in step: DrawOnCpu compares the
// scaler's size with the layout to decide whether the texture still fits.
void DropOutput(SdlVideo& v) {
  if (v.output != nullptr) SDL_DestroyTexture(v.output);
  v.output = nullptr;
  v.scaler = SharpScaler{};
}

// The window outside the picture, in black.
void FillBars(SdlVideo& v, int ow, int oh, const PictureLayout& l) {
  // Top, bottom, left, right. For a 1000x720 output with a 960x720 picture at x 20, the top and
  // bottom bars have height 0 and are dropped below, and the left and right ones are 20x720 each.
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
  // The texture is exactly as large as the picture on screen, so a resize that changes the
  // layout's size rebuilds it and marks it stale, as a new texture has no content yet.
  if (v.output == nullptr || v.scaler.dstW != l.w || v.scaler.dstH != l.h) {
    DropOutput(v);
    v.output = SDL_CreateTexture(v.renderer, v.format, SDL_TEXTUREACCESS_STREAMING, l.w, l.h);
    if (v.output == nullptr) return;
    SDL_SetTextureBlendMode(v.output, SDL_BLENDMODE_NONE);
    PrepareScaler(v.scaler, kScreenWidth, kScreenHeight, l.w, l.h, l.scaleX, l.scaleY);
    v.outputStale = true;
  }
  // Scaling is the costly step, so it runs when the picture or its size has changed; a plain
  // redraw copies the finished texture. If the lock fails, the stale mark stays and the next draw
  // tries again.
  if (v.outputStale) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(v.output, nullptr, &pixels, &pitch) != 0) return;
    // SDL gives the pitch in bytes while the scaler counts 32-bit pixels, hence the division by 4.
    SharpScale(v.scaler, v.pixels, static_cast<uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(v.output);
    v.outputStale = false;
  }
  FillBars(v, ow, oh, l);
  const SDL_Rect dst{l.x, l.y, l.w, l.h};
  SDL_RenderCopy(v.renderer, v.output, nullptr, &dst);
}

void MakePanelTextures(SdlVideo& v) {
  for (const Panel& p : v.panels) {
    SDL_Texture* t =
        SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, p.w, p.h);
    if (t != nullptr) {
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
      SDL_UpdateTexture(t, nullptr, p.pixels.data(), p.w * 4);
    }
    // A failed texture is stored as null too: panelTextures[i] must belong to panels[i], and
    // DrawPanels skips the null ones.
    v.panelTextures.push_back(t);
  }
}

void DropPanelTextures(SdlVideo& v) {
  for (SDL_Texture* t : v.panelTextures) {
    if (t != nullptr) SDL_DestroyTexture(t);
  }
  v.panelTextures.clear();
}

void DrawPanels(SdlVideo& v, const PictureLayout& l) {
  for (std::size_t i = 0; i < v.panels.size() && i < v.panelTextures.size(); ++i) {
    if (v.panelTextures[i] == nullptr) continue;
    const PanelRect r = PlacePanel(v.panels[i], l.x, l.y, l.w, l.h);
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(v.renderer, v.panelTextures[i], nullptr, &dst);
  }
}

// Worked out anew for each draw and each hit test, so a resized window needs no stored layout to
// be updated.
PictureLayout CurrentLayout(const SdlVideo& v, int& ow, int& oh) {
  ow = oh = 0;
  SDL_GetRendererOutputSize(v.renderer, &ow, &oh);
  return LayoutPicture(ow, oh, v.squareAspect, v.maxTexture);
}

void DrawPicture(SdlVideo& v, int ow, int oh, const PictureLayout& l) {
  if (v.cpuScale) {
    DrawOnCpu(v, ow, oh, l);
    return;
  }
  // The picture is enlarged in two steps: by whole factors with nearest sampling into this target,
  // then to the final size with linear sampling. With scaleX 3 a 320 pixel wide picture becomes
  // 960 wide first, so just the block edges are softened. The target depends on the factors alone
  // and survives resizes that keep them.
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
  // Without a usable render target the small frame texture is stretched straight to its place.
  SDL_Texture* shown = v.frame;
  if (v.scaled != nullptr && SDL_SetRenderTarget(v.renderer, v.scaled) == 0) {
    SDL_RenderCopy(v.renderer, v.frame, nullptr, nullptr);
    // Drawing must go back to the window before the clear below, which would otherwise wipe the
    // texture just filled.
    SDL_SetRenderTarget(v.renderer, nullptr);
    shown = v.scaled;
  }
  SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
  SDL_RenderClear(v.renderer);
  const SDL_Rect dst{l.x, l.y, l.w, l.h};
  SDL_RenderCopy(v.renderer, shown, nullptr, &dst);
}

// What the back buffer holds after a present is undefined, so each draw paints picture, bars and
// panels again, panels last so that they lie on top.
void Draw(SdlVideo& v) {
  int ow = 0, oh = 0;
  const PictureLayout l = CurrentLayout(v, ow, oh);
  DrawPicture(v, ow, oh, l);
  DrawPanels(v, l);
  SDL_RenderPresent(v.renderer);
}

// Whether a window manager runs on the X display: one names itself on the root window. Other
// video drivers are taken to carry out fullscreen themselves. Xlib is reached through SDL's
// loader, as SDL itself reaches it, so the program links no X library.
bool HasWindowManager(SDL_Window* w) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the version filled in beforehand and fails without it.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(w, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  void* xlib = SDL_LoadObject("libX11.so.6");
  if (xlib == nullptr) return true;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using RootWindow = Window (*)(Display*);
  using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  auto internAtom = reinterpret_cast<InternAtom>(SDL_LoadFunction(xlib, "XInternAtom"));
  auto rootWindow = reinterpret_cast<RootWindow>(SDL_LoadFunction(xlib, "XDefaultRootWindow"));
  auto getProperty = reinterpret_cast<GetProperty>(SDL_LoadFunction(xlib, "XGetWindowProperty"));
  auto xfree = reinterpret_cast<Free>(SDL_LoadFunction(xlib, "XFree"));
  // Doubt counts as a window manager being there: if a function cannot be found, this stays true
  // and SDL's own fullscreen is used.
  bool found = true;
  if (internAtom != nullptr && rootWindow != nullptr && getProperty != nullptr &&
      xfree != nullptr) {
    Display* d = info.info.x11.display;
    const Atom check = internAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // A property that is not set still returns Success, but with no items, so the item count is
    // what tells whether one was found.
    found = getProperty(d, rootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format,
                        &items, &after, &data) == Success &&
            items == 1;
    if (data != nullptr) xfree(data);
  }
  SDL_UnloadObject(xlib);
  return found;
#else
  (void)w;
  return true;
#endif
}

void SetFullscreen(SdlVideo& v, bool on) {
  if (on == v.fullscreen) return;
  v.fullscreen = on;
  if (on) {
    if (HasWindowManager(v.window)) {
      SDL_SetWindowFullscreen(v.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      // Place and size are saved before the window is changed, as they are what leaving fullscreen
      // restores.
      SDL_GetWindowPosition(v.window, &v.windowed.x, &v.windowed.y);
      SDL_GetWindowSize(v.window, &v.windowed.w, &v.windowed.h);
      SDL_Rect display;
      // A negative display index means SDL could not tell, and display 0 is taken. If the bounds
      // fail as well, the flag is taken back and the window is left as it was.
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(v.window)), &display) != 0) {
        v.fullscreen = false;
        return;
      }
      v.ownFullscreen = true;
      SDL_SetWindowBordered(v.window, SDL_FALSE);
      SDL_SetWindowPosition(v.window, display.x, display.y);
      SDL_SetWindowSize(v.window, display.w, display.h);
      SDL_RaiseWindow(v.window);
    }
  } else if (v.ownFullscreen) {
    // Leaving follows the way fullscreen was entered, as recorded in ownFullscreen, without asking
    // again for a window manager.
    v.ownFullscreen = false;
    SDL_SetWindowBordered(v.window, SDL_TRUE);
    SDL_SetWindowSize(v.window, v.windowed.w, v.windowed.h);
    SDL_SetWindowPosition(v.window, v.windowed.x, v.windowed.y);
  } else {
    SDL_SetWindowFullscreen(v.window, 0);
  }
  SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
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
  // The window stays hidden until the renderer and the first black picture are ready, so a failure
  // on the way never flashes an empty window.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  v.window = SDL_CreateWindow(WindowTitle("").c_str(), SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, size.w, size.h, flags);
  if (v.window == nullptr) throw std::runtime_error(SdlError("no display available"));
  SDL_SetWindowMinimumSize(v.window, kScreenWidth, options.squareAspect ? kScreenHeight : 240);

  v.renderer = CreateRenderer(v.window, renderer);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(v.renderer, &info) == 0) {
    v.rendererName = info.name;
    v.maxTexture = std::min(info.max_texture_width, info.max_texture_height);
    // Read from the renderer actually made, so it holds both for software by choice and for
    // software as the fallback.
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
  // A rate of 0 means SDL does not know it; this and other values outside 24 to 500 leave
  // refreshPeriod unchanged. 60 Hz gives 16666666 ns.
  if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 24 &&
      mode.refresh_rate <= 500) {
    v.refreshPeriod = kNanosPerSecond / mode.refresh_rate;
  }
  SDL_ShowWindow(v.window);
  if (options.fullscreen) SetFullscreen(v, true);
  Draw(v);
}

// On the CPU path the frame texture is not touched: the new pixels reach the window through the
// output texture, which the stale mark makes DrawOnCpu refill.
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
  SetFullscreen(v, !v.fullscreen);
}

// The old textures go before the list they match is replaced. Nothing is drawn here; the new
// panels appear with the next draw.
void SetPanels(SdlVideo& v, std::vector<Panel> panels) {
  DropPanelTextures(v);
  v.panels = std::move(panels);
  MakePanelTextures(v);
}

int PanelButtonUnder(const SdlVideo& v, int x, int y) {
  int ow = 0, oh = 0, ww = 0, wh = 0;
  const PictureLayout l = CurrentLayout(v, ow, oh);
  SDL_GetWindowSize(v.window, &ww, &wh);
  // On a display of more pixels than window coordinates, the renderer's are finer.
  if (ww > 0 && wh > 0) {
    // With a 960 wide window on a 1920 wide output, x 100 becomes 200, the units in which the
    // panels are placed.
    x = x * ow / ww;
    y = y * oh / wh;
  }
  for (const Panel& p : v.panels) {
    if (p.buttons.empty()) continue;
    const int b = PanelButtonAt(p, PlacePanel(p, l.x, l.y, l.w, l.h), x, y);
    if (b >= 0) return b;
  }
  return -1;
}

void SetWindowTitle(SdlVideo& v, const std::string& title) {
  if (v.window != nullptr) SDL_SetWindowTitle(v.window, title.c_str());
}

// Scaled afresh from v.pixels at the size now on screen, whichever path draws the window, so the
// result has neither bars nor panels. The rows are packed, w pixels each.
std::vector<uint32_t> ShownPicture(const SdlVideo& v, int& w, int& h) {
  int ow = 0, oh = 0;
  const PictureLayout l = CurrentLayout(v, ow, oh);
  SharpScaler scaler;
  PrepareScaler(scaler, kScreenWidth, kScreenHeight, l.w, l.h, l.scaleX, l.scaleY);
  std::vector<uint32_t> out(static_cast<std::size_t>(l.w) * l.h);
  SharpScale(scaler, v.pixels, out.data(), l.w);
  w = l.w;
  h = l.h;
  return out;
}

// Rebuilds the textures from the pixels and panels kept in memory. The scaled and output textures
// are just dropped, since the next draw makes them when it finds them missing.
void ResetTextures(SdlVideo& v) {
  DropScaled(v);
  DropOutput(v);
  DropPanelTextures(v);
  if (v.frame != nullptr) SDL_DestroyTexture(v.frame);
  MakeFrameTexture(v);
  SDL_UpdateTexture(v.frame, nullptr, v.pixels.data(), kScreenWidth * 4);
  MakePanelTextures(v);
}

// Textures go before the renderer, because destroying a renderer frees its textures and their
// pointers would then dangle; the window goes last. Null pointers are skipped and all are cleared,
// so a second call does nothing.
void CloseVideo(SdlVideo& v) {
  DropScaled(v);
  DropOutput(v);
  DropPanelTextures(v);
  if (v.frame != nullptr) SDL_DestroyTexture(v.frame);
  if (v.renderer != nullptr) SDL_DestroyRenderer(v.renderer);
  if (v.window != nullptr) SDL_DestroyWindow(v.window);
  v.frame = nullptr;
  v.renderer = nullptr;
  v.window = nullptr;
}

}  // namespace gq
