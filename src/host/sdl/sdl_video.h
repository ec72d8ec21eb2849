#pragma once
// The window and the picture in it.
#include <cstdint>
#include <string>
#include <vector>

#include "host/sdl/overlay.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/sdl_include.h"
#include "host/sdl/sharp_scale.h"
#include "platform/clock.h"
#include "platform/screen.h"

namespace gq {

struct SdlVideo {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::string rendererName;
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  // With a GPU: the 320x200 picture, drawn nearest-neighbour at whole multiples into `scaled`,
  // which is drawn linearly into the window.
  SDL_Texture* frame = nullptr;
  SDL_Texture* scaled = nullptr;
  int scaledX = 0, scaledY = 0;
  // With the software renderer, the same scale done in one pass on the CPU into `output`, which
  // is copied one to one (SDL's own linear stretch costs several milliseconds a frame).
  bool cpuScale = false;
  SDL_Texture* output = nullptr;
  SharpScaler scaler;
  bool outputStale = true;
  int maxTexture = 0;
  bool squareAspect = false;
  std::vector<uint32_t> pixels;
  Nanos refreshPeriod = kNanosPerSecond / 60;
  // The host's panels over the picture, and their textures.
  std::vector<Panel> panels;
  std::vector<SDL_Texture*> panelTextures;
  // Fullscreen as the program set it. Without a window manager nobody carries out SDL's
  // fullscreen request, so the window itself is moved over the display and put back after.
  bool fullscreen = false;
  bool ownFullscreen = false;
  SDL_Rect windowed{};
};

// Opens the window and its renderer (as ChooseRenderer gave it) on the initialised video
// subsystem. Throws std::runtime_error.
void OpenVideo(SdlVideo& v, const SdlOptions& options, const std::string& renderer);
// Takes in the picture and shows it.
void ShowPicture(SdlVideo& v, const Screen& screen);
// Shows the picture taken in last again (the window was exposed or resized).
void RedrawPicture(SdlVideo& v);
void ToggleFullscreen(SdlVideo& v);
// The panels shown over the picture from now on (in drawing order).
void SetPanels(SdlVideo& v, std::vector<Panel> panels);
// The button of a panel under the point (x, y) of the window (in SDL's window coordinates), or
// -1.
int PanelButtonUnder(const SdlVideo& v, int x, int y);
// The window's title.
void SetWindowTitle(SdlVideo& v, const std::string& title);
// The picture as the window shows it (its shape and scale, without the bars or the panels):
// 0xAARRGGBB pixels, w x h.
std::vector<uint32_t> ShownPicture(const SdlVideo& v, int& w, int& h);
// The renderer lost its textures (a device reset): make them again.
void ResetTextures(SdlVideo& v);
void CloseVideo(SdlVideo& v);

}  // namespace gq
