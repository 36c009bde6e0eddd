// The layout of a printed page: the square picture rectangle and the text
// block around it, with long lines wrapped at operators and brackets.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "Vectors.h"

class TCanvas;

// The picture rectangle of a page W x H printer pixels large: a square whose
// sides keep a tenth of the page width free left and right, and whose top
// lies at about 13.6 % of the page height.
TRectangle PrintRect(int W, int H);

// path without its folder and, when its name ends in "." + extension in any
// case and has more than that, without that ending too.
QString BareFileName(const QString& path, const QString& extension);

// A text split after its label sign (the first "=", else the first "<", else
// the first ">"): the head ends with the sign and the character after it; the
// body is the rest without tabs and line breaks. No sign: all is body.
struct TLabelledText {
  std::string Head;
  std::string Body;
};
TLabelledText SplitAtLabel(const std::string& text);

// The width of a text as the canvas that writes it measures it.
using TTextWidth = std::function<int(const std::string& text)>;

// Cuts body into lines no wider than room where possible. A line that does
// not fit ends, by preference, before a "+" or "-" or after a "," "." ":" or
// ";" outside brackets; else before such a "+" or "-" or after such a
// punctuation mark inside brackets, after a bracket that closes to depth 0 or
// after a "*" or "/" outside brackets; else before a blank outside brackets;
// else before the character that did not fit. Every line takes at least one
// character, even when not one fits; blanks after a break are dropped. body
// is UTF-8, and a character is what a reader sees as one (an accented letter
// written as a letter and its accent, too): no line ends inside one.
std::vector<std::string> WrapBody(const std::string& body, int room, const TTextWidth& width);

// How the lines of a text block run over the pages: a line that would reach
// below Bottom goes on at Top of a new page. Without NewPage (one page
// only, or no page at all) every line stays where it is.
struct TPageFlow {
  int Top = 0;
  int Bottom = 0;
  std::function<void()> NewPage;

  // Moves y, the line position of a line lineHeight high, to the top of a
  // new page when the line would not fit above Bottom. A line at the top
  // stays, so that every page takes at least one line.
  void KeepOnPage(int& y, int lineHeight) const;
};

// Writes text at line position y in one or more lines of rect's block, lines
// lineStep apart; later lines stand under the body's start on the first one.
// Lines end where rect.Left plus their width stays within the width of rect.
// y is left on the last line written; a text with nothing after its head is
// written from the middle of that width and leaves y on the next line. A
// line that would fall off the page goes on on a new page, as flow says.
void PrintWrapped(TCanvas& canvas, const std::string& text, int& y, const TRectangle& rect,
                  int lineStep, const TPageFlow& flow = {});
