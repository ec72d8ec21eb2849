// libFuzzer entry: see fuzz_checks.h.
#include <cstdio>
#include <cstdlib>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string problem = gq::fuzz::CheckRecordLines(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "record_lines: %s\n", problem.c_str());
    // Aborting makes libFuzzer report the input as a crash; a message alone would let the run go
    // on.
    std::abort();
  }
  return 0;
}
