// Preferences > "Critical Radii": a small window beside the main one that
// lists the critical radii of the sphere, sorted, each with its kind, its
// (u, v) and its point. Choosing a row, by a click or by Enter, takes the
// sphere to that radius, or just below or just above it; the Up and Down
// keys step to the previous and the next critical radius.
#pragma once

#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "CriticalRadii.h"

class QLabel;
class QRadioButton;
class QTableWidget;

class TCriticalRadiiWindow : public QWidget {
 public:
  // Choose(row) when the user chooses a row, also again after another side
  // is chosen; Step(1) and Step(-1) for the keys that step to the next and
  // the previous critical radius.
  TCriticalRadiiWindow(QWidget* parent, std::function<void(std::size_t row)> Choose,
                       std::function<void(int direction)> Step);

  // The sizes that the numbers of a row are read against: numbers far
  // smaller are rounding, shown as 0.
  struct TScales {
    double Parameters = 0;  // of u and v
    double Space = 0;       // of the radius and of x, y, z
  };
  // The rows of the list in the given revision, the chosen one selected;
  // nothing changes when they are shown already.
  // State is the list's word for what it is known to hold, shown under the
  // table.
  void ShowRows(const std::vector<TCriticalRadius>& rows, std::uint64_t found, std::optional<std::size_t> chosen,
                const TScales& scales, const QString& state);
  // No rows, and why.
  void ShowWithoutRows(const QString& why);
  TCriticalSide Side() const;

  QTableWidget* Table;
  QRadioButton *AtButton, *BelowButton, *AboveButton;
  QLabel* Summary;
  QLabel* StateLine;

 private:
  bool TableKey(int key);

  std::function<void(std::size_t)> Choose;
  std::function<void(int)> Step;
  std::optional<std::size_t> Chosen;
  // The revision of the list shown.
  std::optional<std::uint64_t> Shown;
};
