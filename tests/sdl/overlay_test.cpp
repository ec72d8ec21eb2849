#include "host/sdl/overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/who_is_playing.h"

namespace gq {
namespace {

TEST(WrapText, KeepsWhatFitsAndBreaksTheRestWithinTheWidth) {
  struct Case {
    std::string text;
    int columns;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Space, I or W   fire", 39, {"Space, I or W   fire"}},  // blanks kept
      {"one two three", 7, {"one two", "three"}},
      {"a\nb", 39, {"a", "b"}},
      {"", 39, {""}},
      {"in /home/child/games/gorbel-qex/data/ now",
       16,
       {"in", "/home/child/", "games/", "gorbel-qex/data/", "now"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapText(c.text, c.columns), c.lines) << c.text;
  }
}

TEST(Panels, EveryTextFitsTheSmallestWindowAtScaleOne) {
  // The smallest window shows the picture 320 wide and 240 high.
  const std::vector<std::vector<PanelLine>> texts = {
      PausedText(), HelpText(), JoystickText(),
      ErrorText("The game file GORBEL1.SCR is not in the folder "
                "/home/someone/a/rather/long/folder/name/for/the/game/files.")};
  for (const auto& text : texts) {
    const Panel p = MakePanel(text, PanelPlace::Centre);
    EXPECT_LE(p.w, 320) << text[0].text;
    EXPECT_LE(p.h, 240) << text[0].text;
    EXPECT_EQ(p.pixels.size(), static_cast<std::size_t>(p.w) * p.h);
  }
}

TEST(Panels, TakeThePicturesScaleAndShrinkToFit) {
  const Panel p =
      MakePanel({{"PAUSED", true}, {"Press a key or click to go on."}}, PanelPlace::Centre);
  // A 960x720 picture is three times 320: the panel is drawn three times over, centred.
  PanelRect r = PlacePanel(p, 0, 0, 960, 720);
  EXPECT_EQ(r.w, 3 * p.w);
  EXPECT_EQ(r.h, 3 * p.h);
  EXPECT_EQ(r.x, (960 - r.w) / 2);
  EXPECT_EQ(r.y, (720 - r.h) / 2);
  // Letterboxed at (160, 0): the panel stays over the picture.
  r = PlacePanel(p, 160, 0, 640, 480);
  EXPECT_EQ(r.w, 2 * p.w);
  EXPECT_GE(r.x, 160);
  // Too tall for the picture's scale: smaller.
  const Panel help = MakePanel(HelpText(), PanelPlace::Bottom);
  r = PlacePanel(help, 0, 0, 1280, 400);
  EXPECT_LE(r.h, 400);
  EXPECT_EQ(r.y + r.h, 400 - 4 * (r.w / help.w));
}

TEST(Panels, TextIsDrawnOneCharacterACharacterAccentedLettersPlain) {
  EXPECT_EQ(PanelCharacters("Ana"), "Ana");
  EXPECT_EQ(PanelCharacters("\u00c9lodie \u00b7 Zo\u00eb \u0141ucja \u017bak"),
            std::string("Elodie ") + kPanelDot + " Zoe Lucja Zak");
  EXPECT_EQ(PanelCharacters("\u263a\U0001F600x"), "??x");  // one '?' a character
  // Accents written as marks, invisible characters and no-break spaces: a roster's names show as
  // they read, never as '?'.
  EXPECT_EQ(PanelCharacters("Zoe\u0308\u200b\u00a0Ana\ufeff"), "Zoe Ana");
  // A line of 39 characters with a dot and accents still fits on one line of a panel.
  const std::string line = "Playing as Zo\u00eb \u00b7 tables 7, 8 \u00b7 adaptive";
  EXPECT_EQ(MakePanel({{line, true}}, PanelPlace::AtRow).h, MakePanel({{"x"}}, PanelPlace::Top).h);
}

TEST(Panels, AtARowThePanelIsCentredOnThePicturesRowAndStaysOverIt) {
  Panel p = MakePanel({{"Playing as Ana", true}}, PanelPlace::AtRow);
  p.row = 120;
  PanelRect r = PlacePanel(p, 0, 0, 960, 720);  // scale 3: row 120 is at 432
  EXPECT_EQ(r.y + r.h / 2, 432);
  p.row = 199;
  r = PlacePanel(p, 0, 60, 960, 600);
  EXPECT_EQ(r.y + r.h, 660);
}

// A click in the middle of each button of the question, at the window's scale, is that button;
// the panel fits the smallest window's width.
TEST(Panels, TheQuestionsButtonsAreWhereTheyAreDrawn) {
  for (const bool typing : {false, true}) {
    WhoIsPlaying q = AskWhoIsPlaying(
        {"Ana", "Ben", "Cai", "Dara", "Bartholomew Cornelius Fitzwilliam Smyth"}, true);
    q.typing = typing;
    q.columns = QuestionColumns(q);
    const Panel p = MakeQuestionPanel(q);
    EXPECT_LE(p.w, 320);
    ASSERT_EQ(static_cast<int>(p.buttons.size()), typing ? 2 : ButtonCount(q));
    const PanelRect r = PlacePanel(p, 100, 0, 960, 720);
    const int scale = r.w / p.w;
    for (int i = 0; i < static_cast<int>(p.buttons.size()); ++i) {
      const PanelButton& b = p.buttons[i];
      EXPECT_GE(b.h * scale, 36) << "too small to click: button " << i;
      EXPECT_EQ(PanelButtonAt(p, r, r.x + (b.x + b.w / 2) * scale, r.y + (b.y + b.h / 2) * scale),
                i);
    }
    EXPECT_EQ(PanelButtonAt(p, r, r.x + 1, r.y + 1), -1);
    EXPECT_EQ(PanelButtonAt(p, r, r.x - 5, r.y + r.h / 2), -1);
  }
  // A class of 30, one name long: in more columns, all within the smallest window's picture
  // (320x240), someone else on a row of its own.
  std::vector<std::string> names;
  for (int i = 0; i < 29; ++i) names.push_back("Kid" + std::to_string(i));
  names.push_back("Bartholomew Fitzwilliam");
  WhoIsPlaying q = AskWhoIsPlaying(names, true);
  q.columns = QuestionColumns(q);
  EXPECT_GE(q.columns, 3);
  const Panel p = MakeQuestionPanel(q);
  EXPECT_LE(p.h, 240);
  ASSERT_EQ(p.buttons.size(), 31u);
  for (const PanelButton& b : p.buttons) {
    EXPECT_LE(b.x + b.w, p.w);
    EXPECT_LE(b.y + b.h, p.h);
  }
  EXPECT_GT(p.buttons[30].y, p.buttons[29].y);
  EXPECT_GE(p.buttons[30].w, 12 * 8);  // "Someone else" whole
}

}  // namespace
}  // namespace gq
