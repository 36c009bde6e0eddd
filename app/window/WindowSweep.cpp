#include "WindowSweep.h"

#include "FBasicSurfForm.h"
#include "PaintBox.h"

TViewPictures RepaintedViews(TBasicSurfForm& form) {
  form.Drawing3D->Invalidate();
  form.drawing2D->Invalidate();
  return {form.Drawing3D->Surface(), form.drawing2D->Surface()};
}

TCutStep TakeSweepStep(TBasicSurfForm& form, TSweepSubject subject, double value) {
  if (subject == TSweepSubject::Radius) return form.SweepRadiusTo(value);
  return form.SweepParameterTo(SweepParameter(subject), value);
}

TSweepDriver WindowSweep(TBasicSurfForm& form) {
  return {form.Cut, [&form](TSweepSubject subject, double value) { return TakeSweepStep(form, subject, value); },
          [&form] { return RepaintedViews(form); }};
}

// A sphere too small for the surface, or one holding an eye, shows no curve,
// as a Draw with that radius would; a radius drag would keep the last curve,
// which a film must not show at a radius where there is none.
TCutStep TBasicSurfForm::SweepRadiusTo(double radius) {
  const TCutStep step = Cut.SetRadius(radius, CurveView.SphereEye);
  if (ShowCutStep(step)) WriteNumberField(TagRadius, Cut.Sphere.Radius);
  return step;
}

// As a step of the parameter's edge cursor: the surface is rendered again
// with the camera kept and the curve traced again; the sphere stays where
// it is in space.
TCutStep TBasicSurfForm::SweepParameterTo(int i, double value) {
  SetParameterValue(i, value);
  PlaceCursor(i);
  return RenderWithKeptView();
}
