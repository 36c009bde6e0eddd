// The status line holds no old news: a command that succeeds clears the
// message of one that failed, and the point under the pointer is shown only
// while the pointer is over the surface.
#include <QDir>
#include <functional>

#include "FormFixture.h"

namespace {

const QPoint ViewCentre{200, 200};
const QPoint ViewCorner{2, 2};

class StatusLineTest : public FormFixture {
 protected:
  QWidget* View() const { return Form->Drawing3D; }
  // The status line shows the point under the pointer.
  bool ShowsHover() const { return StatusText().startsWith("u = "); }
};

TEST_F(StatusLineTest, ACorrectedDrawClearsTheMessageOfTheFailedOne) {
  const struct {
    const char* what;
    int tag;
    const char* wrong;
    const char* right;
  } cases[] = {
      {"a formula", 1, "u+", "u"},
      {"an empty grid", TBasicSurfForm::TagGrid, "", "40"},
      {"a range", TBasicSurfForm::TagUMin, "2", "-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    DrawPlane("0.5");
    Type(c.tag, c.wrong);
    ClickDraw();
    ASSERT_FALSE(Form->Cut.SurfaceReady);
    ASSERT_FALSE(StatusText().isEmpty());
    Type(c.tag, c.right);
    ClickDraw();
    ASSERT_TRUE(Form->Cut.SurfaceReady);
    EXPECT_EQ(StatusText(), "");
  }
}

TEST_F(StatusLineTest, ThePointUnderThePointerGoesWhenThePointerLeavesTheSurface) {
  const struct {
    const char* what;
    std::function<void()> leave;
  } cases[] = {
      {"the pointer leaves the view",
       [this] {
         QEvent leave(QEvent::Leave);
         QApplication::sendEvent(View(), &leave);
       }},
      {"the pointer moves onto the background", [this] { Hover(View(), ViewCorner); }},
      {"another file opens",
       [this] { ASSERT_TRUE(Form->OpenSurfaceFile(QDir(ORBICUT_EXAMPLES_DIR).filePath("torus.oRb"))); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    DrawPlane("0.5");
    Hover(View(), ViewCentre);
    ASSERT_TRUE(ShowsHover()) << StatusText().toStdString();
    c.leave();
    EXPECT_EQ(StatusText(), "");
  }
}

// Leaving the surface takes away only what hovering showed.
TEST_F(StatusLineTest, LeavingTheSurfaceKeepsAMessage) {
  DrawPlane("0.5");
  Hover(View(), ViewCentre);
  Form->Inform("a message");
  Hover(View(), ViewCorner);
  EXPECT_EQ(StatusText(), "a message");
}

}  // namespace
