// The main window's side of the critical radii diagram: Preferences'
// "Critical Radii Diagram", which opens its window; the diagram, which
// follows the surface drawn while the window is shown, and the cross of the
// cut drawn; and a point chosen in the diagram, which takes the cut there
// as a step of the sphere or of a parameter's cursor does.
#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include <exception>

#include "CriticalRadii.h"
#include "CriticalRadiiDiagramExport.h"
#include "CriticalRadiiDiagramWindow.h"
#include "FBasicSurfForm.h"
#include "FRenderSurface.h"

namespace {

const char* const MenuCaption = "Critical Radii Diagram";
const char* const NoSurfaceText = "No surface is drawn.";

TCriticalRadiiDiagramWindow::TRanges FamilyRanges(const TSurfaceDefinition& surface) {
  TCriticalRadiiDiagramWindow::TRanges ranges;
  ranges[0] = {surface.UVMin.u, surface.UVMax.u, true};
  ranges[1] = {surface.UVMin.v, surface.UVMax.v, true};
  for (int i = 0; i < 4; ++i) ranges[2 + i] = {surface.ParamRange[2 * i], surface.ParamRange[2 * i + 1], surface.ParamUsed[i]};
  return ranges;
}

// The field and the document take the text that reads back as exactly
// value.
void WriteExactField(TBasicSurfForm& form, int tag, double value) {
  form.Document.WriteNumber(tag, value);
  form.Document.EditFStrings[tag] = ExactFieldText(value);
  form.EditWithTag(tag)->setText(form.Document.EditFStrings[tag]);
  form.EditWithTag(tag)->setCursorPosition(0);
}

TDiagramRequest RequestNow(const TBasicSurfForm& form, const TDiagramSettings& settings) {
  return DiagramRequest(form.Document, FormDiagramCut(form.Cut), settings);
}

}  // namespace

void TBasicSurfForm::ConnectCriticalRadiiDiagram() {
  CriticalRadiiDiagramWindow = std::make_unique<TCriticalRadiiDiagramWindow>(
      this, [this](double value, double radius) { ReachDiagramPoint(value, radius); },
      [this] { CheckDiagramAtCut(); }, [this] { FollowCriticalRadiiDiagram(); });
  // Beside "Critical Radii".
  auto* preferences = qobject_cast<QMenu*>(CriticalRadii1->parent());
  CriticalRadiiDiagram1 = preferences->addAction(MenuCaption);
  connect(CriticalRadiiDiagram1, &QAction::triggered, this, [this] { OnCriticalRadiiDiagram(); });
}

void TBasicSurfForm::OnCriticalRadiiDiagram() {
  if (!CriticalRadiiDiagramPlaced) PlaceBesideMainWindow(CriticalRadiiDiagramWindow.get());
  CriticalRadiiDiagramPlaced = true;
  CriticalRadiiDiagramWindow->show();
  CriticalRadiiDiagramWindow->raise();
  FollowCriticalRadiiDiagram();
}

// The diagram does not depend on the radius, nor on the family's own value:
// a cut that changes only these moves the cross.
void TBasicSurfForm::FollowCriticalRadiiDiagram() {
  TCriticalRadiiDiagramWindow& window = *CriticalRadiiDiagramWindow;
  if (!window.isVisible()) return;
  if (!Cut.SurfaceReady) {
    window.ShowWithoutDiagram(NoSurfaceText);
    return;
  }
  window.SetRanges(FamilyRanges(Document.Surface));
  const std::optional<TDiagramSettings> settings = window.Settings();
  if (!settings) return;
  const QString fault = DiagramFault(Document, *settings);
  if (!fault.isEmpty()) {
    window.ShowWithoutDiagram(fault);
    return;
  }
  window.Follow(RequestNow(*this, *settings));
  window.ShowCross(CutValueInFamily(settings->Subject, FormDiagramCut(Cut), Document.Surface.ParamValue), Cut.Sphere.Radius);
}

// A parameter's value is taken as its cursor takes it, with the sphere kept
// in space; the centre's as the sphere's drag takes it, on the surface
// drawn; then the radius as the radius drag takes it. A step that fails
// leaves its field as it was. The steps show the views, which move the
// cross.
void TBasicSurfForm::ReachDiagramPoint(double value, double radius) {
  if (!Cut.SurfaceReady) return;
  const TDiagramSubject subject = CriticalRadiiDiagramWindow->DiagramSettings().Subject;
  if (IsParameterSubject(subject)) {
    const int i = ParameterOfSubject(subject);
    Document.Surface.ParamValue[i] = value;
    WriteExactField(*this, ParamMinTag(i) + 1, value);
    PlaceCursor(i);
    if (!RenderWithKeptView().Succeeded()) return;
  } else {
    const bool alongU = subject == TDiagramSubject::CentreU;
    TParameterPair uv = Cut.Sphere.CentreUV;
    (alongU ? uv.u : uv.v) = value;
    TVector P;
    try {
      Document.SurfacePoint(P, uv.u, uv.v);
    } catch (const std::exception& failure) {
      Inform(QString::fromStdString(failure.what()));
      return;
    }
    const TCutStep moved = Cut.MoveCentre(uv, P, CurveView.SphereEye);
    ShowCutStep(moved);
    if (!moved.Succeeded()) return;
    WriteExactField(*this, alongU ? TagCentreU : TagCentreV, value);
  }
  if (ShowCutStep(Cut.SetRadius(radius, CurveView.SphereEye))) WriteExactField(*this, TagRadius, radius);
}

const TCriticalRadiiDiagram* TBasicSurfForm::ShownDiagram() const {
  if (!Cut.SurfaceReady) return nullptr;
  return CriticalRadiiDiagramWindow->DiagramOf(RequestNow(*this, CriticalRadiiDiagramWindow->DiagramSettings()));
}

// The certified list of the cut the click or the drag ended at, as the list
// of the critical radii finds it, against the diagram there.
void TBasicSurfForm::CheckDiagramAtCut() {
  const TCriticalRadiiDiagram* diagram = ShownDiagram();
  if (!diagram) return;
  try {
    Cut.CriticalRadii->Current(TCertification::Complete);
  } catch (const std::exception&) {
    CriticalRadiiDiagramWindow->ShowCutCheck(false);
    return;
  }
  const TDiagramSettings settings = CriticalRadiiDiagramWindow->DiagramSettings();
  const double value = CutValueInFamily(settings.Subject, FormDiagramCut(Cut), Document.Surface.ParamValue);
  CriticalRadiiDiagramWindow->ShowCutCheck(CertifiedListAgrees(*diagram, value, Cut.CriticalRadii->CertifiedRows()));
}
