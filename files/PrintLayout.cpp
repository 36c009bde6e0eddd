#include "PrintLayout.h"

#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "Canvas.h"

namespace {

constexpr int None = -1;

bool IsOpening(char c) { return c == '(' || c == '[' || c == '{'; }
bool IsClosing(char c) { return c == ')' || c == ']' || c == '}'; }
bool IsSeparator(char c) { return c == ',' || c == '.' || c == ':' || c == ';'; }
bool IsLineBreak(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// depth[k]: the bracket depth after the first k bytes of body.
std::vector<int> BracketDepths(const std::string& body) {
  std::vector<int> depth(body.size() + 1, 0);
  for (std::size_t k = 1; k <= body.size(); ++k) {
    const char c = body[k - 1];
    depth[k] = depth[k - 1] + (IsOpening(c) ? 1 : 0) - (IsClosing(c) ? 1 : 0);
  }
  return depth;
}

// The bytes of the UTF-8 sequence that starts at position b of text; a byte
// that starts none is a character of its own.
int SequenceLength(const std::string& text, std::size_t b) {
  const auto lead = static_cast<unsigned char>(text[b]);
  int length = 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  }
  if (b + length > text.size()) return 1;
  for (int i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[b + i]) & 0xC0) != 0x80) return 1;
  return length;
}

// Byte positions of body where its characters (grapheme clusters: a letter
// with its accents, a CJK ideograph) begin, and its end: the only places a
// line may break.
std::vector<int> CharacterBounds(const std::string& body) {
  std::vector<int> sequenceStarts;
  std::vector<qsizetype> utf16Starts;
  QString text;
  for (std::size_t b = 0; b < body.size(); b += SequenceLength(body, b)) {
    sequenceStarts.push_back(static_cast<int>(b));
    utf16Starts.push_back(text.size());
    text += QString::fromUtf8(body.data() + b, SequenceLength(body, b));
  }
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  std::vector<int> bounds;
  for (std::size_t i = 0; i < sequenceStarts.size(); ++i) {
    characters.setPosition(utf16Starts[i]);
    if (characters.isAtBoundary()) bounds.push_back(sequenceStarts[i]);
  }
  bounds.push_back(static_cast<int>(body.size()));
  return bounds;
}

// Byte positions of body after which a line may end.
struct TBreakCandidates {
  int FirstRank = None, SecondRank = None, Blank = None;
};

// The candidate that the character from start to end, beginning with c, sets,
// if any; depthBefore and depthAfter are the bracket depths around it.
void NoteCandidate(TBreakCandidates& candidates, char c, int start, int end, int depthBefore, int depthAfter) {
  const bool outside = depthBefore == 0;
  if (c == ' ' && outside) {
    candidates.Blank = start;
  } else if (c == '+' || c == '-') {
    (outside ? candidates.FirstRank : candidates.SecondRank) = start;
  } else if (IsSeparator(c)) {
    (outside ? candidates.FirstRank : candidates.SecondRank) = end;
  } else if (IsClosing(c) && depthBefore == 1 && depthAfter == 0) {
    candidates.SecondRank = end;
  } else if ((c == '*' || c == '/') && outside) {
    candidates.SecondRank = end;
  }
}

// The candidates a line may end at when the character from start on does not
// fit: those it set itself only when they lie before it, such as a break
// before a +, and otherwise the ones it replaced.
TBreakCandidates BeforeCharacter(const TBreakCandidates& noted, const TBreakCandidates& before, int start) {
  const auto pick = [start](int candidate, int earlier) { return candidate <= start ? candidate : earlier; };
  return {pick(noted.FirstRank, before.FirstRank), pick(noted.SecondRank, before.SecondRank),
          pick(noted.Blank, before.Blank)};
}

// Where a line whose first character ends at firstEnd ends when the
// character from overflowStart on does not fit.
int LineEnd(const TBreakCandidates& candidates, int firstEnd, int overflowStart) {
  for (int candidate : {candidates.FirstRank, candidates.SecondRank, candidates.Blank}) {
    if (candidate > firstEnd) return candidate;
  }
  return std::max(overflowStart, firstEnd);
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
  const std::vector<int> bounds = CharacterBounds(body);  // character k is bounds[k] to bounds[k + 1]
  const std::size_t count = bounds.size() - 1;
  const auto text = [&body](int from, int to) { return body.substr(from, to - from); };
  const auto isBlank = [&](std::size_t k) { return bounds[k + 1] - bounds[k] == 1 && body[bounds[k]] == ' '; };
  std::vector<std::string> lines;
  TBreakCandidates candidates;
  std::size_t lineStart = 0;
  for (std::size_t k = 0; k < count;) {
    const int start = bounds[k], end = bounds[k + 1];
    const TBreakCandidates before = candidates;
    NoteCandidate(candidates, body[start], start, end, depth[start], depth[end]);
    if (width(text(bounds[lineStart], end)) <= room) {
      if (k + 1 == count) lines.push_back(text(bounds[lineStart], end));
      ++k;
      continue;
    }
    const int lineEnd = LineEnd(BeforeCharacter(candidates, before, start), bounds[lineStart + 1], start);
    lines.push_back(text(bounds[lineStart], lineEnd));
    candidates = {};
    lineStart = static_cast<std::size_t>(std::lower_bound(bounds.begin(), bounds.end(), lineEnd) - bounds.begin());
    while (lineStart < count && isBlank(lineStart)) ++lineStart;
    k = lineStart;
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
