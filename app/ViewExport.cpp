#include "ViewExport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QStringList>

#include "FBasicSurfForm.h"
#include "PaintBox.h"
#include "SurfaceFile.h"

namespace {

// Enough digits for every double to read back exactly.
constexpr int NodeDigits = 17;

QString NodeNumber(double x) { return QString::number(x, 'g', NodeDigits); }

// One line per curve node, in the order the tracer delivered them.
QByteArray NodesTable(const TBasicSurfForm& form) {
  QString table = QString(NodesTableHeader) + '\n';
  for (int i = 1; i <= form.NodeCount(); ++i) {
    const Node3D& node = form.Nodes[i];
    table += QStringList{NodeNumber(node.UV.u), NodeNumber(node.UV.v), NodeNumber(node.P.x),
                         NodeNumber(node.P.y), NodeNumber(node.P.z), QString::number(node.Start)}
                 .join(',');
    table += '\n';
  }
  return table.toLatin1();
}

QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

void WriteViewExport(TBasicSurfForm& form, const QString& folder) {
  // Rebuild both pictures as a repaint of the window would.
  form.Drawing3D->Invalidate();
  form.drawing2D->Invalidate();
  const QDir dir(folder);
  WriteWholeFile(dir.filePath(SurfaceImageName), PngBytes(form.Drawing3D->Surface()));
  WriteWholeFile(dir.filePath(CurveImageName), PngBytes(form.drawing2D->Surface()));
  WriteWholeFile(dir.filePath(NodesTableName), NodesTable(form));
}
