#include "host/sdl/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "host/common/who_is_playing.h"
#include "i18n/language.h"
#include "i18n/translate.h"
#include "platform/font8x8.h"
#include "platform/font8x8_latin1.h"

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

// The window's panels in each language, and in en@long (every text 40 % longer, as the longest
// translations run).
class PanelsIn : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { ASSERT_TRUE(UseLanguage(GetParam(), GORBEL_TEST_LOCALE_DIR)); }
  void TearDown() override { ASSERT_TRUE(UseLanguage("", "")); }
};

constexpr uint32_t kBorderColour = 0xFFFFFF55u;
constexpr uint32_t kBackgroundColour = 0xFF000000u | kPanelBackground;

// The panel's border has nothing drawn over it: no text ran past the panel's sides.
bool FrameWhole(const Panel& p) {
  for (int x = 0; x < p.w; ++x) {
    if (p.pixels[x] != kBorderColour || p.pixels[(p.h - 1) * p.w + x] != kBorderColour) {
      return false;
    }
  }
  for (int y = 0; y < p.h; ++y) {
    if (p.pixels[y * p.w] != kBorderColour || p.pixels[y * p.w + p.w - 1] != kBorderColour) {
      return false;
    }
  }
  return true;
}

// Nothing is drawn in the two columns left and right of each button: no text ran past it.
bool ButtonsHoldTheirText(const Panel& p) {
  for (const PanelButton& b : p.buttons) {
    for (int y = b.y; y < b.y + b.h; ++y) {
      for (int x : {b.x - 2, b.x - 1, b.x + b.w, b.x + b.w + 1}) {
        if (x > 0 && x < p.w - 1 && p.pixels[y * p.w + x] != kBackgroundColour) return false;
      }
    }
  }
  return true;
}

TEST_P(PanelsIn, EveryTextFitsTheSmallestWindowAtScaleOne) {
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
    EXPECT_TRUE(FrameWhole(p)) << text[0].text;
  }
}

TEST_P(PanelsIn, TheHelpsKeysStayInTheirColumn) {
  // Every line of the table (keys, blanks, what they do) fits the panel as it is, so the panel
  // never breaks the table again.
  int tableLines = 0;
  for (const PanelLine& l : HelpText()) {
    if (l.text.find("  ") == std::string::npos) continue;
    ++tableLines;
    EXPECT_LE(PanelCharacters(l.text).size(), static_cast<std::size_t>(kPanelColumns)) << l.text;
  }
  EXPECT_GE(tableLines, 10);
}

TEST_P(PanelsIn, TheQuestionAndItsButtonsHoldTheirTexts) {
  WhoIsPlaying names = AskWhoIsPlaying({"Ana", "Ben", "Cai", "Dara", "Eli", "Flo"}, true);
  WhoIsPlaying typing = names;
  typing.typing = true;
  typing.typed = "Zo\u00eb";
  typing.refusal = Fill(_("That name cannot be used: %s."), {"it is empty"});
  for (const WhoIsPlaying& q : {names, typing}) {
    const Panel p = MakeQuestionPanel(q);
    EXPECT_LE(p.w, 320);
    EXPECT_LE(p.h, 236);
    EXPECT_TRUE(FrameWhole(p)) << q.typing;
    EXPECT_TRUE(ButtonsHoldTheirText(p)) << q.typing;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, PanelsIn,
                         testing::Values("", "de", "es", "fr", "pt", "en@long"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           const std::string code = info.param;
                           return code.empty()        ? std::string("en")
                                  : code == "en@long" ? std::string("en_long")
                                                      : code;
                         });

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

TEST(Panels, TextIsDrawnOneCharacterACharacterOtherAccentedLettersPlain) {
  EXPECT_EQ(PanelCharacters("Ana"), "Ana");
  // The letters of French, Spanish, German and Portuguese as the font draws them; others plain.
  EXPECT_EQ(PanelCharacters("\u00c9lodie \u00b7 Zo\u00eb \u0141ucja \u017bak \u00c5sa"),
            std::string("\xC9lodie ") + kPanelDot + " Zo\xEB Lucja Zak Asa");
  EXPECT_EQ(PanelCharacters("\u00bfGr\u00f6\u00dfe? \u00ab\u00e3\u00e7\u00f1\u00bb"),
            "\xBFGr\xF6\xDF"
            "e? \xAB\xE3\xE7\xF1\xBB");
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

TEST(Panels, EachAccentedLetterHasAGlyphOfItsOwn) {
  // The letters the languages need, each unlike its plain letter and unlike every other glyph.
  const std::u32string needed =
      U"\u00c0\u00c1\u00c2\u00c3\u00c4\u00c7\u00c8\u00c9\u00ca\u00cb\u00cd\u00ce"
      U"\u00cf\u00d1\u00d3\u00d4\u00d5\u00d6\u00da\u00db\u00dc\u00df\u00e0\u00e1"
      U"\u00e2\u00e3\u00e4\u00e7\u00e8\u00e9\u00ea\u00eb\u00ed\u00ee\u00ef\u00f1"
      U"\u00f3\u00f4\u00f5\u00f6\u00f9\u00fa\u00fb\u00fc\u00ff\u00a1\u00bf\u00ab\u00bb";
  std::vector<std::array<uint8_t, 8>> seen(kFont8x8.begin(), kFont8x8.end());
  for (char32_t c : needed) {
    const std::array<uint8_t, 8>* g = Latin1Glyph8x8(c);
    ASSERT_NE(g, nullptr) << static_cast<uint32_t>(c);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), *g), 0) << static_cast<uint32_t>(c);
    seen.push_back(*g);
  }
  EXPECT_EQ(Latin1Glyph8x8(U'\u00c5'), nullptr);  // drawn as its plain letter
  EXPECT_EQ(Latin1Glyph8x8(U'A'), nullptr);       // the font's own
}

}  // namespace
}  // namespace gq
