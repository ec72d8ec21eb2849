#pragma once
// Remembers the options menu's choices: told every line of the game's trace (as a listener of
// it), it saves each value chosen in the menu (the "setting" events) into the settings file at
// once, so that it is the next run's starting value.
#include <functional>
#include <string>
#include <string_view>

namespace gq {

class MenuChoiceSaver {
 public:
  // report is told of every save that fails (the message names the file and the reason).
  using Report = std::function<void(const std::string&)>;
  MenuChoiceSaver(std::string path, Report report);

  // One line of the trace, without its line end. Never throws.
  void Line(std::string_view line);

 private:
  std::string path_;
  Report report_;
};

}  // namespace gq
