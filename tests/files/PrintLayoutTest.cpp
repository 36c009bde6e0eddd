// The layout of a printed page: the picture rectangle, the printed file name
// and the wrapping of long lines of the text block.
#include <gtest/gtest.h>

#include <QString>
#include <initializer_list>
#include <string>
#include <vector>

#include "Bitmap32.h"
#include "PrintLayout.h"

namespace {

using Lines = std::vector<std::string>;

// Every byte 10 pixels wide, so a room of 100 holds 10 ASCII characters; a
// character of several UTF-8 bytes is as much wider (é 20, 漢 30).
int TenPixelsACharacter(const std::string& text) { return 10 * static_cast<int>(text.size()); }

TEST(PrintRect, PictureIsASquareBelowTheTitleSpace) {
  const struct Case {
    int W, H;
    TRectangle expected;
  } cases[] = {
      {4960, 7016, {496, 952, 4464, 4920}},  // A4 at 600 dpi
      {1000, 1400, {100, 190, 900, 990}},
      {1009, 1399, {100, 189, 909, 998}},  // both divisions truncate
  };
  for (const Case& c : cases) {
    const TRectangle r = PrintRect(c.W, c.H);
    EXPECT_EQ(r.Left, c.expected.Left) << c.W;
    EXPECT_EQ(r.Top, c.expected.Top) << c.W;
    EXPECT_EQ(r.Right, c.expected.Right) << c.W;
    EXPECT_EQ(r.Bottom, c.expected.Bottom) << c.W;
  }
  EXPECT_EQ(PrintRect(4960, 7016).Top * 3 / 13, 219) << "the line unit u";
}

TEST(BareFileName, DropsTheFolderAndTheSurfaceExtensionInAnyCase) {
  const struct Case {
    const char* path;
    const char* printed;
  } cases[] = {
      {"/home/ana/surfaces/torus.oRb", "torus"},
      {"/home/ana/surfaces/torus.ORB", "torus"},
      {"torus.orb", "torus"},
      {"/home/ana/torus.txt", "torus.txt"},
      {"/home/ana/torus.oRb.bak", "torus.oRb.bak"},
      {"/home/ana/a.oRb", "a"},
      {"/home/ana/.oRb", ".oRb"},  // not more than the ending itself
      {"/home/ana/surfaces.oRb/torus", "torus"},
  };
  for (const Case& c : cases) EXPECT_EQ(BareFileName(c.path, "oRb"), c.printed) << c.path;
}

TEST(SplitAtLabel, HeadEndsOneCharacterAfterTheFirstLabelSign) {
  const struct Case {
    const char* text;
    const char* head;
    const char* body;
  } cases[] = {
      {"x(u,v) = v(16 u^5)", "x(u,v) = ", "v(16 u^5)"},
      {"-1  <  u  <  1 ,     -1  <  v  <  1", "-1  < ", " u  <  1 ,     -1  <  v  <  1"},
      {"a > b", "a > ", "b"},
      {"a < b = c", "a < b = ", "c"},  // "=" wins over an earlier "<"
      {"a > b < c", "a > b < ", "c"},  // "<" wins over an earlier ">"
      {"no sign here", "", "no sign here"},
      {"p = ", "p = ", ""},
      {"p =", "p =", ""},
      {"x = a\tb\r\nc d", "x = ", "abc d"},  // tabs and line breaks left out
  };
  for (const Case& c : cases) {
    const TLabelledText parts = SplitAtLabel(c.text);
    EXPECT_EQ(parts.Head, c.head) << c.text;
    EXPECT_EQ(parts.Body, c.body) << c.text;
  }
}

// A body, the room for it and the lines it makes.
struct WrapCase {
  const char* what;
  const char* body;
  int room;
  Lines lines;
};

void ExpectWrapped(std::initializer_list<WrapCase> cases) {
  for (const WrapCase& c : cases) EXPECT_EQ(WrapBody(c.body, c.room, TenPixelsACharacter), c.lines) << c.what;
}

TEST(WrapBody, BreaksByRankThenBlankThenAtTheWidth) {
  ExpectWrapped({
      {"a body that fits stays on one line", "u + v", 100, {"u + v"}},
      {"a line exactly as wide as the room fits", "abcdefghij", 100, {"abcdefghij"}},
      {"a long sum breaks before its last + outside brackets", "u*v + u*v + u*v", 100,
       {"u*v + u*v ", "+ u*v"}},
      {"a break before - counts like one before +", "u*v - u*v - u*v", 100, {"u*v - u*v ", "- u*v"}},
      {"a first-rank break wins over later ones inside brackets", "ab+(c+d+e+f+g)", 100,
       {"ab", "+(c+d+e+f", "+g)"}},
      {"inside brackets a + breaks with second rank", "(aaaa+bbbb+cccc)", 100, {"(aaaa+bbbb", "+cccc)"}},
      {"inside brackets a comma breaks after it", "(aaaa,bbbb,cccc)", 100, {"(aaaa,", "bbbb,cccc)"}},
      {"outside brackets a comma breaks after it", "abcd,efgh,ijkl", 100, {"abcd,efgh,", "ijkl"}},
      {"a point outside brackets is a first-rank break", "12345678.901", 100, {"12345678.", "901"}},
      {"a * or / outside brackets breaks after it", "aaaa*bbbb/cccc", 100, {"aaaa*bbbb/", "cccc"}},
      {"a first-rank break wins over a later * ", "ab+cdefg*hij", 100, {"ab", "+cdefg*hij"}},
      {"a break after the overflowing bracket would overflow: it goes before it", "f(abcdefgh)x", 100,
       {"f(abcdefgh", ")x"}},
      {"a break after the overflowing comma would overflow: it goes before it", "abcdefghij,k", 100,
       {"abcdefghij", ",k"}},
      {"an earlier comma stays the break when a later one overflows", "ab,cdefghi,k", 100, {"ab,", "cdefghi,k"}},
      {"a comma that overflows a short room breaks before it", "abcdef,g", 60, {"abcdef", ",g"}},
      {"without operators the break is before a blank, which is dropped", "alpha beta gamma", 100,
       {"alpha beta", "gamma"}},
      {"blanks inside brackets are no candidates", "(aaa bbb ccc)", 100, {"(aaa bbb c", "cc)"}},
      {"a candidate right after the line start is too early", "a+bcdefghijk", 100, {"a+bcdefghi", "jk"}},
      {"without any candidate the break is before the character that did not fit", "abcdefghijklmn",
       100, {"abcdefghij", "klmn"}},
      {"a later line starts at the depth where it starts", "(aaaaaaaa+bbbbbbbbb)xyz", 100,
       {"(aaaaaaaa", "+bbbbbbbbb", ")xyz"}},
      {"every line takes a character even when none fits", "abc", 5, {"a", "b", "c"}},
      {"a room below zero still ends", "ab", -40, {"a", "b"}},
  });
}

TEST(WrapBody, BreaksBetweenCharactersNeverInsideOne) {
  ExpectWrapped({
      {"CJK ideographs of three bytes", "漢字漢字", 70, {"漢字", "漢字"}},
      {"accented letters of two bytes", "éèêëàâ", 50, {"éè", "êë", "àâ"}},
      {"a letter and its combining accent are one character", "e\u0301e\u0301", 50, {"e\u0301", "e\u0301"}},
      {"a room narrower than one glyph takes a whole character a line", "漢é", 5, {"漢", "é"}},
      {"a break before + lies between characters too", "漢字+字字字", 100, {"漢字", "+字字字"}},
  });
}

// Writing needs fonts, which the test program's application provides.
class PrintWrappedOnCanvas : public ::testing::Test {
 protected:
  // The leftmost inked column in the band of rows [top, top + height).
  static int LeftmostInk(TBitmap& bitmap, int top, int height) {
    for (int x = 0; x < bitmap.Width(); ++x)
      for (int y = top; y < top + height; ++y)
        if (bitmap.Pixel(x, y) != 0xFFFFFF) return x;
    return -1;
  }

  TBitmap Bitmap{800, 400};
  TCanvas& Canvas() { return Bitmap.Canvas(); }
  void SetUp() override {
    Canvas().Brush.Color = ColourOfPixel(0xFFFFFF);
    Canvas().FillRect({0, 0, 800, 400});
    Canvas().Brush.Style = TBrushStyle::Clear;
    Canvas().Font = {"DejaVu Sans", -20, false, false, ColourOfPixel(0x000000)};
  }
};

TEST_F(PrintWrappedOnCanvas, LaterLinesStandUnderTheBodyAndYStaysOnTheLastLine) {
  const TRectangle rect = {20, 10, 420, 410};  // lines may end at 400 - 20 = 380 pixels from 0
  const std::string head = "x(u,v) = ";
  std::string text = head + "u";
  for (int term = 0; term < 12; ++term) text += " + u*v";
  const int lineStep = 40;
  int y = 20;
  PrintWrapped(Canvas(), text, y, rect, lineStep);

  // y is on the last line: every line down to it is inked, none below.
  const int lineCount = 1 + (y - 20) / lineStep;
  ASSERT_GE(lineCount, 3);
  const int indent = Canvas().TextWidth(head);
  // "x" starts the first line at rect.Left; "+" starts the others under the
  // body's first character. Glyphs start a pixel or two after their origin.
  EXPECT_NEAR(LeftmostInk(Bitmap, 20, lineStep), rect.Left, 3);
  for (int line = 1; line < lineCount; ++line) {
    EXPECT_NEAR(LeftmostInk(Bitmap, 20 + line * lineStep, lineStep), rect.Left + indent, 3) << line;
  }
  EXPECT_EQ(LeftmostInk(Bitmap, 20 + lineCount * lineStep, 400 - 20 - lineCount * lineStep), -1)
      << "nothing below the last line";
}

// A line is whole characters: valid UTF-8 that does not begin with an
// accent of the character before it.
bool IsWholeCharacters(const std::string& line) {
  const QString text = QString::fromUtf8(line);
  return text.toStdString() == line && !text.isEmpty() && !text.front().isMark();
}

// A formula of ideographs, measured as the printer measures it: the font
// and the room of an A4 page at 600 dpi.
TEST_F(PrintWrappedOnCanvas, LinesMeasuredByTheCanvasKeepEveryCharacterWhole) {
  constexpr int U = 219;         // the line unit of that page
  constexpr int Room = 2995;     // its width for the body after "x(u,v) = "
  Canvas().Font = {"Helvetica", -((3 * U) / 5), false, false, ColourOfPixel(0x000000)};
  std::string body;
  for (int k = 0; k < 30; ++k) body += "漢";
  body += " + e\u0301t\u00E9";
  const auto width = [this](const std::string& text) { return Canvas().TextWidth(text); };
  const Lines lines = WrapBody(body, Room, width);
  ASSERT_GE(lines.size(), 2u);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_TRUE(IsWholeCharacters(line)) << line;
    joined += line;
  }
  // Nothing is lost but blanks after a break.
  std::erase(body, ' ');
  std::erase(joined, ' ');
  EXPECT_EQ(joined, body);
}

TEST_F(PrintWrappedOnCanvas, AHeadWithoutBodyStandsMidWidthAndMovesYToTheNextLine) {
  const TRectangle rect = {20, 10, 420, 410};
  int y = 20;
  PrintWrapped(Canvas(), "p = ", y, rect, 40);
  EXPECT_EQ(y, 60);
  EXPECT_NEAR(LeftmostInk(Bitmap, 20, 40), 200, 3);
}

// A page with room for three lines, and one too small for a single line:
// every page still takes a line, so printing ends.
TEST_F(PrintWrappedOnCanvas, LinesThatWouldFallOffThePageGoOnAtTheTopOfNewPages) {
  const TRectangle rect = {20, 10, 420, 410};
  std::string text = "x(u,v) = u";
  for (int term = 0; term < 30; ++term) text += " + u*v";
  const int lineStep = 40, top = 20;
  int y = top;
  PrintWrapped(Canvas(), text, y, rect, lineStep);
  const int lines = 1 + (y - top) / lineStep;
  ASSERT_GE(lines, 7);
  const int height = Canvas().TextHeight();
  ASSERT_GT(height, 0);

  const struct Case {
    const char* what;
    int bottom;
    int newPages;
    int lastY;
  } cases[] = {
      {"three lines a page", top + 2 * lineStep + height, (lines - 1) / 3, top + ((lines - 1) % 3) * lineStep},
      {"a line a page", top + height - 1, lines - 1, top},
  };
  for (const Case& c : cases) {
    int newPages = 0;
    const TPageFlow flow{top, c.bottom, [&newPages] { ++newPages; }};
    y = top;
    PrintWrapped(Canvas(), text, y, rect, lineStep, flow);
    EXPECT_EQ(newPages, c.newPages) << c.what;
    EXPECT_EQ(y, c.lastY) << c.what;
  }
}

}  // namespace
