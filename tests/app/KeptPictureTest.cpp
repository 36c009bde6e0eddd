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
      {"turning the view",
       [this] {
         QWidget* view = Form->Drawing3D;
         Press(view, Qt::RightButton, {200, 200});
         DragTo(view, {240, 230});
         Release(view, Qt::RightButton, {240, 230});
       },
       false},
      {"turning the view, the button still down",
       [this] {
         Press(Form->Drawing3D, Qt::RightButton, {200, 200});
         DragTo(Form->Drawing3D, {240, 230});
       },
       false},
      {"moving p's cursor",
       [this] {
         const int start = Form->pCursor->x();
         Press(Form->pCursor, Qt::LeftButton, OnTrack(start));
         DragTo(Form->pCursor, OnTrack(start + 30));
         Release(Form->pCursor, Qt::LeftButton, {2, 2});
       }},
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
