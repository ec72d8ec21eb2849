#pragma once
// Whether writing one file of a run would overwrite another file it reads or writes.
#include <string>

namespace gq {

// True when writing a would overwrite b (both absolute paths). Devices and pipes (/dev/null, a
// terminal) can be shared; a regular file, or one not there yet under the same name, cannot.
bool WouldOverwrite(const std::string& a, const std::string& b);

}  // namespace gq
