/*
 * Defines the texts that the header declares extern. Each is a constant pointer to a string
 * literal, set before any code runs, so even the initialisers of other static objects can use
 * them. The include is needed for linking: a const at namespace scope is private to its source
 * file unless an extern declaration comes first.
 */
#include "ResStrings.h"

namespace ResStrings {

const char* const sYes = "Yes";
const char* const sCancel = "Cancel";
const char* const sConfirm = "Confirm";
const char* const sSaveQuestion = "Do you want to save these data?";

// The name is spelled out again in several texts below, such as the caption and the rights line,
// so a rename must change those too.
const char* const sProgramName = "Orbicut";
// The project's version, the year of its release and its licence, given by the
// build.
const char* const sProgramVersion = ORBICUT_VERSION;
const char* const sAboutCaption = "About Orbicut";
const char* const sOK = "OK";
// The compiler joins neighbouring literals, so the three macros must expand to quoted strings; a
// bare number would not compile.
const char* const sVersionLine = "Version " ORBICUT_VERSION ", " ORBICUT_RELEASE_YEAR ", " ORBICUT_LICENSE " licence";
const char* const sLicenceLine = "Free software: use, copy and share it freely.";
// One sentence over two memo lines: change both halves together.
const char* const sSourceLine1 = "The source code is available";
const char* const sSourceLine2 = "from the authors on request.";
const char* const sRightsLine = "(c) 2025-2026 The Orbicut authors";
const char* const sOtherProgramsLine = "Other programs by the same makers:";
// Shown directly under sOtherProgramsLine, whose colon it completes.
const char* const sWebAddress = "none yet: Orbicut is the first.";
const char* const sAuthorCredit = "Orbicut authors";
const char* const sUniversityCredit = "Written at a university";
const char* const sDepartmentCredit = "for teaching mathematics";

const char* const sBrowseToOpen = "Browse to open file";
const char* const sBadFileExtension = "Bad file extension. Must be 'oRb'";
const char* const sBadFileType = "Bad file type";
// The %1 is a QString::arg placeholder and must survive any rewording.
const char* const sRecentFileMissing = "'%1' no longer exists";

const char* const sDraw = "Draw";
const char* const sGrid = "Grid";

const char* const sColorPalettes = "Color Palettes";
const char* const sObverseTab = "Standard, Obverse";
const char* const sReverseTab = "Standard, Reverse";

const char* const sUMinMax = "The minimum of 'u' must be less than its maximum";
const char* const sVMinMax = "The minimum of 'v' must be less than its maximum";
const char* const sEmptyField = "%1 is empty: type a number";
const char* const sNegativeRadius = "The radius must not be negative";
const char* const sPValue = "The value of 'p' must be between its max and its min";
const char* const sQValue = "The value of 'q' must be between its max and its min";
const char* const sRValue = "The value of 'r' must be between its max and its min";
const char* const sSValue = "The value of 's' must be between its max and its min";

const char* const sPMinMax = "The minimum of 'p' must be less than its maximum";
const char* const sQMinMax = "The minimum of 'q' must be less than its maximum";
const char* const sRMinMax = "The minimum of 'r' must be less than its maximum";
const char* const sSMinMax = "The minimum of 's' must be less than its maximum";

}  // namespace ResStrings
