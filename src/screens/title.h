#pragma once

namespace gq {

struct Game;
enum class Next;

Next TitleWait(Game& g);
Next StartNewGame(Game& g);
Next ReturnToTitle(Game& g);
[[noreturn]] void QuitGame(Game& g);

// The wait loop of the title and the score screen: polls a key, then (only in joystick mode)
// the button, until either is there. Leaves the key in g.lastKey.
void WaitForKeyOrButton(Game& g);

}  // namespace gq
