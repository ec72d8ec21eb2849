#pragma once
// F12: a PNG of the picture as the window shows it (Shift+F12: the game's own 320x200
// picture), named after the local time it was taken, written whole or not at all.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "result/result.h"

namespace gq {

// "gorbel-2026-12-20-101530.png" for that time; a second one in the same second gets "-2", and
// so on, so none is overwritten.
std::string ScreenshotPath(const std::string& dir, std::time_t when);

// The PNG file of w x h pixels 0xAARRGGBB (alpha ignored).
Result<std::string> EncodePng(const std::vector<uint32_t>& pixels, int w, int h);

// Writes the screenshot and returns its path; fails with a message naming the file and the
// reason.
Result<std::string> SavePicture(const std::string& dir, const std::vector<uint32_t>& pixels, int w,
                                int h);
Result<std::string> SaveGamePicture(const std::string& dir, const Screen& screen);

}  // namespace gq
