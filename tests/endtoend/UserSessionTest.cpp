// One user's session with the real program in a real window, from typing a
// surface to quitting. Every command is reached as a user reaches it: with
// the mouse, the keys of the menus and the real dialogs. Every step is
// checked on what the screen shows, and on the files the program writes.
//
// The steps build on each other, so the session stops at the first step
// that cannot go on, and names it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <string>

#include "OrbicutScreen.h"
#include "SurfaceFiles.h"
#include "XSession.h"

namespace {

// Large enough that the colour picker, which opens in the screen's corner
// when no window manager places it, leaves the main window uncovered.
constexpr QSize ScreenSize{1600, 1200};

const QString ProgramCaption = "Orbicut";
const QString SavedName = "session";
const QString SavedFileName = SavedName + ".oRb";

// The saddle z = p u v, so that p's cursor shows, typed over the formulas
// the window starts with.
const QString TypedX = "u", TypedY = "v", TypedZ = "p u v";
const QString TypedRadius = "0.4";

// A torus of radii 2 and 1 with a unit sphere about the surface point
// (1, 1); it uses no parameter, so no edge cursor shows.
const QString TorusName = "torus";
const QStringList TorusDefinition = {
    "(2 + cos(v)) cos(u)", "(2 + cos(v)) sin(u)", "sin(v)", "0", "2 pi", "0", "2 pi", "40", "-3", "1", "3", "-5",
    "1", "5", "-3", "1", "3", "-5", "1", "5", "1", "1", "1"};

// p = 1 in -3..3 stands at 4 + 400 (1 + 3)/6, rounded.
constexpr int PCursorStart = 271;
constexpr int PCursorDrag = 60;

// The colour picker: its hue disk, where the window shows it.
constexpr QPoint HueDiskCentre{6 + 82, 32 + 82};
// A point of the disk whose hue is far from the green of the default ramps.
constexpr QPoint PurpleInHueDisk{40, 40};
// Colours that read as purple: red and blue well above green.
constexpr int PurpleMargin = 60;
bool IsPurple(QRgb pixel) {
  return qRed(pixel) > qGreen(pixel) + PurpleMargin && qBlue(pixel) > qGreen(pixel) + PurpleMargin;
}

// Resolution at which the printed page is read back as a picture.
const QString PageResolution = "60";

QString WithoutBlanks(QString text) { return text.remove(QRegularExpression("\\s")); }

class UserSession : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(Folder.isValid());
    TorusFile = WriteSurfaceFile(Folder.path(), TorusName + ".oRb", TorusDefinition);
    Session = std::make_unique<TXSession>(ScreenSize);
  }

  // The steps of the session, in order.

  void StartTheProgram() {
    Session->StartProgram(ORBICUT_PROGRAM);
    Screen = std::make_unique<TOrbicutScreen>(Session->WaitForScreen(&TOrbicutScreen::Shown, "the main window"));
    Shown = Session->WaitForScreen([this](const QImage& picture) { return Screen->ViewsCleared(picture); },
                                   "both views cleared before the first draw");
  }

  void TypeASurface() {
    ReplaceFieldText(Screen->XField(), TypedX);
    ReplaceFieldText(Screen->YField(), TypedY);
    ReplaceFieldText(Screen->ZField(), TypedZ);
  }

  void PressDraw() {
    Session->Click(Screen->DrawButton().center());
    Shown = Session->WaitForSteadyScreen(
        Screen->Views(),
        [this](const QImage& picture) {
          return Screen->SurfaceShown(picture) && FlatCurveShown(picture) && Screen->PCursorShown(picture);
        },
        "the surface, its curve and p's cursor");
  }

  void HoverOverTheSurface() {
    Session->MoveTo(Screen->InView3D({200, 200}));
    Shown = Session->WaitForChange(Screen->StatusLine(), Shown, "the surface point in the status line");
  }

  void TurnTheView() {
    Session->Drag(3, Screen->InView3D({150, 200}), {80, 0}, 10);
    Shown = Session->WaitForChange(Screen->View3D(), Shown, "the turned view");
    EXPECT_TRUE(Screen->SurfaceShown(Shown));
  }

  void DragTheRadius() {
    const QImage before = Shown;
    Session->Drag(1, Screen->InView3D({200, 200}), {40, 0}, 5);
    Session->WaitForChange(Screen->RadiusField(), before, "the radius of the drag");
    Shown = Session->WaitForChange(Screen->View2D(), before, "the curve for the new radius");
    EXPECT_TRUE(FlatCurveShown(Shown));
  }

  void DragTheParameterCursor() {
    const QImage before = Shown;
    const QPoint start = Screen->PCursorAt(PCursorStart);
    ASSERT_EQ(before.pixel(start) & 0xFFFFFF, TOrbicutScreen::CursorRestColour);
    Session->MoveTo(start);
    Session->WaitForScreen(
        [&](const QImage& picture) { return (picture.pixel(start) & 0xFFFFFF) == TOrbicutScreen::CursorActiveColour; },
        "the cursor turned red under the pointer");
    Session->ButtonDown(1);
    Session->DragTo(start, Screen->PCursorAt(PCursorStart + PCursorDrag), 10);
    Session->ButtonUp(1);
    const QPoint end = Screen->PCursorAt(PCursorStart + PCursorDrag);
    Session->WaitForChange(Screen->PField(), before, "p's new value");
    Shown = Session->WaitForSteadyScreen(
        Screen->View3D(),
        [&](const QImage& picture) {
          return (picture.pixel(start) & 0xFFFFFF) == TOrbicutScreen::PanelColour &&
                 (picture.pixel(end) & 0xFFFFFF) != TOrbicutScreen::PanelColour &&
                 picture.copy(Screen->View3D()) != before.copy(Screen->View3D());
        },
        "the cursor at the end of the drag and the surface drawn with the new p");
  }

  // Every key release redraws: after "0" the sphere is too small for a
  // curve, "0." is no number, and "0.4" draws the curve again. Tab then
  // leaves the field: while a field that was typed in has the keyboard,
  // every key release draws anew, Ctrl's too, and a new draw resets the
  // curve view's pan and zoom.
  void TypeARadius() {
    const QImage before = Shown;
    ReplaceFieldText(Screen->RadiusField(), TypedRadius);
    Session->Key("Tab");
    Shown = Session->WaitForSteadyScreen(
        Screen->Views(),
        [&](const QImage& picture) {
          return FlatCurveShown(picture) && picture.copy(Screen->View2D()) != before.copy(Screen->View2D());
        },
        "the curve for the typed radius");
  }

  // Sphere, parameter plane, and back to the stereographic projection,
  // which shows the same picture as before.
  void SwitchTheCurveViews() {
    const QRect view = Screen->View2D();
    const QImage stereographic = Shown;
    Session->Key("alt+p Down Return");
    Session->WaitForSteadyScreen(
        view,
        [&](const QImage& picture) {
          return CountColour(picture, view, TOrbicutScreen::SphereOutlineColour) > 0 &&
                 CountColour(picture, view, TOrbicutScreen::CurveInFrontColour) +
                         CountColour(picture, view, TOrbicutScreen::CurveBehindColour) >
                     0;
        },
        "the curve on the sphere");
    Session->Key("alt+p Down Down Down Return");
    Session->WaitForSteadyScreen(
        view,
        [&](const QImage& picture) {
          return CountColour(picture, view, TOrbicutScreen::SphereOutlineColour) == 0 && FlatCurveShown(picture) &&
                 picture.copy(view) != stereographic.copy(view);
        },
        "the curve on the parameter plane");
    Session->Key("alt+p Down Down Return");
    Shown = Session->WaitForSteadyScreen(
        view, [&](const QImage& picture) { return picture.copy(view) == stereographic.copy(view); },
        "the stereographic projection as before");
  }

  // Ctrl moves the picture with the pointer, pixel for pixel; a plain
  // upward drag enlarges it.
  void DragInTheCurveView() {
    const QRect view = Screen->View2D();
    const QPoint shift{30, 20};
    const QImage before = Shown;
    Session->KeyDown("ctrl");
    Session->Drag(1, Screen->InView2D({246, 246}), shift, 10);
    Session->KeyUp("ctrl");
    const QRect kept = view.adjusted(10, 10, -10 - shift.x(), -10 - shift.y());
    const QImage moved = Session->WaitForSteadyScreen(
        view,
        [&](const QImage& picture) {
          return picture.copy(view) != before.copy(view) && ShareOfDifferentPixels(before, picture, kept, shift) < 0.01;
        },
        "the curve view moved with the pointer");

    Session->Drag(1, Screen->InView2D({246, 300}), {0, -60}, 10);
    Shown = Session->WaitForChange(view, moved, "the enlarged curve view");
    EXPECT_TRUE(FlatCurveShown(Shown));
  }

  // A Shift-click in the hue disk gives the front side's ramp one hue.
  void ChangeARampInThePicker() {
    const QRect view = Screen->View3D();
    const QImage before = Shown;
    ASSERT_EQ(CountPixels(before, view, IsPurple), 0);
    Session->Key("alt+p Return");
    const QRect picker = Session->WaitForWindow("Color Palettes");
    ASSERT_FALSE(picker.intersects(Screen->Views())) << "the picker covers the views";
    const QPoint centre = picker.topLeft() + HueDiskCentre;
    Session->WaitForScreen(
        [&](const QImage& picture) { return (picture.pixel(centre) & 0xFFFFFF) != TOrbicutScreen::WhiteColour; },
        "the hue disk");
    Session->KeyDown("shift");
    Session->Click(centre + PurpleInHueDisk);
    Session->KeyUp("shift");
    const int manyPixels = view.width() * view.height() / 100;
    Shown = Session->WaitForSteadyScreen(
        view, [&](const QImage& picture) { return CountPixels(picture, view, IsPurple) > manyPixels; },
        "the surface recoloured");
    EXPECT_EQ(CountColour(Shown, view, TOrbicutScreen::SurfaceBackgroundColour),
              CountColour(before, view, TOrbicutScreen::SurfaceBackgroundColour))
        << "the background changed with the ramp";
  }

  // Preferences > "Critical Radii", last in the menu, lists the critical
  // radii beside the window and marks the critical points on the surface
  // view; Down takes the sphere to the next critical radius above the one
  // drawn: the radius field and the curve change. Typing the radius again
  // leaves the definition as the session had it (the new draw also resets
  // the curve view's pan and zoom).
  void ChooseACriticalRadius() {
    const QImage before = Shown;
    Session->Key("alt+p Down Down Down Down Return");
    const QRect window = Session->WaitForWindow("Critical Radii");
    EXPECT_FALSE(window.intersects(Screen->Views())) << "the list covers the views";
    Session->WaitForScreen([&](const QImage& picture) { return CriticalMarksShown(picture); },
                           "the marks of the critical points");
    Session->WaitForFocus("Critical Radii");
    Session->Key("Down");
    Session->WaitForChange(Screen->RadiusField(), before, "the critical radius in the radius field");
    const QImage reached = Session->WaitForChange(Screen->View2D(), before, "the curve at the critical radius");
    EXPECT_TRUE(FlatCurveShown(reached));

    ReplaceFieldText(Screen->RadiusField(), TypedRadius);
    Session->Key("Tab");
    Shown = Session->WaitForSteadyScreen(
        Screen->Views(),
        [&](const QImage& picture) {
          return FlatCurveShown(picture) && picture.copy(Screen->View2D()) != reached.copy(Screen->View2D());
        },
        "the curve of the typed radius again");
  }

  // Ctrl+S on a definition never saved asks for a name; the file holds the
  // definition as the session left it.
  void SaveThroughTheDialog() {
    const QString path = InFolder(SavedFileName);
    GiveTheWindowTheKeyboard();
    Session->Key("ctrl+s");
    Session->WaitForFocus("Save");
    Session->Type(path);
    Session->Key("Return");
    Session->WaitForWindowGone("Save");
    Caption = SavedName;
    GiveTheWindowTheKeyboard();

    // Every line ends in CR LF.
    const QString contents = QString::fromLatin1(ReadWholeFile(path));
    ASSERT_TRUE(contents.endsWith("\r\n"));
    const QStringList texts = contents.chopped(2).split("\r\n");
    ASSERT_EQ(texts.size(), 26);
    const QStringList unchanged = {"OrbFile", "0", "23", TypedX, TypedY, TypedZ, "-1", "1", "-1", "1", "40", "-3"};
    EXPECT_EQ(texts.mid(0, unchanged.size()), unchanged);
    bool isNumber = false;
    const double p = texts[12].toDouble(&isNumber);
    EXPECT_TRUE(isNumber && p > 1 && p <= 3) << "p as the cursor left it: " << texts[12].toStdString();
    EXPECT_EQ(texts.mid(13, 10), QStringList({"3", "-5", "1", "5", "-3", "1", "3", "-5", "1", "5"}));
    for (const QString& centre : {texts[23], texts[24]}) {
      const double value = centre.toDouble(&isNumber);
      EXPECT_TRUE(isNumber && value >= -1 && value <= 1)
          << "the centre the radius drag picked: " << centre.toStdString();
    }
    EXPECT_EQ(texts[25], TypedRadius);

    const QString settingsFile = QDir(Session->ProgramConfigFolder()).filePath("Orbicut/Orbicut.ini");
    const QSettings settings(settingsFile, QSettings::IniFormat);
    EXPECT_EQ(settings.value("RecentFiles").toStringList(), QStringList({QFileInfo(path).absoluteFilePath()}));
  }

  // The torus replaces the saddle; it uses no parameter, so p's cursor goes.
  // The caption names the torus's file.
  void OpenThroughTheDialog() {
    const QImage before = Session->Screenshot();
    Session->Key("ctrl+o");
    Session->WaitForFocus("Open");
    Session->Type(TorusFile);
    Session->Key("Return");
    Session->WaitForWindowGone("Open");
    Shown = Session->WaitForSteadyScreen(
        Screen->Views(),
        [&](const QImage& picture) {
          return picture.copy(Screen->View3D()) != before.copy(Screen->View3D()) && Screen->SurfaceShown(picture) &&
                 FlatCurveShown(picture) && !Screen->PCursorShown(picture);
        },
        "the torus drawn");
    EXPECT_NE(Shown.copy(Screen->ZField()), before.copy(Screen->ZField()));
    Caption = TorusName;
    GiveTheWindowTheKeyboard();
  }

  // The print dialog's last printer is the PDF file; its name field takes
  // the file's path. The page carries the file's name, its definition and
  // the curve.
  void PrintToPdf() {
    const QString pdf = InFolder("curve.pdf");
    Session->Key("ctrl+p");
    Session->WaitForFocus("Print");
    Session->Key("alt+n End alt+f ctrl+a");
    Session->Type(pdf);
    Session->Key("Return");
    Session->WaitForWindowGone("Print");
    // The window takes the click once the printing has ended.
    GiveTheWindowTheKeyboard();
    QString text;
    Session->WaitUntil(
        [&] {
          const std::optional<QByteArray> read = Session->TryTool("pdftotext", {pdf, "-"});
          if (read) text = QString::fromUtf8(*read);
          return !text.isEmpty();
        },
        "the printed PDF");

    const QString page = WithoutBlanks(text);
    for (const QString& expected : {QString("Orbicut"), TorusName, "x(u,v)=" + TorusDefinition[0],
                                    "y(u,v)=" + TorusDefinition[1], "z(u,v)=" + TorusDefinition[2],
                                    QString("Spherecenter=(1,1),Radius=1")})
      EXPECT_TRUE(page.contains(WithoutBlanks(expected))) << "missing on the page: " << expected.toStdString();

    const QString picture = InFolder("page");
    // Without smoothing, a line keeps its colour on the picture.
    Session->RunTool("pdftoppm", {"-r", PageResolution, "-aaVector", "no", "-png", "-singlefile", pdf, picture});
    const QImage pageImage = QImage(picture + ".png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(pageImage.isNull());
    // The printed curve is drawn for paper, in its dark blue.
    constexpr QRgb PaperCurveColour = 0x1B2A6B;
    EXPECT_GT(CountColour(pageImage, pageImage.rect(), PaperCurveColour), 0) << "no curve on the page";
  }

  // OK closes the window, and the main window shows again what it showed.
  void OpenAbout() {
    const QImage before = Session->Screenshot();
    // About is the Help menu's second item, after "Mouse and keys".
    Session->Key("alt+h Down Return");
    const QRect about = Session->WaitForWindow("About Orbicut");
    Session->WaitForFocus("About Orbicut");
    Session->WaitForSteadyScreen(
        about,
        [&](const QImage& picture) {
          return CountColour(picture, about, TitleColour) > 0 && CountColour(picture, about, CreditsColour) > 0;
        },
        "the title and the credits of About");
    Session->Key("Return");
    Session->WaitForWindowGone("About Orbicut");
    Session->WaitForScreen([&](const QImage& picture) { return picture.copy(about) == before.copy(about); },
                           "the main window as before About");
    GiveTheWindowTheKeyboard();
  }

  void Quit() {
    Session->Key("ctrl+q");
    EXPECT_EQ(Session->WaitForProgramEnd(), 0);
  }

  // Helpers of the steps

 protected:
  QString InFolder(const QString& name) const { return QDir(Folder.path()).filePath(name); }

  // Selects the whole text of a field and types another over it.
  void ReplaceFieldText(const QRect& field, const QString& text) {
    const QImage before = Session->Screenshot();
    Session->Click(field.center());
    Session->Key("ctrl+a");
    Session->Type(text);
    Session->WaitForChange(field, before, "the typed text " + text);
  }

  // A closed dialog takes the keyboard with it; a click on the window gives
  // it back, as a user would click.
  void GiveTheWindowTheKeyboard() {
    Session->Click(Screen->QuietSpot());
    Session->WaitForFocus(Caption);
  }

  // The marks of the critical points, in the colours of their kinds.
  bool CriticalMarksShown(const QImage& picture) const {
    static constexpr QRgb MarkColours[] = {0x2060FF, 0xFF3030, 0x10B010, 0x909090, 0xFFB000, 0x40D0FF, 0xFF80C0};
    return std::ranges::any_of(MarkColours,
                               [&](QRgb colour) { return CountColour(picture, Screen->View3D(), colour) > 0; });
  }

  bool FlatCurveShown(const QImage& picture) const {
    return CountColour(picture, Screen->View2D(), TOrbicutScreen::FlatCurveColour) > 0;
  }

  static constexpr QRgb TitleColour = 0x800000;
  static constexpr QRgb CreditsColour = 0x000080;

  QTemporaryDir Folder;
  QString TorusFile;
  std::unique_ptr<TXSession> Session;
  std::unique_ptr<TOrbicutScreen> Screen;
  QString Caption = ProgramCaption;
  // What the screen showed at the end of the last step.
  QImage Shown;
};

TEST_F(UserSession, FromTypingASurfaceToQuitting) {
  const struct {
    const char* name;
    void (UserSession::*run)();
  } steps[] = {
      {"start the program", &UserSession::StartTheProgram},
      {"type a surface", &UserSession::TypeASurface},
      {"press Draw", &UserSession::PressDraw},
      {"hover over the surface", &UserSession::HoverOverTheSurface},
      {"turn the view", &UserSession::TurnTheView},
      {"drag the radius", &UserSession::DragTheRadius},
      {"drag p's cursor", &UserSession::DragTheParameterCursor},
      {"type a radius", &UserSession::TypeARadius},
      {"switch the curve views", &UserSession::SwitchTheCurveViews},
      {"drag in the curve view", &UserSession::DragInTheCurveView},
      {"change a ramp in the colour picker", &UserSession::ChangeARampInThePicker},
      {"choose a critical radius", &UserSession::ChooseACriticalRadius},
      {"save through the dialog", &UserSession::SaveThroughTheDialog},
      {"open through the dialog", &UserSession::OpenThroughTheDialog},
      {"print to a PDF file", &UserSession::PrintToPdf},
      {"open About", &UserSession::OpenAbout},
      {"quit", &UserSession::Quit},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string("step: ") + step.name);
    try {
      (this->*step.run)();
    } catch (const TSessionFailure& failure) {
      FAIL() << "step \"" << step.name << "\" failed: " << failure.what();
    }
    if (HasFatalFailure()) FAIL() << "the session stops at step \"" << step.name << "\"";
  }
}

}  // namespace
