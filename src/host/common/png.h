#pragma once
#include <string>

#include "platform/screen.h"

namespace gq {

// Writes the picture as shown (colour state applied) as a 320x200 PNG. Returns false and sets
// error when the file cannot be written.
bool WritePng(const std::string& path, const Screen& screen, std::string* error = nullptr);

// Writes the frame buffer as a ScreenImage file: marker 253, segment 0xB800, offset 0, length
// 16384, then all 16,384 bytes.
bool WriteScreenDump(const std::string& path, const Screen& screen, std::string* error = nullptr);

}  // namespace gq
