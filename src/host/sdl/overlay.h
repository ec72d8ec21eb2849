#pragma once
// What the desktop host says in the window (paused, help, sound, screenshots, errors, the
// joystick), as panels of text in the 8x8 font, drawn over the picture and never into the
// game's frame buffer. No SDL in here: a panel is plain pixels.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gq {

struct WhoIsPlaying;

// The widest panel line: with its margins a panel is at most 320 pixels wide, so it fits the
// smallest window at scale 1.
inline constexpr int kPanelColumns = 39;

// AtRow: centred on a row of the game's picture (Panel::row), between what a screen shows.
enum class PanelPlace { Centre, Top, Bottom, AtRow };

struct PanelLine {
  std::string text;
  bool heading = false;  // yellow and centred; other lines are white and left-aligned
};

// A button of a panel, in the panel's pixels.
struct PanelButton {
  int x = 0, y = 0, w = 0, h = 0;
};

// A panel: ARGB pixels (0xAARRGGBB), w x h, with its place over the picture.
struct Panel {
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  PanelPlace place = PanelPlace::Centre;
  int row = 0;                       // AtRow: the picture's row (0..199) the panel is centred on
  std::vector<PanelButton> buttons;  // a click on one is a choice
};

// Text as the panels' font draws it, one byte a character: the printable ASCII and the Latin-1
// characters the font draws (the accented letters of French, Spanish, German and Portuguese,
// their quotation marks, the middle dot) as their codes, other accented Latin letters as their
// plain ones (an accent written as a combining mark left out), a space of any width as ' ',
// invisible characters as nothing, anything else '?'.
inline constexpr char kPanelDot = '\xB7';
std::string PanelCharacters(std::string_view utf8);

// Breaks text into lines of at most `columns` characters at blanks; a word longer than a line
// (a long folder name) is broken after a '/' where it can be, else at the line's end.
std::vector<std::string> WrapText(std::string_view text, int columns = kPanelColumns);

// The panels' background, 0xRRGGBB: no picture of the game has it, so a test can find a panel.
inline constexpr uint32_t kPanelBackground = 0x101838;

// Lines as given (each wrapped to kPanelColumns) on a dark, bordered panel.
Panel MakePanel(const std::vector<PanelLine>& lines, PanelPlace place);
// F1 at the question who is playing: the keys that work there (the question says how to answer).
std::vector<PanelLine> AskHelpText(bool newPlayers);

// Where a panel drawn at a whole-number scale goes over a picture at (x, y, w, h): the scale
// is the picture's own (its width over 320, at least 1), made smaller until the panel fits.
struct PanelRect {
  int x = 0, y = 0, w = 0, h = 0;
};
PanelRect PlacePanel(const Panel& p, int x, int y, int w, int h);

// The button of the panel placed at r under the point (x, y) of the window, or -1.
int PanelButtonAt(const Panel& p, const PanelRect& r, int x, int y);

// The question who is playing: its buttons as WhoIsPlaying counts them, the lit one lit. Placed
// in the centre; QuestionColumns is the number of columns its buttons are drawn in.
Panel MakeQuestionPanel(const WhoIsPlaying& q);
int QuestionColumns(const WhoIsPlaying& q);

// The texts.
std::vector<PanelLine> PausedText();
std::vector<PanelLine> HelpText();
std::vector<PanelLine> ErrorText(std::string_view whatWentWrong);
std::vector<PanelLine> JoystickText();
// The window's title, with the host keys in short.
extern const char* const kWindowTitle;
// The title with who is playing and what after the name of the game ("" for none).
std::string WindowTitle(std::string_view playing);

}  // namespace gq
