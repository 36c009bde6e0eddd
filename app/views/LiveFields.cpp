// Live redraw from the fields of p, q, r, s, the sphere's centre and its
// radius: once a surface is drawn, every key release that changed one of
// them draws everything again, and any such key release marks "Draw" as
// pending.
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <exception>
#include <iterator>
#include <span>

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
// Those of p, q, r and s come first.
constexpr std::span<const int> ParameterTags(LiveTags, 4);

bool IsLiveTag(int tag) { return std::ranges::find(LiveTags, tag) != std::end(LiveTags); }
bool IsParameterTag(int tag) { return std::ranges::find(ParameterTags, tag) != ParameterTags.end(); }

// The start of a number as it is typed: a sign, digits with a point or a
// comma, and perhaps the "e" of an exponent and its sign. The formulas know
// no exponents, so a number typed with one is named as miswritten once the
// exponent's digits come.
const QRegularExpression NumberStart(R"(^\s*[+-]?([0-9]*[.,]?[0-9]*|([0-9]+[.,]?[0-9]*|[.,][0-9]+)[eE][+-]?)\s*$)");

// A number typed only in part, such as "-", ".", "-.", "2." or "1e-": it
// does not read as a number, but it is no fault of the user's yet.
bool NumberBeingTyped(const QString& text) {
  if (!NumberStart.match(text).hasMatch()) return false;
  try {
    EvaluateFieldText(text);
    return false;
  } catch (const std::exception&) {
    return true;
  }
}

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

// A centre or radius text that is no number, and a parameter's text while a
// number is being typed in it, disable "Draw" silently; the next key release
// that changes one of the fields enables it again. A parameter's text that
// can never become a number goes on to the reading, which names its fault.
void TBasicSurfForm::OnChangeEditField(QObject* Sender) {
  const auto* field = qobject_cast<QLineEdit*>(Sender);
  if (field == nullptr || !field->isModified()) return;
  const QString text = field->text();
  const int tag = field->property("Tag").toInt();
  DrawButton->setEnabled(true);
  SetDrawButtonColour(PendingCaptionColour);
  DrawButton->setText(ResStrings::sDraw);

  if (!IsLiveTag(tag) || !Cut.SurfaceReady) return;
  const auto notANumberYet = [this] {
    DrawButton->setEnabled(false);
    SetDrawButtonColour(PendingCaptionColour);
  };
  // An emptied field is a number not typed yet, which a Draw would name.
  if (text.trimmed().isEmpty() || (IsParameterTag(tag) && NumberBeingTyped(text))) {
    notANumberYet();
    return;
  }
  try {
    if (!IsParameterTag(tag)) EvaluateFieldText(text);
  } catch (const std::exception&) {
    notANumberYet();
    return;
  }
  // Outside the guard: a failure of the draw itself, such as a curve that
  // runs into points that cannot be evaluated, is reported as the "Draw"
  // button reports it, not taken for a text that is no number yet.
  OnDrawIt();
}

// A cut or a paste through the Edit menu changes a field as typing does: in
// a live field it counts as a key release there.
void TBasicSurfForm::EditFieldByMenu(QLineEdit* field, void (QLineEdit::*edit)()) {
  (field->*edit)();
  if (IsLiveTag(field->property("Tag").toInt())) OnChangeEditField(field);
}
