#include "host/sdl/overlay.h"

#include <algorithm>

#include "platform/font8x8.h"

namespace gq {
namespace {

constexpr int kGlyph = 8;
constexpr int kLineHeight = 10;  // the glyph and two rows of space
constexpr int kMargin = 4;       // inside the border
constexpr uint32_t kBackground = 0xFF000000u | kPanelBackground;
constexpr uint32_t kBorder = 0xFFFFFF55u;  // the yellow of the game's pictures
constexpr uint32_t kTextColour = 0xFFFFFFFFu;
constexpr uint32_t kHeadingColour = 0xFFFFFF55u;

void DrawGlyph(Panel& p, int x, int y, char c, uint32_t colour) {
  const auto code = static_cast<unsigned char>(c);
  if (code < 32 || code > 126) return;
  const auto& glyph = kFont8x8[code - 32];
  for (int row = 0; row < kGlyph; ++row) {
    for (int col = 0; col < kGlyph; ++col) {
      if ((glyph[row] & (0x80 >> col)) != 0) p.pixels[(y + row) * p.w + x + col] = colour;
    }
  }
}

}  // namespace

const char* const kWindowTitle = "Gorbel QEX - F1 help, P pause, M sound, F11 full screen";

std::vector<std::string> WrapText(std::string_view text, int columns) {
  std::vector<std::string> lines;
  if (text.find('\n') != std::string_view::npos) {
    for (std::size_t start = 0;;) {
      const std::size_t end = text.find('\n', start);
      for (std::string& l : WrapText(text.substr(start, end - start), columns)) {
        lines.push_back(std::move(l));
      }
      if (end == std::string_view::npos) return lines;
      start = end + 1;
    }
  }
  // A line that fits stays as it is, blanks and all.
  if (text.size() <= static_cast<std::size_t>(columns)) return {std::string(text)};
  std::string line;
  auto flush = [&] {
    lines.push_back(line);
    line.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(i, end - i);
    i = end;
    const std::size_t room = line.empty() ? columns : columns - line.size() - 1;
    if (word.size() <= room && static_cast<int>(line.size()) < columns) {
      if (!line.empty()) line += ' ';
      line += word;
      continue;
    }
    if (word.size() <= static_cast<std::size_t>(columns)) {
      flush();
      line = word;
      continue;
    }
    // Longer than a line: broken after the last '/' that fits, or at the line's end.
    if (!line.empty()) flush();
    while (word.size() > static_cast<std::size_t>(columns)) {
      std::size_t cut = word.substr(0, columns).rfind('/');
      cut = cut == std::string_view::npos || cut == 0 ? columns : cut + 1;
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    line = word;
  }
  if (!line.empty() || lines.empty()) flush();
  return lines;
}

Panel MakePanel(const std::vector<PanelLine>& lines, PanelPlace place) {
  struct Row {
    std::string text;
    bool heading;
  };
  std::vector<Row> rows;
  for (const PanelLine& l : lines) {
    for (std::string& t : WrapText(l.text)) rows.push_back({std::move(t), l.heading});
  }
  std::size_t widest = 0;
  for (const Row& r : rows) widest = std::max(widest, r.text.size());
  Panel p;
  p.place = place;
  p.w = static_cast<int>(widest) * kGlyph + 2 * kMargin;
  p.h = static_cast<int>(rows.size()) * kLineHeight - (kLineHeight - kGlyph) + 2 * kMargin;
  p.pixels.assign(static_cast<std::size_t>(p.w) * p.h, kBackground);
  for (int x = 0; x < p.w; ++x) p.pixels[x] = p.pixels[(p.h - 1) * p.w + x] = kBorder;
  for (int y = 0; y < p.h; ++y) p.pixels[y * p.w] = p.pixels[y * p.w + p.w - 1] = kBorder;
  int y = kMargin;
  for (const Row& r : rows) {
    const int textW = static_cast<int>(r.text.size()) * kGlyph;
    int x = r.heading ? (p.w - textW) / 2 : kMargin;
    for (char c : r.text) {
      DrawGlyph(p, x, y, c, r.heading ? kHeadingColour : kTextColour);
      x += kGlyph;
    }
    y += kLineHeight;
  }
  return p;
}

PanelRect PlacePanel(const Panel& p, int x, int y, int w, int h) {
  constexpr int kPictureWidth = 320;
  int scale = std::max(1, w / kPictureWidth);
  while (scale > 1 && (p.w * scale > w || p.h * scale > h)) --scale;
  PanelRect r{0, 0, p.w * scale, p.h * scale};
  r.x = x + (w - r.w) / 2;
  const int gap = 4 * scale;
  switch (p.place) {
    case PanelPlace::Centre:
      r.y = y + (h - r.h) / 2;
      break;
    case PanelPlace::Top:
      r.y = y + gap;
      break;
    case PanelPlace::Bottom:
      r.y = y + h - r.h - gap;
      break;
  }
  return r;
}

std::vector<PanelLine> PausedText() {
  return {{"PAUSED", true},
          {""},
          {"The game is waiting for you."},
          {""},
          {"Press a key or click to go on.", true},
          {""},
          {"F1: help and keys", true}};
}

std::vector<PanelLine> HelpText() {
  return {{"HOW TO PLAY", true},
          {"Each ship has a problem. The gorbel"},
          {"shows a number. Fire when it looks"},
          {"at the ship with that answer."},
          {""},
          {"Space, I or W   fire"},
          {"T               stop this game"},
          {"Ctrl+C          quit"},
          {"Ctrl+P          options (at the start)"},
          {"Other keys      start a game"},
          {""},
          {"P or Pause      pause"},
          {"M               sound on or off"},
          {"F1              this help"},
          {"F11, Alt+Enter  full screen"},
          {"F12             save a picture"},
          {"Shift+F12       save the game's own"},
          {"                320x200 picture"},
          {""},
          {"Press a key or click to go on.", true}};
}

std::vector<PanelLine> ErrorText(std::string_view whatWentWrong) {
  return {{"THE GAME HAS STOPPED", true},
          {std::string(whatWentWrong)},
          {""},
          {"press a key or close the window to quit", true}};
}

std::vector<PanelLine> JoystickText() {
  return {
      {"Joystick control is on, but no joystick or game controller is plugged in. Plug "
       "one in, or at the title press Ctrl+P, then 4 and N."}};
}

}  // namespace gq
