// A draw renders the surface again only when its picture would change: a
// redraw for a new radius keeps the renderer's picture, and after anything
// that changed the definition, the palettes or the picture itself, a draw
// shows exactly what a fresh window drawing the same fields shows.
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "CursorTrack.h"
#include "DialogSeams.h"
#include "FRenderSurface.h"
#include "FormFingerprint.h"
#include "FormFixture.h"
#include "picker/GammaRamps.h"

namespace {

constexpr int RandomSeed = 7;
constexpr int TagP = TBasicSurfForm::ParamMinTag(0) + 1;
constexpr int TagPMax = TBasicSurfForm::ParamMinTag(0) + 2;

class KeptPictureTest : public FormFixture {
 protected:
  KeptPictureTest() { std::copy(&SidePalettes[0][0], &SidePalettes[0][0] + SideCount * PaletteSize, SavedPalettes); }
  void SetUp() override {
    FormFixture::SetUp();
    Form->Cut.Renderer->RandomSeed = RandomSeed;
  }
  void TearDown() override { RestorePalettes(); }

  // A saddle that uses p, at grid 40, cut by a sphere about its middle.
  void DrawSaddle() {
    SetFormulas("u", "v", "p u v");
    Type(TagP, "1");
    Type(TBasicSurfForm::TagGrid, "40");
    Type(TBasicSurfForm::TagRadius, "0.5");
    ClickDraw();
    ASSERT_TRUE(Form->Cut.SurfaceReady);
  }

  // What a new window shows after one draw of this window's field texts with
  // the palettes as they are (a new window sets them to its own).
  std::uint64_t FreshDrawOfTheSameFields() const {
    std::vector<std::uint32_t> palettes(&SidePalettes[0][0], &SidePalettes[0][0] + SideCount * PaletteSize);
    TBasicSurfForm fresh;
    std::copy(palettes.begin(), palettes.end(), &SidePalettes[0][0]);
    fresh.show();
    fresh.Cut.Renderer->RandomSeed = RandomSeed;
    for (int tag = 1; tag <= TBasicSurfForm::FieldCount; ++tag)
      fresh.EditWithTag(tag)->setText(Form->EditWithTag(tag)->text());
    fresh.OnDrawIt();
    EXPECT_TRUE(fresh.Cut.SurfaceReady);
    return FormFingerprint(fresh);
  }

  QPoint OnTrack(int position) const { return {position - Form->pCursor->x(), 2}; }

  // "Print Surface..." into a PDF file that the test throws away.
  void PrintSurface() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("page.pdf");
    const TPrintDialogRunner saved = RunPrintDialog;
    RunPrintDialog = [&pdf](QWidget*, QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      return true;
    };
    Form->OnPrint3D();
    RunPrintDialog = saved;
    EXPECT_TRUE(QFile::exists(pdf));
  }

  // Drags p's cursor to the end of its track, where p is so large that the
  // surface cannot be rendered, and types p back to 1: the fields are those
  // of the last draw again, but the renderer's last render failed.
  void FailARenderAndTypePBack() {
    Type(TagPMax, "10^308");
    ClickDraw();
    const int start = Form->pCursor->x();
    Press(Form->pCursor, Qt::LeftButton, OnTrack(start));
    // p's track runs along the top of the view, as long as the view is wide.
    DragTo(Form->pCursor, OnTrack(CursorTrack::Start + Form->Cut.Rect3D.Right));
    Release(Form->pCursor, Qt::LeftButton, {2, 2});
    EXPECT_FALSE(Form->Cut.SurfaceReady) << "the render at the end of the track succeeded";
    Type(TagP, "1");
  }

  // Turns the obverse side's ramp to other colours.
  static void ShiftObversePalette() {
    for (int k = 1; k < PaletteSize; ++k) SidePalettes[0][k] ^= 0x003F00;
  }
  void RestorePalettes() {
    std::copy(std::begin(SavedPalettes), std::end(SavedPalettes), &SidePalettes[0][0]);
  }

 private:
  // The palettes as the test found them; every case puts them back.
  std::uint32_t SavedPalettes[SideCount * PaletteSize] = {};
};

TEST_F(KeptPictureTest, RedrawsForANewRadiusKeepThePictureTheRendererHolds) {
  DrawSaddle();
  const std::uint64_t revision = Form->Cut.Renderer->Revision();
  const int nodes = Form->Cut.NodeCount();
  Type(TBasicSurfForm::TagRadius, "0.3");
  ClickDraw();
  EXPECT_EQ(Form->Cut.Renderer->Revision(), revision);
  ASSERT_TRUE(Form->Cut.SurfaceReady);
  EXPECT_DOUBLE_EQ(Form->Cut.Sphere.Radius, 0.3);
  EXPECT_NE(Form->Cut.NodeCount(), nodes);
  EXPECT_EQ(FormFingerprint(*Form), FreshDrawOfTheSameFields());
}

TEST_F(KeptPictureTest, DrawAfterAChangeShowsWhatAFreshWindowShows) {
  const struct {
    const char* change;
    std::function<void()> make;
    bool changesThePicture = true;
  } cases[] = {
      {"typing p", [this] { Type(TagP, "1.5"); }},
      {"typing a formula", [this] { Type(1, "u + 0.1 v"); }},
      {"typing a range", [this] { Type(TBasicSurfForm::TagUMax, "1.2"); }},
      {"typing the grid", [this] { Type(TBasicSurfForm::TagGrid, "41"); }},
      {"a palette changed unseen", [] { ShiftObversePalette(); }},
      {"printing the surface", [this] { PrintSurface(); }, false},
      {"a render that failed, the fields then set back", [this] { FailARenderAndTypePBack(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    SetUp();
    DrawSaddle();
    const std::uint64_t drawn = FormFingerprint(*Form);
    c.make();
    ClickDraw();
    ASSERT_TRUE(Form->Cut.SurfaceReady);
    EXPECT_EQ(FormFingerprint(*Form), FreshDrawOfTheSameFields());
    if (c.changesThePicture) {
      EXPECT_NE(FormFingerprint(*Form), drawn);
    }
    TearDown();
  }
}

bool operator==(const TVector& a, const TVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The camera of a picture: where it looks from, how it is turned, its zoom
// and where the box's centre is on the view.
struct TCamera {
  TVector Eye, AxisX, AxisY;
  double Zoom;
  bool operator==(const TCamera&) const = default;
};
TCamera CameraOf(const TRenderSurface& renderer) {
  return {renderer.Eye, renderer.AxisX, renderer.AxisY, renderer.Zoom};
}

// A turn, a move or a zoom of the view is a new picture of the same
// surface: a draw of the same surface, and a new value of a parameter,
// keep the camera the user chose; only new formulas place a new one.
TEST_F(KeptPictureTest, ADrawKeepsTheCameraTheUserChose) {
  const auto dragView = [this](Qt::KeyboardModifiers keys, bool release) {
    QWidget* view = Form->Drawing3D;
    Press(view, Qt::RightButton, {200, 200}, keys);
    DragTo(view, {240, 230}, keys);
    if (release) Release(view, Qt::RightButton, {240, 230}, keys);
  };
  const struct {
    const char* gesture;
    std::function<void()> make;
  } gestures[] = {
      {"turning the view", [&] { dragView({}, true); }},
      {"turning the view, the button still down", [&] { dragView({}, false); }},
      {"moving the view", [&] { dragView(Qt::ControlModifier, true); }},
      {"zooming the view", [&] { dragView(Qt::ShiftModifier, true); }},
      {"moving p's cursor",
       [this] {
         const int start = Form->pCursor->x();
         Press(Form->pCursor, Qt::LeftButton, OnTrack(start));
         DragTo(Form->pCursor, OnTrack(start + 30));
         Release(Form->pCursor, Qt::LeftButton, {2, 2});
       }},
  };
  const struct {
    const char* then;
    std::function<void()> make;
    bool keepsCamera;
  } thens[] = {
      {"a new radius typed", [this] { Type(TBasicSurfForm::TagRadius, "0.3"); }, true},
      {"the centre typed", [this] { Type(TBasicSurfForm::TagCentreU, "0.2"); }, true},
      {"Draw pressed", [this] { ClickDraw(); }, true},
      {"p typed", [this] { Type(TagP, "1.5"); }, true},
      {"a new formula drawn",
       [this] {
         Type(1, "u + 0.1 v");
         ClickDraw();
       },
       false},
  };
  for (const auto& gesture : gestures) {
    for (const auto& then : thens) {
      SCOPED_TRACE(std::string(gesture.gesture) + ", then " + then.then);
      SetUp();
      DrawSaddle();
      const TCamera drawn = CameraOf(*Form->Cut.Renderer);
      gesture.make();
      const TCamera chosen = CameraOf(*Form->Cut.Renderer);
      then.make();
      ASSERT_TRUE(Form->Cut.SurfaceReady);
      const TCamera shown = CameraOf(*Form->Cut.Renderer);
      if (then.keepsCamera) {
        EXPECT_TRUE(shown == chosen);
      } else {
        EXPECT_EQ(FormFingerprint(*Form), FreshDrawOfTheSameFields());
      }
      EXPECT_FALSE(shown == drawn && chosen != drawn);
      TearDown();
    }
  }
}

// The picture a radius keystroke keeps after a turn is the turned one: the
// same bytes as a Draw of it once the radius is typed back, and not those of
// a fresh window.
TEST_F(KeptPictureTest, ATurnedPictureIsKeptByTheNextDraw) {
  DrawSaddle();
  QWidget* view = Form->Drawing3D;
  Press(view, Qt::RightButton, {200, 200});
  DragTo(view, {260, 140});
  Release(view, Qt::RightButton, {260, 140});
  ClickDraw();
  const std::uint64_t turned = FormFingerprint(*Form);
  const std::uint64_t revision = Form->Cut.Renderer->Revision();
  Type(TBasicSurfForm::TagRadius, "0.3");
  EXPECT_EQ(Form->Cut.Renderer->Revision(), revision);
  Type(TBasicSurfForm::TagRadius, "0.5");
  EXPECT_EQ(FormFingerprint(*Form), turned);
  EXPECT_NE(turned, FreshDrawOfTheSameFields());
}

// Recolouring changes no geometry: the recoloured picture is the one the
// next draw shows, with the sphere and the curve drawn over it again.
TEST_F(KeptPictureTest, ARecolouredPictureIsKeptByTheNextDraw) {
  const struct {
    const char* recolouring;
    std::function<void()> make;
  } cases[] = {
      {"a new ramp",
       [this] {
         ShiftObversePalette();
         Form->GammaChanged(0);
       }},
      {"a repaint of the colour picker, which recolours with the same palettes",
       [this] {
         Form->GammaPicker->show();
         QCoreApplication::processEvents();
         Form->GammaPicker->repaint();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recolouring);
    SetUp();
    DrawSaddle();
    c.make();
    const std::uint64_t revision = Form->Cut.Renderer->Revision();
    const std::uint64_t recoloured = FormFingerprint(*Form);
    Type(TBasicSurfForm::TagRadius, "0.3");
    EXPECT_EQ(Form->Cut.Renderer->Revision(), revision);
    EXPECT_DOUBLE_EQ(Form->Cut.Sphere.Radius, 0.3);
    Type(TBasicSurfForm::TagRadius, "0.5");
    EXPECT_EQ(FormFingerprint(*Form), recoloured);
    Form->GammaPicker->hide();
    TearDown();
  }
}

TEST_F(KeptPictureTest, TypingAParameterTheFormulasDoNotUseKeepsThePicture) {
  DrawSaddle();
  const std::uint64_t drawn = FormFingerprint(*Form);
  const std::uint64_t revision = Form->Cut.Renderer->Revision();
  for (int i : {1, 2, 3}) Type(TBasicSurfForm::ParamMinTag(i) + 1, "2");
  EXPECT_EQ(Form->Cut.Renderer->Revision(), revision);
  EXPECT_EQ(FormFingerprint(*Form), drawn);
  Type(TagP, "2");
  EXPECT_NE(Form->Cut.Renderer->Revision(), revision);
  EXPECT_EQ(FormFingerprint(*Form), FreshDrawOfTheSameFields());
}

}  // namespace
