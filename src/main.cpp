#include <iostream>
#include <string>
#include <vector>

#include "cli.h"
#include "run.h"

#ifndef GORBEL_VERSION
#define GORBEL_VERSION "1.0.0"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<gq::CommandLine> c = gq::ParseCommandLine(args, error);
  if (!c) {
    std::cerr << "gorbel: " << error << " (try --help)\n";
    return 2;
  }
  if (c->help) {
    std::cout << gq::kUsage;
    return 0;
  }
  if (c->version) {
    std::cout << "gorbel " << GORBEL_VERSION << "\n";
    return 0;
  }
  return gq::RunGorbel(*c);
}
