// The main window: the widgets, menus, views and mouse that show a surface
// document and its cut by the sphere, and turn the user's gestures into
// their calls. It holds the curve view with its cameras, and the drags.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Cut.h"
#include "UndoHistory.h"
#include "CurveView.h"
#include "FigureStyle.h"
#include "SurfaceDocument.h"
#include "ViewState.h"
#include "ShiftState.h"
#include "SurfaceFile.h"
#include "Vectors.h"
#include "picker/FGammaPicker.h"

class QAction;
class QActionGroup;
class QCloseEvent;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QObject;
class QWidget;
class TBitmap;
class TCanvas;
class TCriticalRadiiWindow;
class TCriticalRadiiDiagramWindow;
struct TCriticalRadiiDiagram;
enum class TCriticalSide;
class TPaintBox;
class TPrinter;

class TBasicSurfForm : public QMainWindow, public TGammaPickerOwner {
  Q_OBJECT
 public:
  // Field Tags: those of the document's texts
  static constexpr int FieldCount = SurfaceTextCount;
  static constexpr int TagUMin = TSurfaceDocument::TagUMin, TagUMax = TSurfaceDocument::TagUMax,
                       TagVMin = TSurfaceDocument::TagVMin, TagVMax = TSurfaceDocument::TagVMax,
                       TagGrid = TSurfaceDocument::TagGrid;
  static constexpr int TagCentreU = TSurfaceDocument::TagCentreU, TagCentreV = TSurfaceDocument::TagCentreV,
                       TagRadius = TSurfaceDocument::TagRadius;
  static constexpr int ParamMinTag(int i) { return TSurfaceDocument::ParamMinTag(i); }

  // Sizes of the two views and the centre of the curve view.
  static constexpr int View3DSize = TCut::ViewSize, View2DSize = TCurveView::Size;
  static constexpr double View2DMiddle = TCurveView::Middle;

  // Curve view modes, the Tags of the Preferences radio items.
  static constexpr std::uint8_t ModeSphere = TCurveView::ModeSphere,
                                ModeStereographic = TCurveView::ModeStereographic,
                                ModeParameterPlane = TCurveView::ModeParameterPlane;

  explicit TBasicSurfForm(QWidget* parent = nullptr);
  ~TBasicSurfForm() override;

  // Start-up and the message sink
  void OnCreateBasicForm();
  void OnDestroyForm();
  void Inform(const QString& text);
  // A command that succeeded leaves no old message behind.
  void ClearMessage();
  // The point under the pointer, shown until the pointer leaves the surface
  // or another message replaces it.
  void ShowHover(const QString& text);
  void EndHover();
  QLineEdit* EditWithTag(int tag) const { return EditFields[tag]; }

  // A step of the definition for Undo: after every Draw that succeeded and
  // at the end of every live step.
  void TakeUndoStep();
  void RememberSavedTexts();

  // Reading the form: 1 when read and compiled, 2 after a reported failure.
  std::uint8_t ReadForm();

  // Draw pipeline: the gestures' calls of the cut, and what they show.
  void OnDrawIt();
  // "Draw" as the user asks for it (the button, Return in a field, the
  // menu): a reading that fails also puts the cursor into the field at
  // fault, which the live steps leave where the user types.
  void OnDrawCommand();
  void TraceAndShow();
  // A live step's views, or its failure in the status line; true when the
  // step took something.
  bool ShowCutStep(const TCutStep& step);

  // The curve view's mode
  void OnDrawUpon(QAction* item);

  // Repainting the views
  void PaintBox3D();
  void PaintBox2D();

  // Surface files: the File menu's Open, Save and Save As
  void OnOpen();
  void OnSave();
  void OnSaveAs();
  // Open after the dialog: the checks, taking the texts, and the Draw. False
  // when the file was refused before anything was taken from it.
  bool OpenSurfaceFile(const QString& fileName);
  void FillEditFields(int kind);
  // Runs the Draw when the fields show what the definition does not hold;
  // true when the definition then holds the fields, read without a fault.
  bool ReadFieldsBeforeSaving();
  // The caption names the file the window holds, or the program while it
  // holds none.
  void ShowFileInCaption();

  // Asks whether the document's unsaved work is to be saved before a command drops it; true
  // when the command may go on.
  bool MayDiscardWork();

  // The File menu's recent files, examples and export of the views
  void OpenAndRemember(const QString& fileName);
  void OpenRecentFile(const QString& fileName);
  void FillExamplesMenu();
  void OpenExample(const QString& fileName);
  void OnExportViews();

  // Films of the cut: the File menu's "Export Film...", and the steps a
  // sweep takes for its frames, those of the radius drag and of the edge
  // cursors.
  void OnExportFilm();
  bool AgreeToRemoveOldFilm(const QString& folder);
  // A failure is shown in the status line.
  TCutStep SweepRadiusTo(double radius);
  TCutStep SweepParameterTo(int i, double value);

  // Printing the views with the definition: the File menu's Print Curve and
  // Print Surface, and what they put on the page.
  void OnPrint2D();
  void OnPrint3D();
  void PrintData(TCanvas& canvas, const TRectangle& rect);
  void PrintBitmap(const TRectangle& rect, TBitmap& bitmap);

  // Critical radii of the sphere: Preferences' "Critical Radii", which opens
  // their window; while it is shown, the list follows the surface and the
  // centre, and the surface view marks the critical points. Choosing a row
  // takes the radius field to it, or just below or above it, and draws.
  void OnCriticalRadii();
  void ReachCriticalRadius(std::size_t row, TCriticalSide side);
  void StepCriticalRadius(int direction);
  // The list brought up to date in its window, and the marks drawn over
  // the surface view.
  void ShowCriticalRadii();
  void DrawCriticalMarks(TCanvas& canvas);

  // The diagram of the critical radii over a family of cuts: Preferences'
  // "Critical Radii Diagram", which opens its window; while it is shown,
  // the diagram follows the surface and the cut's place in the family. A
  // point chosen in the diagram takes the cut to that member of the family
  // and that radius.
  void OnCriticalRadiiDiagram();
  void FollowCriticalRadiiDiagram();
  void ReachDiagramPoint(double value, double radius);
  void CheckDiagramAtCut();
  // The diagram its window shows, when it is complete and belongs to the
  // surface drawn.
  const TCriticalRadiiDiagram* ShownDiagram() const;

  // The Help menu's "Mouse and keys" and About, and the File menu's Quit
  void OnMouseAndKeys();
  void OnAbout();
  void OnCloseQuery();
  // Mouse in the 3D view
  void OnMouseDown3D(TShiftState shift, int X, int Y);
  void OnMouseMove3D(TShiftState shift, int X, int Y);
  void OnMouseUp3D();

  // Edge cursors of the parameters; X and Y relative to the cursor.
  void OnMouseDownCursor(QFrame* Sender, Qt::MouseButton button, int X, int Y);
  void OnMouseMoveCursor(QFrame* Sender, TShiftState shift, int X, int Y);
  void OnMouseUpCursor(QFrame* Sender);
  void MovingMouseInForm(TShiftState shift);
  // Pixel words of a cursor at rest and while the pointer is on it.
  static constexpr std::uint32_t CursorRestColour = 0x800000;    // maroon
  static constexpr std::uint32_t CursorActiveColour = 0xFF0000;  // red

  // Live redraw from the parameter, centre and radius fields: their key-up
  // handler.
  void OnChangeEditField(QObject* Sender);
  // The Edit menu's cut or paste of a field.
  void EditFieldByMenu(QLineEdit* field, void (QLineEdit::*edit)());

  // Mouse in the curve view
  void OnMouseDown2D(TShiftState shift, int X, int Y);
  void OnMouseMove2D(TShiftState shift, int X, int Y);
  void OnMouseUp2D();
  void MoveSphere(const TPixelPoint& from, const TPixelPoint& to);

  // The end of the mouse's gestures: every drag ends when a modal window
  // opens, and at a move without its button, when its release went
  // elsewhere.
  void EndGestures();
  void EndGesturesWithoutButton(TShiftState shift);

  // Colour palettes: Preferences' "Color Palettes", and the picker's
  // notifications, which recolour the finished picture without rendering it again.
  void OnPalettes();
  void GammaChanged(int side) override;
  void BackgroundChanged(int side) override;

  // Controls
  QFrame* SurfacePanel;
  TPaintBox* Drawing3D;
  QFrame *pCursor, *qCursor, *rCursor, *sCursor;
  QFrame* CurvePanel;
  TPaintBox* drawing2D;
  QFrame *InputPanel, *LimitsPanel, *ParamsPanel, *Panel1;
  QLineEdit *f1Edit, *f2Edit, *f3Edit;
  QLineEdit *uMinEdit, *uMaxEdit, *vMinEdit, *vMaxEdit, *gridEdit;
  QLineEdit *pMinEdit, *pEdit, *pMaxEdit, *qMinEdit, *qEdit, *qMaxEdit;
  QLineEdit *rMinEdit, *rEdit, *rMaxEdit, *sMinEdit, *sEdit, *sMaxEdit;
  QLineEdit *centerUEdit, *centerVEdit, *radiusEdit;
  QLabel* wLabel;
  QPushButton* DrawButton;
  QStatusBar* InfoBar;

  // Menu items
  QMenu *FileMenu, *RecentFilesMenu, *ExamplesMenu, *PreferencesMenu, *ViewMenu;
  QAction *ExportViews1, *ExportFilm1;
  QAction *AboutOrbicut, *Open1, *Save1, *SaveAs1, *Print2D, *Print3D, *Quit1;
  QAction *Cut1, *Copy1, *Paste1, *Undo1, *Redo1;
  QAction *ColorPalettes, *DrawOnSphere1, *DrawStereographic1, *DrawOnParametersPlane1;
  QAction *CriticalRadii1, *CriticalRadiiDiagram1;
  QAction *DrawItem, *MouseAndKeys1;

  // The steps of the definition for Undo and Redo.
  TUndoHistory History;

  // The surface document and its cut by the sphere, which the window shows.
  TSurfaceDocument Document;
  TCut Cut;

  // The colour picker window, which holds the ramps of both sides.
  std::unique_ptr<TGammaPicker> GammaPicker;
  // The window of the critical radii.
  std::unique_ptr<TCriticalRadiiWindow> CriticalRadiiWindow;
  std::unique_ptr<TCriticalRadiiDiagramWindow> CriticalRadiiDiagramWindow;
  // The table of the mouse's gestures and the keys, made when first shown.
  std::unique_ptr<QDialog> MouseAndKeysWindow;

  // The curve view with its cameras, and the mouse's gestures.
  TCurveView CurveView;
  TDragState Drag;

  // Where the example surfaces are: share/orbicut/examples beside the
  // program's folder, as installed.
  QString ExamplesFolder;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void CreateMenus();
  void ConnectFileCommands();
  void ConnectRecentFiles();
  void RememberFile(const QString& fileName);
  void RefreshRecentFilesMenu();
  void ConnectExamples();
  QAction* AddDrawnSurfaceCommand(const char* text, void (TBasicSurfForm::*command)());
  void ConnectExportCommand();
  void ConnectFilmCommand();
  void ConnectPaletteCommands();
  void ConnectCriticalRadii();
  void PlaceBesideMainWindow(QWidget* window);
  void ConnectCriticalRadiiDiagram();
  bool CriticalRadiiShown() const;
  void FollowCriticalRadii();
  void ConnectUnsavedWork();
  void WriteSurfaceFile(const QString& fileName);
  void ConnectPrintCommands();
  TPrinter& ThePrinter();
  bool AskPrinter();
  void ConnectProgramCommands();
  QLineEdit* CreateEdit(QWidget* parent, int tag, int left, int top, int width, const QString& text);
  void ReadField(int tag);
  void ShowFaultyField();
  double ReadNumber(int tag, const QString& defaultText);
  void PlaceCursors(const std::array<bool, 4>& used);
  void SetDrawButtonColour(const QColor& colour);
  void ShowViews();
  // The rest of a Draw once the cut has drawn the surface.
  void ShowDrawnSurface(const TCutStep& drawn);
  // A Draw that failed: nothing is drawn, and the message says why.
  void ShowNoSurface(const QString& message);
  // Writes FixedText(4, value) into the field and its text into the document.
  void WriteNumberField(int tag, double value);

  // Interaction
  void ConnectMouse3D();
  void ConnectEdgeCursors();
  void ConnectLiveFields();
  void ConnectCurveViewMouse();
  void ConnectGestureEnd();
  void ConnectStatusLine();
  void ConnectKeyCommands();
  void ConnectHelp();
  void ConnectUndo(QMenu* edit);
  // The field texts into the fields, drawn.
  void ShowStep(const TFieldTexts& texts);
  void ShowToolTips();
  // Ends every drag without its release's work and marks the views as
  // showing no picture: the start, and every reading of the form, leave the
  // window so.
  void EndDragsAndPicture();
  void EndCursorDrags();
  bool PickSurface(const TPixelPoint& pixel, TParameterPair& uv, TVector& P);
  void ShowPointUnderMouse(const TPixelPoint& pixel);
  int CursorIndex(const QObject* cursor) const;
  int CursorPosition(int i) const;
  void MoveCursorTo(int i, int position);
  int TrackLength(int i) const;
  void ReadRangesFromFields();
  void DragCursorTo(int i, int position);
  void SetParameterValue(int i, double value);
  void PlaceCursor(int i);
  TCutStep RenderWithKeptView();

  std::array<QLineEdit*, FieldCount + 1> EditFields{};
  std::array<QFrame*, 4> ParamCursors{};
  QAction* CheckedUponItem = nullptr;
  // Created at the first print; keeps the user's printer settings.
  std::unique_ptr<TPrinter> Printer;
  // The texts last opened or saved.
  std::optional<TEditFStrings> SavedTexts;
  // The status line shows the point under the pointer.
  bool HoverShown = false;
  // The window of the critical radii has been placed beside this one.
  bool CriticalRadiiPlaced = false, CriticalRadiiDiagramPlaced = false;
};
