/*
 * Lets the user choose a family, its range and the number of samples, and shows the diagram
 * computed for them in the background. A choice calls Changed, whose owner is expected to read
 * Settings and pass a request to Follow. Follow starts the run, Computed shows its diagram or why
 * there is none, and Confirmed later adds the result of the certified search. Asked holds the
 * request being followed, Shown its finished diagram and Confirmation its check; a new request
 * clears the last two.
 */
#include "CriticalRadiiDiagramWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <exception>
#include <utility>

#include "SurfaceDocument.h"

namespace {

const char* const WindowCaption = "Critical Radii Diagram";
// The families in the order of their subjects.
const char* const FamilyCaptions[] = {"centre's u", "centre's v", "p", "q", "r", "s"};
const char* const ComputingText = "Computing the diagram...";
const char* const CancelledText = "Cancelled. Compute asks for the diagram again.";
const char* const NotReadText = "The surface could not be read: %1";
const char* const GapsText = "%1 of %2 samples could not be searched: %3";
const char* const CurvesText = "%1 curves, %2 births or deaths, %3 changes of kind.";
const char* const ConfirmingText = "Confirming the births and deaths with the certified search...";
const char* const CertifiedText = "certified";
const char* const UnconfirmedText = "%1 of %2 births and deaths confirmed by the certified search; the cut %3.";
const char* const BadNumberText = "'%1' is not a number: %2";
constexpr int WindowWidth = 640, WindowHeight = 520;

}  // namespace

// The callbacks given to Background use widgets that the body creates, so no run may start before
// the constructor is done. Reach and Settled are passed on to the plot.
TCriticalRadiiDiagramWindow::TCriticalRadiiDiagramWindow(QWidget* parent, std::function<void(double, double)> Reach,
                                                         std::function<void()> Settled, std::function<void()> Changed)
    : QWidget(parent, Qt::Tool),
      Changed(std::move(Changed)),
      Background(
          this, [this](int done, int total) {
            Progress->setMaximum(total);
            Progress->setValue(done);
          },
          [this](const TDiagramOutcome& outcome) { Computed(outcome); },
          [this](const TDiagramConfirmation& confirmation) { Confirmed(confirmation); }) {
  setWindowTitle(WindowCaption);
  resize(WindowWidth, WindowHeight);

  Family = new QComboBox(this);
  for (const char* caption : FamilyCaptions) Family->addItem(caption);
  FromEdit = new QLineEdit(this);
  ToEdit = new QLineEdit(this);
  SamplesBox = new QSpinBox(this);
  SamplesBox->setRange(MinDiagramSamples, MaxDiagramSamples);
  SamplesBox->setValue(DefaultSamples);
  ComputeButton = new QPushButton("Compute", this);
  auto* familyRow = new QHBoxLayout;
  familyRow->addWidget(new QLabel("Family:", this));
  familyRow->addWidget(Family);
  familyRow->addWidget(new QLabel("from", this));
  familyRow->addWidget(FromEdit);
  familyRow->addWidget(new QLabel("to", this));
  familyRow->addWidget(ToEdit);
  familyRow->addWidget(new QLabel("samples", this));
  familyRow->addWidget(SamplesBox);
  familyRow->addWidget(ComputeButton);

  Progress = new QProgressBar(this);
  CancelButton = new QPushButton("Cancel", this);
  auto* progressRow = new QHBoxLayout;
  progressRow->addWidget(Progress);
  progressRow->addWidget(CancelButton);

  // PointerLine is created only below, which is enough because the callback reads it when the
  // pointer moves, not now.
  Plot = new TCriticalRadiiDiagramPlot(this, std::move(Reach), std::move(Settled),
                                       [this](const QString& text) { PointerLine->setText(text); });
  StateLine = new QLabel(this);
  StateLine->setWordWrap(true);
  PointerLine = new QLabel(this);
  CertifiedLine = new QLabel(this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(familyRow);
  layout->addWidget(Plot, 1);
  layout->addWidget(PointerLine);
  layout->addLayout(progressRow);
  layout->addWidget(StateLine);
  layout->addWidget(CertifiedLine);
  ShowComputing(false);

  // The signal activated comes from the user's choice, not from a change of index made by code.
  // The parameter Changed hides the member here and has been moved from, hence this->Changed.
  connect(Family, &QComboBox::activated, this, [this] {
    FamilyChosen();
    this->Changed();
  });
  connect(ComputeButton, &QPushButton::clicked, this, [this] {
    Forget();
    this->Changed();
  });
  // Enter in a field of the range asks for the family it gives.
  for (QLineEdit* edit : {FromEdit, ToEdit}) connect(edit, &QLineEdit::returnPressed, this, [this] { this->Changed(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { Background.Cancel(); });
}

// The fields are refilled only when the chosen family's own range has changed or nothing has been
// filled in yet, so that a range the user typed survives the calls made for other changes. The
// comparison must come before Ranges is replaced.
void TCriticalRadiiDiagramWindow::SetRanges(const TRanges& ranges) {
  const int chosen = Family->currentIndex();
  const bool changed = !(ranges[chosen] == Ranges[chosen]);
  Ranges = ranges;
  // A QComboBox has a QStandardItemModel unless it is given another model, so the cast holds here.
  // Items of families not offered stay in the list, greyed, which keeps the indexes equal to the
  // subjects.
  auto* model = qobject_cast<QStandardItemModel*>(Family->model());
  for (int k = 0; k < static_cast<int>(ranges.size()); ++k) model->item(k)->setEnabled(ranges[k].Offered);
  if (changed || FromEdit->text().isEmpty()) FamilyChosen();
}

void TCriticalRadiiDiagramWindow::FamilyChosen() {
  const TRange& range = Ranges[Family->currentIndex()];
  // With 17 significant digits the text reads back as the same double; 0.1 is shown as
  // 0.10000000000000001.
  FromEdit->setText(QString::number(range.Low, 'g', 17));
  ToEdit->setText(QString::number(range.High, 'g', 17));
  // The numbers' first digits in view.
  FromEdit->setCursorPosition(0);
  ToEdit->setCursorPosition(0);
}

// Reads both ends of the range as typed. The first one that cannot be evaluated takes the diagram
// away, shows the reason and gives no settings, so the caller has nothing more to report.
std::optional<TDiagramSettings> TCriticalRadiiDiagramWindow::Settings() {
  TDiagramSettings settings;
  settings.Subject = static_cast<TDiagramSubject>(Family->currentIndex());
  settings.Samples = SamplesBox->value();
  for (auto [edit, value] : {std::pair{FromEdit, &settings.From}, std::pair{ToEdit, &settings.To}}) {
    try {
      *value = EvaluateFieldText(edit->text());
    } catch (const std::exception& failure) {
      // Both texts go in with one call of arg: in a chain, a typed "%2" would itself be taken for
      // a place to fill.
      ShowWithoutDiagram(QString(BadNumberText).arg(edit->text(), QString::fromStdString(failure.what())));
      return std::nullopt;
    }
  }
  return settings;
}

void TCriticalRadiiDiagramWindow::Follow(const TDiagramRequest& request) {
  // Applies whether that request is still running, finished or cancelled, so the owner may call
  // Follow after every change without starting the work again.
  if (Asked && Asked->SameDiagram(request)) return;
  Asked = request;
  // The old diagram and its confirmation go before the new run starts, so that neither is taken
  // for the new request's.
  Shown.reset();
  Plot->ShowNone();
  StateLine->setText(ComputingText);
  CertifiedLine->clear();
  Confirmation.reset();
  Progress->setValue(0);
  ShowComputing(true);
  Background.Start(request);
}

void TCriticalRadiiDiagramWindow::ShowCross(double value, double radius) { Plot->ShowCross(value, radius); }

void TCriticalRadiiDiagramWindow::ShowWithoutDiagram(const QString& why) {
  if (Background.Running()) Background.Cancel();
  // With the request forgotten, the same one passed to Follow later starts a new run.
  Asked.reset();
  Shown.reset();
  Plot->ShowNone();
  ShowComputing(false);
  StateLine->setText(why);
  CertifiedLine->clear();
  Confirmation.reset();
}

const TCriticalRadiiDiagram* TCriticalRadiiDiagramWindow::Diagram() const { return Shown ? &*Shown : nullptr; }

const TCriticalRadiiDiagram* TCriticalRadiiDiagramWindow::DiagramOf(const TDiagramRequest& request) const {
  // Null also while the request is still being computed, since Follow has emptied Shown. The
  // pointer is to this window's own copy, which the next new request discards.
  return Asked && Asked->SameDiagram(request) ? Diagram() : nullptr;
}

void TCriticalRadiiDiagramWindow::ShowComputing(bool computing) {
  Progress->setVisible(computing);
  CancelButton->setVisible(computing);
}

// A cancelled diagram keeps its request, so that only the user's Compute or
// a changed surface asks for it again.
void TCriticalRadiiDiagramWindow::Computed(const TDiagramOutcome& outcome) {
  ShowComputing(false);
  if (!outcome.Failure.isEmpty()) {
    StateLine->setText(QString(NotReadText).arg(outcome.Failure));
    return;
  }
  if (outcome.Diagram.Cancelled) {
    StateLine->setText(CancelledText);
    return;
  }
  const TCriticalRadiiDiagram& diagram = outcome.Diagram;
  Shown = diagram;
  // The settings are those of the request, not of the fields, which the user may have edited
  // during the run.
  Plot->Show(diagram, Asked->Settings);
  int pairs = 0;
  // Each event that is not a change of kind adds 1, so five events with two changes of kind are
  // shown as 3 births or deaths and 2 changes.
  for (const TDiagramEvent& event : diagram.Events) pairs += event.Kind != TDiagramEventKind::KindChange;
  QString state = QString(CurvesText)
                      .arg(diagram.Curves.size())
                      .arg(pairs)
                      .arg(static_cast<int>(diagram.Events.size()) - pairs);
  // Gaps do not prevent the diagram from being shown. Their number is given, with the message of
  // the first one only.
  if (!diagram.Gaps.empty()) {
    state += ' ' + QString(GapsText)
                       .arg(diagram.Gaps.size())
                       .arg(diagram.Values.size())
                       .arg(QString::fromStdString(diagram.Gaps.front().Message));
  }
  StateLine->setText(state);
  CertifiedLine->setText(ConfirmingText);
}

void TCriticalRadiiDiagramWindow::Confirmed(const TDiagramConfirmation& confirmation) {
  Confirmation = confirmation;
  ShowConfirmation();
}

void TCriticalRadiiDiagramWindow::ShowCutCheck(bool agrees) {
  // Before the confirmation has arrived there is nothing to correct, and the check is dropped; the
  // confirmation then brings its own CutConfirmed.
  if (!Confirmation) return;
  Confirmation->CutConfirmed = agrees;
  ShowConfirmation();
}

// Confirmation must be set, as both callers see to. With 3 of 4 events confirmed and the cut not,
// the line reads "3 of 4 births and deaths confirmed by the certified search; the cut not
// confirmed."
void TCriticalRadiiDiagramWindow::ShowConfirmation() {
  if (Confirmation->Certified()) {
    CertifiedLine->setText(CertifiedText);
    return;
  }
  CertifiedLine->setText(QString(UnconfirmedText)
                             .arg(Confirmation->Confirmed)
                             .arg(Confirmation->Events)
                             .arg(Confirmation->CutConfirmed ? "confirmed" : "not confirmed"));
}
