// The drawing operations that run most in play, each on a busy screen: the 56x27 ship block
// (drawn, wiped and captured at odd columns), the gorbel's fire line, the ship field box, a menu
// line and the conversion of the whole picture that every present does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/palette.h"
#include "platform/screen.h"
#include "platform/sprite.h"

namespace gq {
namespace {

constexpr int kShipPixels = 56;
constexpr int kShipRows = 27;
// The capture buffer's container: 402 bytes.
constexpr std::size_t kCaptureIntegers = 201;
// An odd column, so every row is shifted across byte boundaries.
constexpr int kShipX = 57;
constexpr int kShipY = 85;

Screen BusyScreen() {
  Screen s;
  SetGraphicsMode(s);
  SetColors(s, 0, 0);
  std::mt19937 random(7);
  for (uint8_t& b : s.bytes) b = static_cast<uint8_t>(random());
  return s;
}

SpriteBlock ShipBlock() {
  SpriteBlock block(kCaptureIntegers);
  block.words[0] = 2 * kShipPixels;
  block.words[1] = kShipRows;
  std::mt19937 random(11);
  const std::size_t rowBytes = (2 * kShipPixels + 7) / 8;
  for (std::size_t i = 0; i < rowBytes * kShipRows; ++i) {
    block.SetByte(4 + i, static_cast<uint8_t>(random()));
  }
  return block;
}

void BM_DrawSprite(benchmark::State& state) {
  const auto mode = static_cast<CombineMode>(state.range(0));
  Screen s = BusyScreen();
  const SpriteBlock block = ShipBlock();
  for (auto _ : state) {
    DrawSprite(s, block, kShipX, kShipY, mode);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(s.bytes.data());
  state.SetItemsProcessed(state.iterations() * kShipPixels * kShipRows);
}
BENCHMARK(BM_DrawSprite)
    ->ArgName("mode")
    ->Arg(static_cast<int>(CombineMode::Xor))
    ->Arg(static_cast<int>(CombineMode::Copy))
    ->Arg(static_cast<int>(CombineMode::CopyInverted))
    ->Arg(static_cast<int>(CombineMode::Or))
    ->Arg(static_cast<int>(CombineMode::And));

void BM_CaptureSprite(benchmark::State& state) {
  const Screen s = BusyScreen();
  SpriteBlock block(kCaptureIntegers);
  for (auto _ : state) {
    CaptureSprite(s, kShipX, kShipY, kShipX + kShipPixels - 1, kShipY + kShipRows - 1, block);
    benchmark::DoNotOptimize(block.words.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kShipPixels * kShipRows);
}
BENCHMARK(BM_CaptureSprite);

void BM_DrawFireLine(benchmark::State& state) {
  Screen s = BusyScreen();
  int color = 2;
  for (auto _ : state) {
    DrawLine(s, 206, 113, 57, 85, color);
    color ^= 2;  // drawn, then erased in colour 0, as the shot does
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(s.bytes.data());
}
BENCHMARK(BM_DrawFireLine);

void BM_FillShipField(benchmark::State& state) {
  Screen s = BusyScreen();
  for (auto _ : state) {
    FillBox(s, 0, 0, 190, 183, 3);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(s.bytes.data());
  state.SetItemsProcessed(state.iterations() * 191 * 184);
}
BENCHMARK(BM_FillShipField);

void BM_PrintMenuLine(benchmark::State& state) {
  Screen s = BusyScreen();
  for (auto _ : state) {
    SetTextCursor(s, 8, 6);
    PrintText(s, "1.  SKILL LEVEL 1..9", false);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(s.bytes.data());
}
BENCHMARK(BM_PrintMenuLine);

void BM_ConvertToPixels(benchmark::State& state) {
  const auto format = static_cast<PixelFormat>(state.range(0));
  const Screen s = BusyScreen();
  std::vector<uint32_t> out(kScreenWidth * kScreenHeight);
  for (auto _ : state) {
    ConvertToPixels(s, out, format);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kScreenWidth * kScreenHeight);
}
BENCHMARK(BM_ConvertToPixels)
    ->ArgName("rgba")
    ->Arg(static_cast<int>(PixelFormat::Argb8888))
    ->Arg(static_cast<int>(PixelFormat::Rgba8888));

}  // namespace
}  // namespace gq

BENCHMARK_MAIN();
