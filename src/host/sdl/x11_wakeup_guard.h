#pragma once
// SDL wakes a thread waiting for events by sending a message to one of its windows over a
// second connection to the X server. When the window is closed at that moment, the server may
// take the window's destruction first and refuse the message, and Xlib's default handler for
// that refusal ends the program with status 1. This guard lets that one refusal pass (a
// message to a window that is gone). Any other X error, on which Xlib's handler would end the
// program at once, ends the run in order instead: the game in progress ended as when the window
// is closed, the files finished (x11_display_lost.h).
namespace gq {

// Installs the guard where libX11 is installed; to be called before SDL starts its video.
void GuardX11Wakeups();

}  // namespace gq
