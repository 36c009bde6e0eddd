// The examples drawn through the vector code against the same drawn through
// the x87 code alone, with the renderer's retries drawing the same random
// numbers: the grid's vertices differ only in their last bits, and the
// surface view in a handful of pixels at most.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

#include "FRenderSurface.h"
#include "FormFixture.h"
#include "PixelCount.h"
#include "VectorEvaluation.h"

namespace {

// Units in the last place of the grid's largest coordinate: what moves a
// vertex on the screen is its distance in the box, not the size of a
// coordinate near 0.
constexpr double VertexUlps = 8;
// Pixels that may change in a view, where a vertex whose value moved in its
// last bits sits on a pixel's edge.
constexpr int ChangedPixels = 4;

struct TExample {
  const char* Name;
  double VertexUlps = ::VertexUlps;
};

const TExample Examples[] = {
    {"torus"}, {"sphere"}, {"enneper-surface"}, {"catenoid"}, {"helicoid"}, {"moebius-strip"},
    {"klein-bottle"}, {"boy-surface"}, {"dini-surface"}, {"roman-surface"}, {"cross-cap"},
    // Terms up to 128 times its largest value cancel: the x87 code's
    // extended intermediates keep last bits of them that doubles lose.
    {"chebyshev-surface", 128 * VertexUlps},
};

struct TDrawing {
  std::vector<TVector> Vertices;
  QImage View;
};

class VectorPictureTest : public FormFixture {
 protected:
  void TearDown() override { ChooseEvaluationPath(Saved); }

  TDrawing DrawOn(TEvaluationPath Path) {
    ChooseEvaluationPath(Path);
    Form->Cut.Renderer->RandomSeed = 7;
    // Placing the light again, where it is, makes the draw render again.
    Form->Cut.Renderer->PlaceLight();
    Form->OnDrawIt();
    TDrawing drawing;
    for (const auto& row : Form->Cut.Renderer->Vertices)
      for (const SurfaceVertex& vertex : row) drawing.Vertices.push_back(vertex.Position);
    drawing.View = Form->Drawing3D->Surface().copy();
    return drawing;
  }

  const TEvaluationPath Saved = DefaultEvaluationPath();
};

double LargestUlps(const std::vector<TVector>& a, const std::vector<TVector>& b) {
  double scale = 0;
  for (const TVector& P : a) scale = std::max({scale, std::fabs(P.x), std::fabs(P.y), std::fabs(P.z)});
  const double ulp = std::nextafter(scale, INFINITY) - scale;
  double largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    largest = std::max({largest, std::fabs(a[i].x - b[i].x) / ulp, std::fabs(a[i].y - b[i].y) / ulp,
                        std::fabs(a[i].z - b[i].z) / ulp});
  return largest;
}

TEST_F(VectorPictureTest, ExamplesDrawAsOnTheX87CodeButForTheLastBits) {
  const QDir examples(ORBICUT_EXAMPLES_DIR);
  for (const TExample& example : Examples) {
    SCOPED_TRACE(example.Name);
    ASSERT_TRUE(Form->OpenSurfaceFile(examples.filePath(QString(example.Name) + ".oRb")));
    const TDrawing x87 = DrawOn(TEvaluationPath::X87);
    for (const TEvaluationPath path : {TEvaluationPath::Sse2, VectorPathHere()}) {
      const TDrawing vector = DrawOn(path);
      ASSERT_EQ(vector.Vertices.size(), x87.Vertices.size());
      EXPECT_LE(LargestUlps(x87.Vertices, vector.Vertices), example.VertexUlps);
      EXPECT_LE(DifferentPixels(x87.View, vector.View), ChangedPixels);
    }
  }
}

}  // namespace
