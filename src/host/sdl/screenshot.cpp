#include "host/sdl/screenshot.h"

#include <filesystem>
#include <stdexcept>

#include "host/common/png.h"

namespace gq {

std::string ScreenshotPath(const std::string& dir, std::time_t when) {
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "gorbel-%Y-%m-%d-%H%M%S", &local);
  const std::filesystem::path folder = std::filesystem::path(dir.empty() ? "." : dir);
  std::filesystem::path path = folder / (std::string(stamp) + ".png");
  for (int n = 2; std::filesystem::exists(path); ++n) {
    path = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  }
  return path.string();
}

std::string SaveScreenshot(const std::string& dir, const Screen& screen) {
  std::string path = ScreenshotPath(dir, std::time(nullptr));
  std::string error;
  if (!WritePng(path, screen, &error)) throw std::runtime_error(error);
  return path;
}

}  // namespace gq
