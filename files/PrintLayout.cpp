#include "PrintLayout.h"

#include <QFileInfo>
#include <algorithm>

#include "Canvas.h"

namespace {

constexpr int None = -1;

bool IsOpening(char c) { return c == '(' || c == '[' || c == '{'; }
bool IsClosing(char c) { return c == ')' || c == ']' || c == '}'; }
bool IsSeparator(char c) { return c == ',' || c == '.' || c == ':' || c == ';'; }
bool IsLineBreak(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// depth[k]: the bracket depth after the first k characters of body.
std::vector<int> BracketDepths(const std::string& body) {
  std::vector<int> depth(body.size() + 1, 0);
  for (std::size_t k = 1; k <= body.size(); ++k) {
    const char c = body[k - 1];
    depth[k] = depth[k - 1] + (IsOpening(c) ? 1 : 0) - (IsClosing(c) ? 1 : 0);
  }
  return depth;
}

// Positions of body (1-based) after which a line may end.
struct TBreakCandidates {
  int FirstRank = None, SecondRank = None, Blank = None;
};

// The candidate that the character c at position k sets, if any; depthBefore
// and depthAfter are the bracket depths around it.
void NoteCandidate(TBreakCandidates& candidates, char c, int k, int depthBefore, int depthAfter) {
  const bool outside = depthBefore == 0;
  if (c == ' ' && outside) {
    candidates.Blank = k - 1;
  } else if (c == '+' || c == '-') {
    (outside ? candidates.FirstRank : candidates.SecondRank) = k - 1;
  } else if (IsSeparator(c)) {
    (outside ? candidates.FirstRank : candidates.SecondRank) = k;
  } else if (IsClosing(c) && depthBefore == 1 && depthAfter == 0) {
    candidates.SecondRank = k;
  } else if ((c == '*' || c == '/') && outside) {
    candidates.SecondRank = k;
  }
}

// Where a line from lineStart that overflows at position k ends.
int LineEnd(const TBreakCandidates& candidates, int lineStart, int k) {
  for (int candidate : {candidates.FirstRank, candidates.SecondRank, candidates.Blank}) {
    if (candidate > lineStart + 1) return candidate;
  }
  return std::max(k - 1, lineStart + 1);
}

// Writes one line of the block at line position y, on a new page when it
// would fall off this one.
void WriteLine(TCanvas& canvas, int x, int& y, const std::string& line, const TPageFlow& flow) {
  flow.KeepOnPage(y, canvas.TextHeight());
  canvas.TextOut(x, y, line);
}

}  // namespace

void TPageFlow::KeepOnPage(int& y, int lineHeight) const {
  if (!NewPage || y + lineHeight <= Bottom || y <= Top) return;
  NewPage();
  y = Top;
}

TRectangle PrintRect(int W, int H) {
  TRectangle rect;
  rect.Left = W / 10;
  rect.Top = (19 * H) / 140;
  rect.Right = W - rect.Left;
  rect.Bottom = rect.Top + (rect.Right - rect.Left);
  return rect;
}

QString BareFileName(const QString& path, const QString& extension) {
  QString name = QFileInfo(path).fileName();
  const QString ending = "." + extension;
  if (name.size() > ending.size() && name.endsWith(ending, Qt::CaseInsensitive)) name.chop(ending.size());
  return name;
}

TLabelledText SplitAtLabel(const std::string& text) {
  std::size_t sign = text.find('=');
  if (sign == std::string::npos) sign = text.find('<');
  if (sign == std::string::npos) sign = text.find('>');
  TLabelledText parts;
  const std::size_t headLength = sign == std::string::npos ? 0 : std::min(sign + 2, text.size());
  parts.Head = text.substr(0, headLength);
  std::copy_if(text.begin() + headLength, text.end(), std::back_inserter(parts.Body),
               [](char c) { return !IsLineBreak(c); });
  return parts;
}

std::vector<std::string> WrapBody(const std::string& body, int room, const TTextWidth& width) {
  const std::vector<int> depth = BracketDepths(body);
  const int length = static_cast<int>(body.size());
  std::vector<std::string> lines;
  TBreakCandidates candidates;
  int lineStart = 0;
  for (int k = 1; k <= length;) {
    NoteCandidate(candidates, body[k - 1], k, depth[k - 1], depth[k]);
    if (width(body.substr(lineStart, k - lineStart)) <= room) {
      if (k == length) lines.push_back(body.substr(lineStart));
      ++k;
      continue;
    }
    const int end = LineEnd(candidates, lineStart, k);
    lines.push_back(body.substr(lineStart, end - lineStart));
    candidates = {};
    lineStart = end;
    while (lineStart < length && body[lineStart] == ' ') ++lineStart;
    k = lineStart + 1;
  }
  return lines;
}

void PrintWrapped(TCanvas& canvas, const std::string& text, int& y, const TRectangle& rect,
                  int lineStep, const TPageFlow& flow) {
  const TLabelledText parts = SplitAtLabel(text);
  const int indent = parts.Head.empty() ? 0 : canvas.TextWidth(parts.Head);
  const int rectWidth = rect.Right - rect.Left;
  if (parts.Body.empty()) {
    WriteLine(canvas, rectWidth / 2, y, parts.Head, flow);
    y += lineStep;
    return;
  }
  const std::vector<std::string> lines =
      WrapBody(parts.Body, rectWidth - rect.Left - indent,
               [&canvas](const std::string& line) { return canvas.TextWidth(line); });
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 0) {
      WriteLine(canvas, rect.Left, y, parts.Head + lines[i], flow);
    } else {
      WriteLine(canvas, rect.Left + indent, y, lines[i], flow);
    }
    y += lineStep;
  }
  y -= lineStep;
}
