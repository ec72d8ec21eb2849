#pragma once
// Which SDL renderer to draw with.
#include <string>

namespace gq {

// The renderer for the --renderer value: "software", an SDL render driver's name, or "" for
// SDL's accelerated choice. "" asked for means: the accelerated one where OpenGL runs on a
// real GPU, software where the only OpenGL is a CPU rasteriser (llvmpipe under Xvfb), on which
// the software renderer costs several times less. Call before SDL is initialised: the probe
// runs in a child process, so the OpenGL driver it loads (threads, tens of megabytes) never
// lives in this one.
std::string ChooseRenderer(const std::string& requested);

}  // namespace gq
