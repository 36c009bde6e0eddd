// The cut's steps on a document, without a window: each takes its new sphere
// and curve only once both are whole, and says why when it failed.
#include <gtest/gtest.h>

#include <cmath>

#include "CriticalRadii.h"
#include "CutFixture.h"
#include "FRenderSurface.h"

namespace {

// A flat square cut by a sphere of radius 0.5 about (0.2, -0.1, 0).
const QStringList Plane = SurfaceTexts("u", "v", "0", {"-1", "1", "-1", "1"}, "30", {"0.2", "-0.1", "0.5"});
// Finite at every vertex of the grid, and beyond the range of double
// between them, where the curve of a larger sphere runs.
const QStringList Ripple =
    SurfaceTexts("u", "v", "(2 - cos(40 pi u))^700", {"0", "4", "-1", "1"}, "20", {"2", "0", "0.01"});

using CutSteps = CutFixture;

TEST_F(CutSteps, AStepThatSucceedsTakesItsSphereAndItsCurve) {
  ASSERT_TRUE(Draw(Plane).Succeeded());
  const TCutStep step = Cut.SetRadius(0.3, Cut.Renderer->Eye);
  ASSERT_TRUE(step.Succeeded());
  EXPECT_TRUE(step.Changed);
  EXPECT_TRUE(step.NewSphere);
  EXPECT_EQ(Cut.Sphere.Radius, 0.3);
  ASSERT_GT(Cut.NodeCount(), 20);
  for (int i = 1; i <= Cut.NodeCount(); ++i)
    EXPECT_NEAR(std::hypot(Cut.Curve.Nodes[i].P.x - 0.2, Cut.Curve.Nodes[i].P.y + 0.1), 0.3, 1e-7);
}

TEST_F(CutSteps, AFailedLiveStepLeavesTheSphereAndTheCurveWhole) {
  ASSERT_TRUE(Draw(Ripple).Succeeded());
  const TSphereState sphere = Cut.Sphere;
  const TTracedCurve curve = Cut.Curve;
  const TCutStep failed = Cut.SetRadius(0.5, Cut.Renderer->Eye);
  ASSERT_FALSE(failed.Succeeded());
  EXPECT_FALSE(failed.Failure->empty());
  EXPECT_TRUE(Cut.SurfaceReady);
  EXPECT_EQ(Cut.Sphere.Radius, sphere.Radius);
  EXPECT_EQ(Cut.Sphere.Accepted, sphere.Accepted);
  EXPECT_EQ(Cut.Sphere.HorizonRadius, sphere.HorizonRadius);
  ASSERT_EQ(Cut.NodeCount(), curve.Nodes[0].Start);
  for (int i = 1; i <= Cut.NodeCount(); ++i) EXPECT_EQ(Cut.Curve.Nodes[i].UV.u, curve.Nodes[i].UV.u);
  // The renderer measures from the centre held again: tracing it once more
  // gives the same curve.
  ASSERT_TRUE(Cut.Retrace().Succeeded());
  EXPECT_EQ(Cut.NodeCount(), curve.Nodes[0].Start);
}

TEST_F(CutSteps, ARadiusDragToNoSurfaceKeepsTheSphere) {
  ASSERT_TRUE(Draw(Plane).Succeeded());
  const TCutStep step = Cut.SpanSphere({1, 1}, {200, 200}, Cut.Renderer->Eye);
  EXPECT_TRUE(step.Succeeded());
  EXPECT_FALSE(step.Changed);
  EXPECT_EQ(Cut.Sphere.Radius, 0.5);
  EXPECT_EQ(Cut.Sphere.CentreUV.u, 0.2);
  EXPECT_TRUE(Cut.Sphere.Accepted);
}

// The centre is evaluated where the grid was not: its overflow leaves no
// surface drawn, and nothing that needs one answers.
TEST_F(CutSteps, ADrawThatFailsAfterTheRenderLeavesNoSurface) {
  ASSERT_TRUE(Draw(Plane).Succeeded());
  const TCutStep failed =
      Draw(SurfaceTexts("u", "v", "(10u)^400", {"-0.1", "0.1", "-1", "1"}, "30", {"1", "0", "0.5"}));
  ASSERT_FALSE(failed.Succeeded());
  EXPECT_EQ(*failed.Failure, "Floating point overflow");
  EXPECT_FALSE(Cut.SurfaceReady);
  EXPECT_FALSE(Cut.Sphere.Accepted);
  EXPECT_EQ(Cut.Sphere.HorizonRadius, 0);
  EXPECT_EQ(Cut.NodeCount(), 0);
  EXPECT_TRUE(Cut.CriticalRadii->Current().empty());
}

}  // namespace
