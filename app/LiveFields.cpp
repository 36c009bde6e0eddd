// Live redraw from the fields of p, q, r, s, the sphere's centre and its
// radius: once a surface is drawn, every key release that changed one of
// them draws everything again, and any such key release marks "Draw" as
// pending.
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <exception>
#include <iterator>

#include "EventHook.h"
#include "FBasicSurfForm.h"
#include "ResStrings.h"

namespace {

const QColor PendingCaptionColour(0xFF, 0x00, 0x00);

// The fields of p, q, r, s, the centre's u and v and the radius.
constexpr int LiveTags[] = {TBasicSurfForm::ParamMinTag(0) + 1, TBasicSurfForm::ParamMinTag(1) + 1,
                            TBasicSurfForm::ParamMinTag(2) + 1, TBasicSurfForm::ParamMinTag(3) + 1,
                            TBasicSurfForm::TagCentreU,         TBasicSurfForm::TagCentreV,
                            TBasicSurfForm::TagRadius};

}  // namespace

void TBasicSurfForm::ConnectLiveFields() {
  for (int tag : LiveTags) {
    QLineEdit* field = EditWithTag(tag);
    new TEventHook(field, [this, field](QEvent* event) {
      if (event->type() == QEvent::KeyRelease) OnChangeEditField(field);
      return false;
    });
  }
}

// A centre or radius text that is no number disables "Draw" silently; the
// next key release that changes one of the fields enables it again.
void TBasicSurfForm::OnChangeEditField(QObject* Sender) {
  const auto* field = qobject_cast<QLineEdit*>(Sender);
  if (field == nullptr || !field->isModified()) return;
  const QString text = field->text();
  const int tag = field->property("Tag").toInt();
  DrawButton->setEnabled(true);
  SetDrawButtonColour(PendingCaptionColour);
  DrawButton->setText(ResStrings::sDraw);

  if (std::ranges::find(LiveTags, tag) == std::end(LiveTags) || !SurfaceReady) return;
  try {
    if (!text.isEmpty()) {
      if (tag == TagCentreU) CentreUV.u = EvaluateFieldText(text);
      if (tag == TagCentreV) CentreUV.v = EvaluateFieldText(text);
      if (tag == TagRadius) Radius = EvaluateFieldText(text);
      if (tag == TagCentreU || tag == TagCentreV || tag == TagRadius) EditFStrings[tag] = text;
    }
    OnDrawIt();
  } catch (const std::exception&) {
    DrawButton->setEnabled(false);
    SetDrawButtonColour(PendingCaptionColour);
  }
}
