#pragma once
// When the X server goes away (it ended, its machine went down, the remote session closed), Xlib
// learns it in the middle of one of SDL's calls and calls its I/O error handler, which must not
// return: Xlib ends the program with status 1 when it does, and nothing it was writing is
// finished. The handler installed here calls the function given, which finishes what the run
// writes and says why it ends, and then ends the program at once with status.
//
// Xlib's default handler of an X error ends the program the same way (another program destroying
// the game's window makes one): such an error is handed to the same finish, with what it was.
#include <functional>
#include <string>

namespace gq {

// Installs the handler where libX11 is installed (nothing otherwise); finish is called at most
// once, with why the run ends, on the thread that installed it (a loss seen by another of the
// program's threads waits for that one, which sees it as soon as it next asks the display
// anything).
void OnX11DisplayLost(std::function<void(const std::string& why)> finish, int status);

// An X error after which Xlib would end the program: finishes as a lost display does, with why,
// and ends the program. Returns (false) only when no finish is installed.
bool EndAfterX11Error(const std::string& why);

}  // namespace gq
