#pragma once
// When the X server goes away (it ended, its machine went down, the remote session closed), Xlib
// learns it in the middle of one of SDL's calls and calls its I/O error handler, which must not
// return: Xlib ends the program with status 1 when it does, and nothing it was writing is
// finished. The handler installed here calls the function given, which finishes what the run
// writes and says why it ends, and then ends the program at once with status.
#include <functional>

namespace gq {

// Installs the handler where libX11 is installed (nothing otherwise); finish is called at most
// once, on the thread that installed it (a loss seen by another of the program's threads waits
// for that one, which sees it as soon as it next asks the display anything).
void OnX11DisplayLost(std::function<void()> finish, int status);

}  // namespace gq
