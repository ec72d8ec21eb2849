// gorbel_mkdata: builds the game's four data files from the art sources and renders previews.
//   gorbel_mkdata --art DIR [--out DIR] [--preview DIR]
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "art_checks.h"
#include "catalog.h"
#include "encode.h"
#include "preview.h"

namespace {

using namespace gq::mkdata;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteData(const Art& art, const std::string& dir) {
  std::vector<std::vector<int16_t>> blocks;
  for (size_t i = 0; i < kSprites.size(); ++i) {
    blocks.push_back(EncodeBlock(art.sprites[i], kSprites[i].integers, art.spriteLabels[i]));
  }
  std::vector<std::string> pictures;
  for (size_t i = 0; i < kPictures.size(); ++i) {
    pictures.push_back(ScreenImageFile(art.pictures[i], art.pictureLabels[i]));
  }
  // Everything is made before anything is written, so a fault leaves the old files alone.
  WriteFile(dir + "/" + kSpriteDataFile, SpriteDataText(blocks));
  for (size_t i = 0; i < kPictures.size(); ++i) {
    WriteFile(dir + "/" + kPictures[i].output, pictures[i]);
  }
}

int Usage() {
  std::fprintf(stderr, "usage: gorbel_mkdata --art DIR [--out DIR] [--preview DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string artDir, outDir, previewDir;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    if (arg == "--art") {
      artDir = argv[++i];
    } else if (arg == "--out") {
      outDir = argv[++i];
    } else if (arg == "--preview") {
      previewDir = argv[++i];
    } else {
      return Usage();
    }
  }
  if (artDir.empty() || (outDir.empty() && previewDir.empty())) return Usage();
  try {
    const Art art = ReadArt(artDir);
    // A block that does not fit its container is the first thing to report.
    for (size_t i = 0; i < kSprites.size(); ++i) {
      EncodeBlock(art.sprites[i], kSprites[i].integers, art.spriteLabels[i]);
    }
    const std::vector<std::string> faults = CheckArt(art);
    for (const std::string& f : faults) std::fprintf(stderr, "gorbel_mkdata: %s\n", f.c_str());
    if (!faults.empty()) return 1;
    if (!outDir.empty()) {
      std::filesystem::create_directories(outDir);
      WriteData(art, outDir);
    }
    if (!previewDir.empty()) {
      std::filesystem::create_directories(previewDir);
      WritePreviews(art, previewDir);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gorbel_mkdata: %s\n", e.what());
    return 1;
  }
  return 0;
}
