#include "host/sdl/overlay.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "host/common/who_is_playing.h"
#include "i18n/translate.h"
#include "names/unicode.h"
#include "platform/font8x8.h"
#include "platform/font8x8_latin1.h"
#include "text/utf8.h"

namespace gq {
namespace {

constexpr int kGlyph = 8;
constexpr int kLineHeight = 10;  // the glyph and two rows of space
constexpr int kTallestPanel = 240;  // the picture of the smallest window is 240 high
constexpr int kMargin = 4;       // inside the border
constexpr uint32_t kBackground = 0xFF000000u | kPanelBackground;
constexpr uint32_t kBorder = 0xFFFFFF55u;  // the yellow of the game's pictures
constexpr uint32_t kTextColour = 0xFFFFFFFFu;
constexpr uint32_t kHeadingColour = 0xFFFFFF55u;

// The plain letters of U+00C0..U+017F, in order, for those the font has no glyph of.
constexpr std::string_view kPlainLetters =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSs"
    "SsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

void DrawGlyph(Panel& p, int x, int y, char c, uint32_t colour) {
  const auto code = static_cast<unsigned char>(c);
  const std::array<uint8_t, 8>* found =
      code >= 32 && code <= 126 ? &kFont8x8[code - 32] : Latin1Glyph8x8(code);
  if (found == nullptr) return;
  const auto& glyph = *found;
  for (int row = 0; row < kGlyph; ++row) {
    for (int col = 0; col < kGlyph; ++col) {
      if ((glyph[row] & (0x80 >> col)) != 0) p.pixels[(y + row) * p.w + x + col] = colour;
    }
  }
}

}  // namespace

namespace {

// Clips to the panel, so a rectangle may reach past its edges.
void FillRect(Panel& p, int x, int y, int w, int h, uint32_t colour) {
  for (int j = std::max(0, y); j < std::min(p.h, y + h); ++j) {
    for (int i = std::max(0, x); i < std::min(p.w, x + w); ++i) p.pixels[j * p.w + i] = colour;
  }
}

// The border lies inside the rectangle, one pixel thick, and so covers the outermost pixels of a
// fill of the same size.
void Frame(Panel& p, int x, int y, int w, int h, uint32_t colour) {
  FillRect(p, x, y, w, 1, colour);
  FillRect(p, x, y + h - 1, w, 1, colour);
  FillRect(p, x, y, 1, h, colour);
  FillRect(p, x + w - 1, y, 1, h, colour);
}

void DrawText(Panel& p, int x, int y, std::string_view text, uint32_t colour) {
  for (char c : text) {
    DrawGlyph(p, x, y, c, colour);
    x += kGlyph;
  }
}

// At most `columns` characters, the end cut off behind "..." when longer.
std::string Fitted(std::string text, int columns) {
  if (static_cast<int>(text.size()) <= columns) return text;
  // Needs at least 3 columns. The narrowest button that cuts a name has room for 7 characters:
  // four letters and the dots.
  return text.substr(0, columns - 3) + "...";
}

// The question's measures, in panel pixels.
constexpr int kQuestionWidth = 320;   // the widest panel
constexpr int kQuestionHeight = 236;  // the picture of the smallest window is 240 high
constexpr int kButtonPadding = 8;     // left and right of a button's text
constexpr int kButtonGap = 4;         // between buttons
constexpr int kMostColumns = 4;
constexpr uint32_t kButtonColour = 0xFF283468u;

// Even the lowest button, 12 pixels, leaves two rows above and below the 8-pixel glyph.
int ButtonHeight(int rows) {
  return rows <= 6 ? 20 : rows <= 9 ? 16 : 12;  // smaller with many names, to fit
}

std::vector<std::string> ListHint() {
  return WrapText(PanelCharacters(
      _("Click your name, or choose it with the arrow keys (or type its first letters) and "
        "press Enter.")));
}

// Panel characters (Latin-1 codes) written back as UTF-8, for a line wrapped here that a panel
// takes as text.
std::string PanelToUtf8(std::string_view panel) {
  std::string out;
  for (char c : panel) AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

// Where the buttons begin: under the heading and the hint.
int ButtonsTop(int hintLines) {
  return kMargin + kLineHeight * (1 + hintLines) + kLineHeight / 2;
}

// The size w x h is that of one button, not of the whole grid.
struct ButtonGrid {
  int columns = 1, w = 0, h = 0;
};

// The names' buttons: in as many columns as show every name whole, and in more (the longest
// names cut short) when the rows would not fit the smallest window.
ButtonGrid NameButtons(const WhoIsPlaying& q) {
  // Someone else has a row of its own under the names.
  int widest = 0;
  for (const std::string& name : q.names) {
    // Measured in panel characters rather than UTF-8 bytes, since an accented letter takes two
    // bytes but one glyph.
    widest = std::max(widest, static_cast<int>(PanelCharacters(name).size()));
  }
  const int room = kQuestionWidth - 2 * kMargin;
  // An empty roster is laid out as if it had one name, which keeps it to one column.
  const int count = std::max<int>(1, q.names.size());
  ButtonGrid g;
  for (int columns = 1; columns <= kMostColumns; ++columns) {
    // The widest a button can be when this many share the row: 312 for one column, 154 for two,
    // 101 for three and 75 for four.
    const int most = (room - (columns - 1) * kButtonGap) / columns;
    g.columns = columns;
    g.w = std::min(widest * kGlyph + 2 * kButtonPadding, most);
    const int rows = (count + columns - 1) / columns + (q.newPlayers ? 1 : 0);
    g.h = ButtonHeight(rows);
    // With the three-line hint, rows of 16 pixels (button and gap) fit up to 11 times: 49 + 176 +
    // 4 = 229. Twelve would need 245, so another column is tried.
    const bool fits =
        ButtonsTop(static_cast<int>(ListHint().size())) + rows * (g.h + kButtonGap) + kMargin <=
        kQuestionHeight;
    // Goes on while one more column would still show the longest name whole. Ten letters need 96
    // pixels: three columns offer 101, four just 75, so a roster of three or more names that fits
    // stops at three. There are never more columns than names on this path.
    const bool wider =
        columns < kMostColumns && columns < count &&
        widest * kGlyph + 2 * kButtonPadding <= (room - columns * kButtonGap) / (columns + 1);
    if (fits && !wider) return g;
  }
  // Reached when even four columns are too tall; the panel then grows past the height of the
  // smallest window.
  return g;
}

}  // namespace

std::string PanelCharacters(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    bool invalid = false;
    const char32_t cp = NextUtf8(utf8, i, invalid);
    if (invalid) {
      out += '?';
      continue;
    }
    const unicode::CharacterKind kind = unicode::KindOf(cp);
    if (kind == unicode::CharacterKind::Space) {
      out += ' ';  // a no-break space, or one of another width, as a space
    } else if ((cp >= 32 && cp <= 126) || Latin1Glyph8x8(cp) != nullptr) {
      out += static_cast<char>(cp);
    } else if (kind == unicode::CharacterKind::Mark || kind == unicode::CharacterKind::Invisible) {
      // An accent written after its letter leaves the letter plain; an invisible character shows
      // nothing.
    } else if (cp >= 0xC0 && cp < 0xC0 + kPlainLetters.size()) {
      out += kPlainLetters[cp - 0xC0];
    } else {
      out += '?';
    }
  }
  return out;
}

// Uses the same layout as the drawing, so a move by a row from the keyboard matches the rows on
// screen. It describes the names' grid even while a name is being typed.
int QuestionColumns(const WhoIsPlaying& q) {
  return NameButtons(q).columns;
}

Panel MakeQuestionPanel(const WhoIsPlaying& q) {
  std::vector<std::string> above = {PanelCharacters(_("WHO IS PLAYING?"))};
  std::vector<std::string> hint;
  std::vector<PanelButton> buttons;
  std::vector<std::string> texts;
  int field = 0;  // the typed name's line, in text rows after the hint
  const int width = kQuestionWidth;
  if (q.typing) {
    hint =
        WrapText(PanelCharacters(_("Type your name, then press Enter (Esc: back to the names).")));
    field = 1;
    if (!q.refusal.empty()) {
      for (std::string& l : WrapText(PanelCharacters(q.refusal))) hint.push_back(std::move(l));
    }
    texts = {PanelCharacters(_("OK")), PanelCharacters(_("Back"))};
  } else {
    hint = ListHint();
  }
  const ButtonGrid grid = q.typing ? ButtonGrid{2, 8 * kGlyph, ButtonHeight(1)} : NameButtons(q);
  if (!q.typing) {
    for (int i = 0; i < ButtonCount(q); ++i) {
      const std::string text = PanelCharacters(ButtonText(q, i));
      texts.push_back(IsSomeoneElse(q, i) ? text
                                          : Fitted(text, (grid.w - 2 * kButtonPadding) / kGlyph));
    }
  }
  const int columns = grid.columns;
  // The names (or OK and Back) in the grid; someone else in a row of its own.
  const int inGrid = q.typing ? 2 : static_cast<int>(q.names.size());
  const int rows = (inGrid + columns - 1) / columns + (!q.typing && q.newPlayers ? 1 : 0);
  const int buttonH = grid.h;
  const int buttonW = grid.w;
  const int fieldH = field ? kGlyph + 8 : 0;
  const int top = ButtonsTop(static_cast<int>(hint.size()));
  const int buttonsTop = top + (field ? fieldH + kLineHeight : 0);
  Panel p;
  p.place = PanelPlace::Centre;
  p.w = width;
  p.h = buttonsTop + rows * (buttonH + kButtonGap) - kButtonGap + kMargin + 2;
  p.pixels.assign(static_cast<std::size_t>(p.w) * p.h, kBackground);
  Frame(p, 0, 0, p.w, p.h, kBorder);
  int y = kMargin;
  DrawText(p, (p.w - static_cast<int>(above[0].size()) * kGlyph) / 2, y, above[0], kHeadingColour);
  y += kLineHeight;
  for (const std::string& l : hint) {
    DrawText(p, kMargin, y, l, kTextColour);
    y += kLineHeight;
  }
  if (field) {
    // The name so far, its end in view, with the cursor after it.
    constexpr int kFieldColumns = (kQuestionWidth - 2 * kMargin) / kGlyph - 2;
    std::string shown = PanelCharacters(q.typed) + "_";
    if (static_cast<int>(shown.size()) > kFieldColumns) {
      shown = shown.substr(shown.size() - kFieldColumns);
    }
    FillRect(p, kMargin, top, p.w - 2 * kMargin, fieldH, 0xFF000000u);
    Frame(p, kMargin, top, p.w - 2 * kMargin, fieldH, kTextColour);
    DrawText(p, kMargin + kGlyph, top + 4, shown, kTextColour);
  }
  const int rowW = columns * buttonW + (columns - 1) * kButtonGap;
  const int left = (p.w - rowW) / 2;
  for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
    PanelButton b{left + (i % columns) * (buttonW + kButtonGap),
                  buttonsTop + (i / columns) * (buttonH + kButtonGap), buttonW, buttonH};
    if (i == inGrid) {
      // Someone else, across the grid's width (and at least its text's).
      const int w = std::max(rowW, static_cast<int>(texts[i].size()) * kGlyph + 2 * kButtonPadding);
      b = {(p.w - w) / 2, buttonsTop + (rows - 1) * (buttonH + kButtonGap), w, buttonH};
    }
    const bool lit = !q.typing && i == q.chosen;
    FillRect(p, b.x, b.y, b.w, b.h, lit ? kHeadingColour : kButtonColour);
    Frame(p, b.x, b.y, b.w, b.h, lit ? kHeadingColour : kTextColour);
    const int textW = static_cast<int>(texts[i].size()) * kGlyph;
    DrawText(p, b.x + (b.w - textW) / 2, b.y + (b.h - kGlyph) / 2, texts[i],
             lit ? kBackground : kTextColour);
    buttons.push_back(b);
  }
  p.buttons = std::move(buttons);
  return p;
}

// Undoes the placing: subtracts the panel's corner and divides by the scale, so a click 90 pixels
// in at scale 3 is panel column 30. Gaps between buttons and points outside give -1.
int PanelButtonAt(const Panel& p, const PanelRect& r, int x, int y) {
  if (p.w <= 0 || r.w <= 0) return -1;
  const int scale = std::max(1, r.w / p.w);
  const int px = (x - r.x) / scale, py = (y - r.y) / scale;
  // Division rounds towards zero, so at scale 2 a point one pixel left of the panel would count as
  // column 0 without this test.
  if (x < r.x || y < r.y) return -1;
  for (std::size_t i = 0; i < p.buttons.size(); ++i) {
    const PanelButton& b = p.buttons[i];
    if (px >= b.x && px < b.x + b.w && py >= b.y && py < b.y + b.h) return static_cast<int>(i);
  }
  return -1;
}

const char* const kWindowTitle = "Gorbel QEX - F1 help, P pause, M sound, F11 full screen";

std::string WindowTitle(std::string_view playing) {
  const std::string keys = _("F1 help, P pause, M sound, F11 full screen");
  if (playing.empty()) return "Gorbel QEX - " + keys;
  return "Gorbel QEX - " + std::string(playing) + " - " + keys;
}

// Fills each line word by word and always returns at least one line, so an empty text still takes
// up a row. Needs columns of at least 1: with 0 the loop that breaks long words would never
// shorten them. Once a text has to be wrapped, runs of blanks shrink to one.
std::vector<std::string> WrapText(std::string_view text, int columns) {
  std::vector<std::string> lines;
  if (text.find('\n') != std::string_view::npos) {
    // Each piece is free of newlines, so the recursion goes one level deep, and an empty piece
    // comes back as a blank line.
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
    // The second test matters for a full line: 39 - 39 - 1 wraps round to a huge unsigned room
    // that any word would fit.
    if (word.size() <= room && static_cast<int>(line.size()) < columns) {
      if (!line.empty()) line += ' ';
      line += word;
      continue;
    }
    if (word.size() <= static_cast<std::size_t>(columns)) {
      // The line cannot be empty here, since a word of this size would have fitted an empty one.
      flush();
      line = word;
      continue;
    }
    // Longer than a line: broken after the last '/' that fits, or at the line's end.
    if (!line.empty()) flush();
    while (word.size() > static_cast<std::size_t>(columns)) {
      std::size_t cut = word.substr(0, columns).rfind('/');
      // The '/' stays at the end of its line. With 10 columns "/home/some/folder" becomes
      // "/home/", "some/" and "folder". A '/' found just at the start is passed over, as it would
      // leave a line with nothing else on it.
      cut = cut == std::string_view::npos || cut == 0 ? columns : cut + 1;
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    // The rest stays open, so the next word can follow it on the same line.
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
    for (std::string& t : WrapText(PanelCharacters(l.text))) {
      rows.push_back({std::move(t), l.heading});
    }
  }
  std::size_t widest = 0;
  for (const Row& r : rows) widest = std::max(widest, r.text.size());
  // A blank line is half a line high; lines a row closer when the panel would be taller than
  // the smallest window (longer words in some languages make more lines).
  auto height = [&](int lineHeight) {
    int h = 2 * kMargin - (lineHeight - kGlyph);
    for (const Row& r : rows) h += r.text.empty() ? kLineHeight / 2 : lineHeight;
    return h;
  };
  const int lineHeight = height(kLineHeight) <= kTallestPanel ? kLineHeight : kLineHeight - 1;
  Panel p;
  p.place = place;
  p.w = static_cast<int>(widest) * kGlyph + 2 * kMargin;
  p.h = height(lineHeight);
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
    y += r.text.empty() ? kLineHeight / 2 : lineHeight;
  }
  return p;
}

// A panel 312 by 206 over a picture of 960 by 600 starts at scale 3, is 618 high there, and drops
// to 2. Scale 1 is kept even if the panel is still too large.
PanelRect PlacePanel(const Panel& p, int x, int y, int w, int h) {
  constexpr int kPictureWidth = 320;
  constexpr int kPictureHeight = 200;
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
    case PanelPlace::AtRow:
      // Row 190 of a picture 600 high is at 570; a panel 150 high would begin at 495 and is held
      // at 450. The inner max keeps the upper bound from falling below the lower one, which
      // std::clamp does not allow, so a panel taller than the picture starts at its top.
      r.y = std::clamp(y + p.row * h / kPictureHeight - r.h / 2, y, std::max(y, y + h - r.h));
      break;
  }
  return r;
}

std::vector<PanelLine> PausedText() {
  // TRANSLATORS: a panel's heading is in capitals, as the game's own headings are.
  return {{_("PAUSED"), true},
          {""},
          {_("The game is waiting for you.")},
          {""},
          {_("Press a key or click to go on."), true},
          {""},
          {_("F1: help and keys"), true}};
}

namespace {

struct KeyLine {
  const char* keys;  // empty: a blank line
  const char* what;
};

// The help's keys, a line each: the keys in a column as wide as the widest, what they do
// beside them (wrapped under itself when long).
constexpr KeyLine kHelpKeys[] = {
    // TRANSLATORS: the keys as the keyboards name them (Space, Ctrl, Shift, Alt, Enter).
    {N_("Space, I or W"), N_("fire")},
    {"T", N_("stop this game")},
    {N_("Ctrl+C"), N_("quit")},
    {N_("Ctrl+P"), N_("options (at the start)")},
    {N_("Other keys"), N_("start a game")},
    {"", ""},
    {N_("P or Pause"), N_("pause")},
    {"M", N_("sound on or off")},
    {"F1", N_("this help")},
    {N_("F11, Alt+Enter"), N_("full screen")},
    {"F12", N_("save a picture")},
    {N_("Shift+F12"), N_("save the game's own 320x200 picture")},
};

}  // namespace

namespace {

// Keys and what they do, a line each: the keys in a column as wide as the widest, what they do
// beside them (wrapped under itself when long).
template <std::size_t N>
void AddKeyLines(const KeyLine (&keyLines)[N], std::vector<PanelLine>& lines) {
  std::size_t keysWidth = 0;
  for (const KeyLine& k : keyLines) {
    if (*k.keys != '\0') keysWidth = std::max(keysWidth, PanelCharacters(_(k.keys)).size());
  }
  const std::size_t column = std::min<std::size_t>(keysWidth + 2, kPanelColumns / 2);
  for (const KeyLine& k : keyLines) {
    if (*k.keys == '\0') {
      lines.push_back({""});
      continue;
    }
    // Wrapped as the panel draws them, a character a column.
    const std::string keys = PanelCharacters(_(k.keys));
    const std::vector<std::string> what =
        WrapText(PanelCharacters(_(k.what)), kPanelColumns - static_cast<int>(column));
    std::string line = keys;
    if (keys.size() + 1 > column) {
      // Keys wider than the column: what they do on the lines under them.
      lines.push_back({PanelToUtf8(keys)});
      line.clear();
    }
    for (const std::string& w : what) {
      line.append(column - line.size(), ' ');
      lines.push_back({PanelToUtf8(line + w)});
      line.clear();
    }
  }
}

// The keys at the question who is playing.
constexpr KeyLine kAskKeys[] = {
    {N_("F11, Alt+Enter"), N_("full screen")},
    {N_("Ctrl+C"), N_("quit")},
    {"F1", N_("hide this help")},
};

}  // namespace

std::vector<PanelLine> AskHelpText(bool newPlayers) {
  // TRANSLATORS: a panel's heading is in capitals, as the game's own headings are.
  std::vector<PanelLine> lines = {{_("KEYS"), true}};
  if (newPlayers) lines.push_back({_("Not on the list? Someone else.")});
  AddKeyLines(kAskKeys, lines);
  return lines;
}

std::vector<PanelLine> HelpText() {
  std::vector<PanelLine> lines = {
      {_("HOW TO PLAY"), true},
      {_("Each ship has a problem. The gorbel shows a number. Fire when it looks at the ship "
         "with that answer.")},
      {""}};
  AddKeyLines(kHelpKeys, lines);
  lines.push_back({""});
  lines.push_back({_("Press a key or click to go on."), true});
  return lines;
}

std::vector<PanelLine> ErrorText(std::string_view whatWentWrong) {
  return {{_("THE GAME HAS STOPPED"), true},
          {std::string(whatWentWrong)},
          {""},
          {_("press a key or close the window to quit"), true}};
}

std::vector<PanelLine> JoystickText() {
  return {
      {_("Joystick control is on, but no joystick or game controller is plugged in. Plug "
         "one in, or at the title press Ctrl+P, then 4 and N.")}};
}

}  // namespace gq
