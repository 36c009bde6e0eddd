// The File menu's examples, recent files and export of the views, with the
// dialogs answered by the test.
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>
#include <optional>

#include "Beep.h"
#include "DialogSeams.h"
#include "ExportStyleDialog.h"
#include "CriticalRadii.h"
#include "FBasicSurfForm.h"
#include "PaintBox.h"
#include "PdfTools.h"
#include "SurfaceFile.h"
#include "WhenModal.h"

namespace {

const QStringList PlaneTexts = {"u", "v", "0", "-1", "1", "-1", "1", "30", "-3", "1", "3", "-5", "1", "5",
                                "-3", "1", "3", "-5", "1", "5", "0.2", "-0.1", "0.5"};

QByteArray ReadBytes(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Captions(const QMenu* menu) {
  QStringList captions;
  for (const QAction* item : menu->actions()) captions.append(item->text());
  return captions;
}

constexpr QRgb ScreenCurveColour = 0xAA00FF;

QAction* ItemCalled(const QMenu* menu, const QString& caption) {
  for (QAction* item : menu->actions())
    if (item->text() == caption) return item;
  return nullptr;
}

// Each test starts with no remembered files and dialogs answered from its
// own fields.
class FileMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Orbicut", "Orbicut").clear();
    Saved = {ChooseOpenFileName, ChooseSaveFileName, ChooseFolder, RunModalDialog};
    ChooseOpenFileName = [this](QWidget*, const TFileDialogRequest&) { return OpenAnswer; };
    ChooseSaveFileName = [this](QWidget*, const TFileDialogRequest&) {
      ++SaveQuestions;
      return SaveAnswer;
    };
    ChooseFolder = [this](QWidget*, const QString&) { return FolderAnswer; };
    RunModalDialog = [this](QDialog& dialog) {
      auto* question = dynamic_cast<TExportStyleDialog*>(&dialog);
      if (!question) return Saved.Modal(dialog);
      if (!StyleAnswer) return int(QDialog::Rejected);
      question->StyleBox->setCurrentText(*StyleAnswer);
      if (DialogAnswer) DialogAnswer(*question);
      return int(QDialog::Accepted);
    };
    Form = std::make_unique<TBasicSurfForm>();
  }
  void TearDown() override {
    Form.reset();
    ChooseOpenFileName = Saved.Open;
    ChooseSaveFileName = Saved.Save;
    ChooseFolder = Saved.Folder;
    RunModalDialog = Saved.Modal;
  }

  QString PathOf(const QString& name) const { return Dir.filePath(name); }
  QString WritePlane(const QString& name) {
    const QString fileName = PathOf(name);
    WriteWholeFile(fileName, JoinLines(QStringList{SurfaceSignature, "0", "23"} + PlaneTexts));
    return fileName;
  }
  void Open(const QString& fileName) {
    OpenAnswer = fileName;
    Form->OnOpen();
  }

  QTemporaryDir Dir;
  std::unique_ptr<TBasicSurfForm> Form;
  std::optional<QString> OpenAnswer, SaveAnswer, FolderAnswer;
  // The colours chosen for an export; none cancels the question.
  std::optional<QString> StyleAnswer = "screen colours";
  // The rest of the export's questions, after the colours.
  std::function<void(TExportStyleDialog&)> DialogAnswer;
  int SaveQuestions = 0;
  struct {
    TFileNameChooser Open, Save;
    TFolderChooser Folder;
    TModalDialogRunner Modal;
  } Saved;
};

TEST_F(FileMenu, ExamplesAreListedByTitleAndOpenUntitled) {
  Form->ExamplesFolder = ORBICUT_EXAMPLES_DIR;
  Form->FillExamplesMenu();
  const QStringList titles = Captions(Form->ExamplesMenu);
  EXPECT_EQ(titles.size(), QDir(ORBICUT_EXAMPLES_DIR).entryList({"*.oRb"}).size());
  for (const char* title : {"Torus", "Klein bottle", "Boy surface", "Enneper surface", "Chebyshev surface"})
    EXPECT_TRUE(titles.contains(title)) << title;

  // A saved definition names its file in the caption until an example
  // replaces it: the caption says what the window holds.
  Form->OnDrawIt();
  SaveAnswer = PathOf("mine.oRb");
  Form->OnSaveAs();
  ASSERT_EQ(Form->windowTitle(), "mine[*]");

  const QString torus = QDir(ORBICUT_EXAMPLES_DIR).filePath("torus.oRb");
  const QByteArray original = ReadBytes(torus);
  ItemCalled(Form->ExamplesMenu, "Torus")->trigger();
  EXPECT_TRUE(Form->Cut.SurfaceReady);
  EXPECT_GT(Form->Cut.NodeCount(), 20);
  EXPECT_EQ(Form->f1Edit->text(), "(p + q cos(v)) cos(u)");
  EXPECT_TRUE(Form->Document.File.CurrentFileName.isEmpty());
  EXPECT_EQ(Form->windowTitle(), "Orbicut[*]");
  EXPECT_EQ(Captions(Form->RecentFilesMenu), QStringList{"&1  " + PathOf("mine.oRb")})
      << "examples are not recent files";

  // Saving an example asks for a name and never writes over the example.
  Form->OnDrawIt();
  SaveAnswer = std::nullopt;
  Form->OnSave();
  EXPECT_EQ(SaveQuestions, 2);
  EXPECT_EQ(ReadBytes(torus), original);

  Form->ExamplesFolder = PathOf("none");
  Form->FillExamplesMenu();
  EXPECT_FALSE(Form->ExamplesMenu->menuAction()->isEnabled());
}

TEST_F(FileMenu, RecentFilesKeepTheEightLastOpenedOrSavedNewestFirst) {
  EXPECT_FALSE(Form->RecentFilesMenu->menuAction()->isEnabled());
  for (int i = 1; i <= 9; ++i) Open(WritePlane(QString("s%1.oRb").arg(i)));
  auto expected = [this](std::initializer_list<int> numbers) {
    QStringList captions;
    int position = 0;
    for (int n : numbers) captions.append(QString("&%1  %2").arg(++position).arg(PathOf(QString("s%1.oRb").arg(n))));
    return captions;
  };
  EXPECT_EQ(Captions(Form->RecentFilesMenu), expected({9, 8, 7, 6, 5, 4, 3, 2}));

  // Reopening one from the menu moves it to the front.
  Form->RecentFilesMenu->actions()[4]->trigger();
  EXPECT_EQ(Form->Document.File.CurrentFileName, PathOf("s5.oRb"));
  EXPECT_TRUE(Form->Cut.SurfaceReady);
  EXPECT_EQ(Captions(Form->RecentFilesMenu), expected({5, 9, 8, 7, 6, 4, 3, 2}));

  // Save As remembers the new name; a refused file is not remembered.
  SaveAnswer = PathOf("s10.oRb");
  Form->OnSaveAs();
  WriteWholeFile(PathOf("bad.oRb"), JoinLines({"NotOrb"}));
  Open(PathOf("bad.oRb"));
  EXPECT_EQ(Captions(Form->RecentFilesMenu), expected({10, 5, 9, 8, 7, 6, 4, 3}));

  // The list outlives the window.
  TBasicSurfForm later;
  EXPECT_EQ(Captions(later.RecentFilesMenu), expected({10, 5, 9, 8, 7, 6, 4, 3}));
}

TEST_F(FileMenu, ARecentFileThatIsGoneLeavesTheListWithAMessage) {
  Open(WritePlane("kept.oRb"));
  Open(WritePlane("gone.oRb"));
  ASSERT_TRUE(QFile::remove(PathOf("gone.oRb")));
  Form->OnDrawIt();
  const QString definition = Form->Document.File.CurrentFileName;
  const int beeps = BeepCount();

  Form->RecentFilesMenu->actions()[0]->trigger();
  EXPECT_EQ(Form->InfoBar->currentMessage(), QString("'%1' no longer exists").arg(PathOf("gone.oRb")));
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(Captions(Form->RecentFilesMenu), QStringList{"&1  " + PathOf("kept.oRb")});
  EXPECT_EQ(Form->Document.File.CurrentFileName, definition);
  EXPECT_TRUE(Form->Cut.SurfaceReady);
}

TEST_F(FileMenu, ExportWritesTheViewsAndTheCurveOfTheDrawnSurface) {
  emit Form->FileMenu->aboutToShow();
  EXPECT_FALSE(Form->ExportViews1->isEnabled()) << "nothing drawn yet";

  Open(WritePlane("plane.oRb"));
  emit Form->FileMenu->aboutToShow();
  ASSERT_TRUE(Form->ExportViews1->isEnabled());
  FolderAnswer = PathOf("out");
  StyleAnswer = std::nullopt;
  Form->ExportViews1->trigger();
  StyleAnswer = "screen colours";
  FolderAnswer = std::nullopt;
  Form->ExportViews1->trigger();
  EXPECT_FALSE(QFile::exists(PathOf("out"))) << "a cancelled question writes nothing";

  // A folder that does not exist yet is made, as the command line makes it.
  FolderAnswer = PathOf("out");
  Form->ExportViews1->trigger();
  EXPECT_EQ(QImage(PathOf("out/surface.png")), Form->Drawing3D->Surface().convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(QImage(PathOf("out/curve.png")), Form->drawing2D->Surface().convertToFormat(QImage::Format_RGB32));
  const QList<QByteArray> lines = ReadBytes(PathOf("out/nodes.csv")).split('\n');
  ASSERT_EQ(lines.size(), Form->Cut.NodeCount() + 2);  // header, nodes, and the end of the last line
  EXPECT_EQ(lines[0], "u,v,x,y,z,start");
  EXPECT_EQ(lines[1].split(',')[0].toDouble(), Form->Cut.Curve.Nodes[1].UV.u);
  const QList<QByteArray> critical = ReadBytes(PathOf("out/critical.csv")).split('\n');
  // header, rows, the state, and the end of the last line
  ASSERT_EQ(critical.size(), static_cast<qsizetype>(Form->Cut.CriticalRadii->Current().size()) + 3);
  EXPECT_EQ(critical[0], "kind,u,v,x,y,z,radius");
  EXPECT_EQ(critical[critical.size() - 2], "# certified complete");
  EXPECT_EQ(critical[1], "minimum,0.20000000000000001,-0.10000000000000001,0.20000000000000001,-0.10000000000000001,0,0");
  EXPECT_TRUE(Form->InfoBar->currentMessage().startsWith(
      "Wrote surface.png, surface.pdf, curve.png, curve.svg, curve.pdf, nodes.csv and critical.csv into"));

  // Paper: the curve picture in dark ink, none in the screen's violet.
  StyleAnswer = "paper";
  Form->ExportViews1->trigger();
  const QImage paper = QImage(PathOf("out/curve.png")).convertToFormat(QImage::Format_RGB32);
  int violet = 0, dark = 0;
  for (int y = 0; y < paper.height(); ++y)
    for (int x = 0; x < paper.width(); ++x) {
      violet += (paper.pixel(x, y) & 0xFFFFFF) == ScreenCurveColour;
      dark += qGray(paper.pixel(x, y)) < 64;
    }
  EXPECT_EQ(violet, 0);
  EXPECT_GT(dark, 0);
  EXPECT_EQ(QImage(PathOf("out/surface.png")), Form->Drawing3D->Surface().convertToFormat(QImage::Format_RGB32));
}

// The labels follow the colours, on for paper, until the user sets them;
// the page's side reaches both PDF pages.
TEST_F(FileMenu, ExportAsksForLabelsAndThePageSize) {
  TExportStyleDialog question(Form.get());
  const struct {
    const char* colours;
    bool labels;
  } following[] = {{"paper", true}, {"screen colours", false}, {"paper", true}};
  for (const auto& c : following) {
    question.StyleBox->setCurrentText(c.colours);
    EXPECT_EQ(question.LabelsBox->isChecked(), c.labels) << c.colours;
    EXPECT_EQ(question.Settings().Labels, c.labels) << c.colours;
  }
  question.LabelsBox->click();
  question.StyleBox->setCurrentText("screen colours");
  question.StyleBox->setCurrentText("paper");
  EXPECT_FALSE(question.LabelsBox->isChecked()) << "the user's choice stays";
  EXPECT_EQ(question.Settings().PageCentimetres, 10);

  Open(WritePlane("plane.oRb"));
  FolderAnswer = PathOf("out");
  StyleAnswer = "paper";
  DialogAnswer = [](TExportStyleDialog& dialog) {
    dialog.LabelsBox->click();
    dialog.PageBox->setValue(7);
  };
  Form->ExportViews1->trigger();
  EXPECT_FALSE(ReadBytes(PathOf("out/curve.svg")).contains("<text")) << "labels left out";
  // 7 cm to the nearest point
  for (const char* pdf : {"out/surface.pdf", "out/curve.pdf"}) EXPECT_EQ(PdfPageSize(PathOf(pdf)), QSizeF(198, 198)) << pdf;
}

// The window's folder chooser makes folders as the command line's export
// does: with its own "Create New Folder" button, and a folder typed that
// does not exist yet; the export goes into the folder made.
TEST_F(FileMenu, TheFolderChooserMakesNewFolders) {
  ChooseFolder = Saved.Folder;
  Open(WritePlane("plane.oRb"));
  const struct Case {
    const char* what;
    std::function<void(QFileDialog&)> choose;
    QString folder;
  } cases[] = {
      {"its new-folder button",
       [](QFileDialog& dialog) {
         auto* button = dialog.findChild<QToolButton*>("newFolderButton");
         ASSERT_NE(button, nullptr);
         ASSERT_TRUE(button->isEnabled());
         button->click();
       },
       PathOf("New Folder")},
      {"a folder typed",
       [](QFileDialog& dialog) {
         auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
         ASSERT_NE(name, nullptr);
         name->setText("typed/deeper");
       },
       PathOf("typed/deeper")},
  };
  for (const Case& c : cases) {
    WhenModal([this, &c](QDialog& dialog) {
      auto* chooser = qobject_cast<QFileDialog*>(&dialog);
      if (chooser) {
        chooser->setDirectory(Dir.path());
        c.choose(*chooser);
      }
      EXPECT_NE(chooser, nullptr) << c.what << ": " << dialog.metaObject()->className();
      dialog.accept();
    });
    Form->ExportViews1->trigger();
    EXPECT_TRUE(QFileInfo(c.folder).isDir()) << c.what;
    EXPECT_TRUE(QFile::exists(c.folder + "/curve.svg")) << c.what;
  }
}

TEST_F(FileMenu, AFailedExportShowsTheErrorAndLosesNothing) {
  Open(WritePlane("plane.oRb"));
  const int nodes = Form->Cut.NodeCount();
  ASSERT_TRUE(QDir(Dir.path()).mkpath("out/nodes.csv"));  // a folder where the table should go
  const QByteArray oldSurface("an older picture");
  WriteWholeFile(PathOf("out/surface.png"), oldSurface);

  FolderAnswer = PathOf("out");
  try {
    Form->OnExportViews();
    ADD_FAILURE() << "the export did not fail";
  } catch (const SurfaceFileError& error) {
    EXPECT_TRUE(QString(error.what()).contains("nodes.csv")) << error.what();
  }
  // The files before the failing one are complete, the failing one is as it was.
  EXPECT_FALSE(QImage(PathOf("out/surface.png")).isNull());
  EXPECT_TRUE(QFileInfo(PathOf("out/nodes.csv")).isDir());
  EXPECT_TRUE(Form->Cut.SurfaceReady);
  EXPECT_EQ(Form->Cut.NodeCount(), nodes);
  EXPECT_TRUE(Form->Document.File.DataSaved);

  // A folder that cannot be made, below a file.
  FolderAnswer = PathOf("plane.oRb/below");
  EXPECT_THROW(Form->OnExportViews(), SurfaceFileError);
  EXPECT_TRUE(QFileInfo(PathOf("plane.oRb")).isFile());
}

}  // namespace
