// The pictures and the curve of a drawn surface as files: the 3D view, the
// curve view in its current mode, and the curve nodes as a table. The
// command line's export and the File menu's export write the same files.
#pragma once

#include <QString>

class TBasicSurfForm;

inline constexpr const char* SurfaceImageName = "surface.png";
inline constexpr const char* CurveImageName = "curve.png";
inline constexpr const char* NodesTableName = "nodes.csv";
inline constexpr const char* NodesTableHeader = "u,v,x,y,z,start";

// Writes the three files into folder, which must exist. Each file is
// replaced only once it is complete, so a failed write leaves what was there.
// Throws SurfaceFileError naming the first file that could not be written.
void WriteViewExport(TBasicSurfForm& form, const QString& folder);
