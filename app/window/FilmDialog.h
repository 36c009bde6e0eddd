// The question of File > "Export Film...": what to sweep, from which value
// to which, in how many frames, with a caption under each frame or not. OK reads and checks the answer; a faulty one
// keeps the dialog open with its message.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "FilmSweep.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class TFilmDialog : public QDialog {
 public:
  // The texts of from and to offered for a subject when it is chosen.
  using TRangeTexts = std::function<std::pair<QString, QString>(TSweepSubject)>;
  // Why a sweep cannot run, or empty.
  using TSweepCheck = std::function<QString(const TSweep&)>;

  TFilmDialog(QWidget* parent, const std::vector<TSweepSubject>& subjects, TRangeTexts rangeTexts,
              TSweepCheck check);

  // The sweep of the last accepted answer.
  const TSweep& Sweep() const { return Answer; }
  void accept() override;

  QComboBox* SubjectBox;
  QLineEdit *FromEdit, *ToEdit;
  QSpinBox* FramesBox;
  QCheckBox* CaptionBox;
  QLabel* MessageLabel;

 private:
  void OfferRange();

  std::vector<TSweepSubject> Subjects;
  TRangeTexts RangeTexts;
  TSweepCheck Check;
  TSweep Answer;
};
