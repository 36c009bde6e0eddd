// Preferences > "Critical Radii Diagram": a window beside the main one with
// the diagram of the critical radii over a family of cuts of the surface
// drawn, the family chosen in the window. The diagram is computed in the
// background, with the window's own progress and a way to cancel; the
// current cut is a cross on it, and a click or a drag in the plot takes the
// cut to the family's value and the radius under the pointer.
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

#include "BackgroundDiagram.h"
#include "CriticalRadiiDiagramPlot.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

class TCriticalRadiiDiagramWindow : public QWidget {
 public:
  static constexpr int DefaultSamples = 200;

  // Reach(value, radius) for a click or a drag in the plot, and Settled()
  // at its end; Changed() when the user asks for another family or for the
  // diagram again.
  TCriticalRadiiDiagramWindow(QWidget* parent, std::function<void(double value, double radius)> Reach,
                              std::function<void()> Settled, std::function<void()> Changed);

  // The range each family may take on the surface drawn, by subject: u and
  // v the rectangle's, p..s their min and max fields; a parameter the
  // formulas do not use is not offered. A family's fields take its range
  // when it is chosen, and again when its range changes.
  struct TRange {
    double Low = 0, High = 0;
    bool Offered = false;
    bool operator==(const TRange&) const = default;
  };
  using TRanges = std::array<TRange, 6>;
  void SetRanges(const TRanges& ranges);

  // The family as the fields give it, or none, with why in the state line.
  std::optional<TDiagramSettings> Settings();

  // Computes the diagram of the request in the background, unless it is
  // the diagram shown or being computed.
  void Follow(const TDiagramRequest& request);
  void ShowCross(double value, double radius);
  // Whether the certified list of the cut drawn confirms the diagram there,
  // once its births and deaths have been checked.
  void ShowCutCheck(bool agrees);
  // No diagram, and why.
  void ShowWithoutDiagram(const QString& why);
  // The diagram shown once it is complete, and its family.
  const TCriticalRadiiDiagram* Diagram() const;
  TDiagramSettings DiagramSettings() const { return Asked ? Asked->Settings : TDiagramSettings{}; }
  // The diagram shown when it is that of the request.
  const TCriticalRadiiDiagram* DiagramOf(const TDiagramRequest& request) const;

  // The next Follow computes the diagram again.
  void Forget() { Asked.reset(); }

  QComboBox* Family;
  QLineEdit *FromEdit, *ToEdit;
  QSpinBox* SamplesBox;
  QPushButton *ComputeButton, *CancelButton;
  QProgressBar* Progress;
  QLabel* StateLine;
  // "certified" once the certified search has confirmed every birth and
  // death and the cut the diagram was computed at, or what it has not.
  QLabel* CertifiedLine;
  QLabel* PointerLine;
  TCriticalRadiiDiagramPlot* Plot;

 private:
  void FamilyChosen();
  void Computed(const TDiagramOutcome& outcome);
  void Confirmed(const TDiagramConfirmation& confirmation);
  void ShowConfirmation();
  void ShowComputing(bool computing);

  std::function<void()> Changed;
  TBackgroundDiagram Background;
  TRanges Ranges{};
  // The request of the diagram shown or being computed.
  std::optional<TDiagramRequest> Asked;
  std::optional<TCriticalRadiiDiagram> Shown;
  std::optional<TDiagramConfirmation> Confirmation;
};
