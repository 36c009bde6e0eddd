/*
 * Shows a list of critical radii in a table and turns clicks, keys and the side buttons into calls
 * of the two callbacks given to the constructor. A choice made here is only reported: Chosen
 * changes in ShowRows and ShowWithoutRows alone, so the owner has to pass the row back for it to
 * count as chosen. Shown and Chosen together record what the table holds, which lets ShowRows skip
 * a refill. Side is read on request, so a callback can ask for it while it handles a row.
 */
#include "CriticalRadiiWindow.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

#include "EventHook.h"

namespace {

const char* const WindowCaption = "Critical Radii";
const char* const Columns[] = {"radius", "kind", "u", "v", "x", "y", "z"};
const char* const RowsSummary = "%1 critical radii. Choose one to draw the cut there; Up and Down step to the "
                                "previous and the next.";
const char* const OneRowSummary = "One critical radius. Choose it to draw the cut there.";
constexpr int WindowWidth = 600, WindowHeight = 250;
constexpr int ShownDigits = 8;
// A number this small beside the scale of its column is rounding of a zero.
constexpr double RoundingRatio = 1e-12;

// The flags leave out editing, so a double click opens no editor. The table owns the item once
// setItem takes it.
QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

// With a scale of 5 the limit is 5e-12: 3e-12 is shown as 0, while 3e-11 keeps its digits. A scale
// of 0 turns only an exact zero, of either sign, into 0.
QString NumberText(double x, double scale) {
  return QString::number(std::fabs(x) <= RoundingRatio * scale ? 0.0 : x, 'g', ShownDigits);
}

}  // namespace

TCriticalRadiiWindow::TCriticalRadiiWindow(QWidget* parent, std::function<void(std::size_t)> Choose,
                                           std::function<void(int)> Step)
    : QWidget(parent, Qt::Tool), Choose(std::move(Choose)), Step(std::move(Step)) {
  setWindowTitle(WindowCaption);
  resize(WindowWidth, WindowHeight);

  Table = new QTableWidget(0, static_cast<int>(std::size(Columns)), this);
  QStringList headers;
  for (const char* column : Columns) headers.append(column);
  Table->setHorizontalHeaderLabels(headers);
  Table->verticalHeader()->hide();
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::SingleSelection);
  Table->horizontalHeader()->setStretchLastSection(true);
  // The parameter of the same name has been moved from, so the lambda must reach the member
  // through this.
  connect(Table, &QTableWidget::cellClicked, this, [this](int row, int) { this->Choose(row); });
  // The type is tested first because the cast holds only for a key event.
  new TEventHook(Table, [this](QEvent* event) {
    return event->type() == QEvent::KeyPress && TableKey(static_cast<QKeyEvent*>(event)->key());
  });

  AtButton = new QRadioButton("the radius", this);
  BelowButton = new QRadioButton("just below", this);
  AboveButton = new QRadioButton("just above", this);
  AtButton->setChecked(true);
  auto* sides = new QButtonGroup(this);
  auto* sideRow = new QHBoxLayout;
  sideRow->addWidget(new QLabel("Choose:", this));
  for (QRadioButton* button : {AtButton, BelowButton, AboveButton}) {
    sides->addButton(button);
    sideRow->addWidget(button);
  }
  sideRow->addStretch();
  // Another side takes the chosen row there at once.
  connect(sides, &QButtonGroup::buttonClicked, this, [this] {
    // Chosen is empty until ShowRows passes a row, and then a side button only sets what Side
    // returns.
    if (Chosen) this->Choose(*Chosen);
  });

  StateLine = new QLabel(this);
  Summary = new QLabel(this);
  Summary->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Table);
  layout->addWidget(StateLine);
  layout->addLayout(sideRow);
  layout->addWidget(Summary);
}

// Enter chooses the current row; Up and Down step by radius, not by row, so
// that rows of one radius count once.
bool TCriticalRadiiWindow::TableKey(int key) {
  switch (key) {
    case Qt::Key_Up:
      Step(-1);
      return true;
    case Qt::Key_Down:
      Step(1);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The current row is -1 while no cell is current; the key still counts as handled.
      if (Table->currentRow() >= 0) Choose(Table->currentRow());
      return true;
    default:
      return false;
  }
}

void TCriticalRadiiWindow::ShowRows(const std::vector<TCriticalRadius>& rows, std::uint64_t found,
                                    std::optional<std::size_t> chosen, const TScales& scales, const QString& state) {
  // Only the revision and the chosen row are compared, so other scales or another state text show
  // up only together with a change of one of these.
  if (Shown == found && Chosen == chosen) return;
  StateLine->setText(state);
  const QSignalBlocker blocker(Table);
  Shown = found;
  Chosen = chosen;
  Table->setRowCount(static_cast<int>(rows.size()));
  for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
    const TCriticalRadius& row = rows[k];
    // The order must match Columns, which gives the headers and the column count.
    const QString texts[] = {NumberText(row.Radius, scales.Space), CriticalKindName(row),
                             NumberText(row.UV.u, scales.Parameters),  NumberText(row.UV.v, scales.Parameters),
                             NumberText(row.P.x, scales.Space),        NumberText(row.P.y, scales.Space),
                             NumberText(row.P.z, scales.Space)};
    for (int column = 0; column < static_cast<int>(std::size(texts)); ++column)
      Table->setItem(k, column, Cell(texts[column]));
  }
  Table->resizeColumnsToContents();
  Table->clearSelection();
  if (chosen) {
    // The row must lie within rows. Making it current as well lets Enter start from it.
    Table->setCurrentCell(static_cast<int>(*chosen), 0);
    Table->selectRow(static_cast<int>(*chosen));
  }
  Summary->setText(rows.size() == 1 ? QString(OneRowSummary) : QString(RowsSummary).arg(rows.size()));
}

void TCriticalRadiiWindow::ShowWithoutRows(const QString& why) {
  // Forgetting the revision makes the next ShowRows fill the emptied table, even for the same
  // list.
  Shown.reset();
  Chosen.reset();
  Table->setRowCount(0);
  StateLine->clear();
  Summary->setText(why);
}

TCriticalSide TCriticalRadiiWindow::Side() const {
  if (BelowButton->isChecked()) return TCriticalSide::JustBelow;
  if (AboveButton->isChecked()) return TCriticalSide::JustAbove;
  return TCriticalSide::At;
}
