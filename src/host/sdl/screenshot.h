#pragma once
// F12: a PNG of the picture as shown, named after the local time it was taken.
#include <ctime>
#include <string>

#include "platform/screen.h"

namespace gq {

// "gorbel-2026-12-20-101530.png" for that time; a second one in the same second gets "-2", and
// so on, so none is overwritten.
std::string ScreenshotPath(const std::string& dir, std::time_t when);

// Writes the screenshot and returns its path; throws std::runtime_error when it cannot.
std::string SaveScreenshot(const std::string& dir, const Screen& screen);

}  // namespace gq
