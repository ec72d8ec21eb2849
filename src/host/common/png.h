#pragma once
#include <string>

#include "platform/screen.h"
#include "result/result.h"

namespace gq {

// Writes the picture as shown (colour state applied) as a 320x200 PNG; fails with a message
// that names the file and the reason.
Status WritePng(const std::string& path, const Screen& screen);

// Writes the frame buffer as a ScreenImage file: marker 253, segment 0xB800, offset 0, length
// 16384, then all 16,384 bytes.
Status WriteScreenDump(const std::string& path, const Screen& screen);

}  // namespace gq
