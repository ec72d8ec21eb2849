#include "host/sdl/overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace gq
