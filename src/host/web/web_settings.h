#pragma once
// The starting values of a run on the page: the fields the page gives (what it remembers of the
// options menu, then its address), each checked as the command line's are; a refused field is
// told to the page, which shows it as a note.
#include <cstdint>
#include <string>

#include "values/starting_values.h"

namespace gq {

StartingValues PageStartingValues();

// {"skill", "range", "minutes", "joystick", "tables", "ops", and "mode" when adaptive}: the
// values as the "startup" event gives them.
std::string StartingValuesJson(const StartingValues& start);

// The table of settings as the page takes it (gq_web_setting_table).
std::string SettingTableJson();

// Tells the page the head of a new run's recording, from its tick count and starting values.
void TellRunHead(uint32_t ticks, const StartingValues& start);

}  // namespace gq
