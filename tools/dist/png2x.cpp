// gorbel_png2x: doubles a screenshot for the README, each pixel a 2x2 square.
//   gorbel_png2x IN.png OUT.png
#include <cstdio>
#include <exception>

#include "png_io.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gorbel_png2x IN.png OUT.png\n");
    return 2;
  }
  try {
    gq::dist::WritePng(argv[2], gq::dist::ScaleNearest(gq::dist::ReadPng(argv[1]), 2));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gorbel_png2x: %s\n", e.what());
    return 1;
  }
  return 0;
}
