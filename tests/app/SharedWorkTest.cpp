// The window draws, turns and traces alike whether its renderer and the
// tracer's seed search share the work out among worker threads or do it all
// on one thread: after every step of a session of draws, view drags,
// edge-cursor steps, a radius drag and a live field, the 3D view's pixels
// and depths and the curve's nodes are the same both ways.
#include <QFrame>
#include <cstdint>
#include <vector>

#include "FormFingerprint.h"
#include "FormFixture.h"
#include "WorkerPool.h"

namespace {

class SharedWorkTest : public FormFixture {
 protected:
  // p's cursor runs along the top edge; a point of it at a track position.
  QPoint OnTrack(int position) const { return {position - Form->pCursor->x(), 2}; }

  // One session at the finest grid, its fingerprint after every step.
  std::vector<std::uint64_t> Session(WorkerPool* workers) {
    SetUp();
    Form->Cut.Renderer->Workers = workers;
    Form->Cut.Renderer->RandomSeed = 2024;
    std::vector<std::uint64_t> prints;
    auto step = [&] { prints.push_back(FormFingerprint(*Form)); };
    SetFormulas("v(16 u^5 - 20 u^3 + 5 u)", "v(128 u^8- 256 u^6 + 160 u^4 -32 u^2)", "v + p u v");
    Type(TBasicSurfForm::TagGrid, "127");
    ClickDraw();
    EXPECT_TRUE(Form->Cut.SurfaceReady);
    step();

    QWidget* view = Form->Drawing3D;
    Press(view, Qt::RightButton, {200, 200});
    for (QPoint to : {QPoint(215, 190), QPoint(240, 230), QPoint(180, 260)}) {
      DragTo(view, to);
      step();
    }
    DragTo(view, {180, 230}, Qt::ShiftModifier);
    step();
    Release(view, Qt::RightButton, {180, 230});
    step();

    const int start = Form->pCursor->x();
    Press(Form->pCursor, Qt::LeftButton, OnTrack(start));
    for (int position : {start + 20, start + 45, start - 30}) {
      DragTo(Form->pCursor, OnTrack(position));
      step();
    }
    Release(Form->pCursor, Qt::LeftButton, {2, 2});
    step();
    EXPECT_EQ(Form->pCursor->x(), start - 30);

    Press(view, Qt::LeftButton, {200, 200});
    for (int x : {215, 230}) {
      DragTo(view, {x, 200});
      step();
    }
    Release(view, Qt::LeftButton, {230, 200});
    step();
    EXPECT_NE(Form->Cut.Sphere.Radius, 0.1);

    Type(TBasicSurfForm::TagRadius, "0.3");
    step();
    return prints;
  }
};

TEST_F(SharedWorkTest, ASessionLooksTheSameOnOneThreadAndOnMany) {
  WorkerPool pool(5);
  const std::vector<std::uint64_t> alone = Session(nullptr);
  const std::vector<std::uint64_t> shared = Session(&pool);
  ASSERT_EQ(shared.size(), alone.size());
  for (std::size_t k = 0; k < alone.size(); ++k) EXPECT_EQ(shared[k], alone[k]) << "step " << k;
  // The session did change the pictures.
  EXPECT_NE(alone.front(), alone[1]);
  EXPECT_NE(alone.front(), alone.back());
}

}  // namespace
