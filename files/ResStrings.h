#pragma once

// The texts the windows set at run time: captions, tab names and messages,
// kept together so that they are read in one place.
namespace ResStrings {

// Confirmation dialog
extern const char* const sYes;
extern const char* const sCancel;
extern const char* const sConfirm;
extern const char* const sSaveQuestion;

// Main window and About window
extern const char* const sProgramName;
extern const char* const sProgramVersion;
extern const char* const sAboutCaption;
extern const char* const sOK;
extern const char* const sVersionLine;
extern const char* const sLicenceLine;
extern const char* const sSourceLine1;
extern const char* const sSourceLine2;
extern const char* const sRightsLine;
extern const char* const sOtherProgramsLine;
extern const char* const sWebAddress;
extern const char* const sAuthorCredit;
extern const char* const sUniversityCredit;
extern const char* const sDepartmentCredit;

// Opening a surface file
extern const char* const sBrowseToOpen;
extern const char* const sBadFileExtension;
extern const char* const sBadFileType;
extern const char* const sRecentFileMissing;

// Controls of the main window
extern const char* const sDraw;
extern const char* const sGrid;

// Colour picker
extern const char* const sColorPalettes;
extern const char* const sObverseTab;
extern const char* const sReverseTab;

// Reading the form
extern const char* const sUMinMax;
extern const char* const sVMinMax;
// A numeric field left empty, named by %1; a radius below 0.
extern const char* const sEmptyField;
extern const char* const sNegativeRadius;
extern const char* const sPValue;
extern const char* const sQValue;
extern const char* const sRValue;
extern const char* const sSValue;

// Edge cursors
extern const char* const sPMinMax;
extern const char* const sQMinMax;
extern const char* const sRMinMax;
extern const char* const sSMinMax;

}  // namespace ResStrings
