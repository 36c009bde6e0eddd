/*
 * Makes the caption of a film frame and adds it in a strip below the picture. FrameCaption only
 * builds the text; CaptionedFrame paints it on a new, taller image and leaves the given frame
 * unchanged.
 */
#include "FilmCaption.h"

#include <QFont>
#include <QPainter>
#include <QStringList>

#include "CriticalRadii.h"

namespace {

// The radius is r, as the print and the fields name it; a parameter its own
// letter.
const char* const SubjectLetters[] = {"r", "p", "q", "r", "s"};
constexpr int ValueDecimals = 4;
const char* const KindSeparator = "   ";
const char* const CaptionFont = "Sans Serif";
constexpr int CaptionPixels = 16;
constexpr int LightGround = 128;

}  // namespace

QString FrameCaption(TSweepSubject subject, double value, const std::vector<TCriticalRadius>& rows) {
  // The subject's number indexes SubjectLetters, so that array must keep the order of the
  // enumerators.
  QString caption =
      QString("%1 = %2").arg(SubjectLetters[static_cast<int>(subject)]).arg(value, 0, 'f', ValueDecimals);
  if (subject != TSweepSubject::Radius) return caption;
  QStringList kinds;
  // The radius must equal a row's exactly, not just to the four decimals shown. Two saddles at the
  // same radius name the kind once.
  for (const TCriticalRadius& row : rows)
    if (row.Radius == value && !kinds.contains(CriticalKindName(row))) kinds.append(CriticalKindName(row));
  if (!kinds.isEmpty()) caption += KindSeparator + kinds.join(", ");
  return caption;
}

QImage CaptionedFrame(const QImage& frame, const QString& caption) {
  QImage captioned(frame.width(), frame.height() + CaptionStripHeight, QImage::Format_RGB32);
  // The bottom left pixel is taken as the ground, so the strip continues the picture's lower edge.
  const QColor ground = frame.pixelColor(0, frame.height() - 1);
  captioned.fill(ground);
  QPainter painter(&captioned);
  painter.drawImage(0, 0, frame);
  QFont font(CaptionFont);
  font.setPixelSize(CaptionPixels);
  painter.setFont(font);
  painter.setPen(qGray(ground.rgb()) < LightGround ? Qt::white : Qt::black);
  painter.drawText(QRect(0, frame.height(), frame.width(), CaptionStripHeight), Qt::AlignCenter, caption);
  return captioned;
}
