#pragma once

namespace gq {

struct Game;
enum class Next;

Next OptionsMenu(Game& g);

}  // namespace gq
