// SPDX-License-Identifier: GPL-2.0-or-later
// Linked into every test program: its tests, and the programs they start, run in English
// whatever the desktop's language of whoever runs them. A test that wants a language sets it.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kInEnglish = [] {
  unsetenv("LANGUAGE");
  unsetenv("LC_MESSAGES");
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("LANG", "C.UTF-8", 1);
  return true;
}();

}  // namespace
