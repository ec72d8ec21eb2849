#pragma once
// The starting values of a run on the page: the fields the page gives (what it remembers of the
// options menu, then its address), each checked as the command line's are; a refused field is
// told to the page, which shows it as a note.
#include "values/starting_values.h"

namespace gq {

StartingValues PageStartingValues();

}  // namespace gq
