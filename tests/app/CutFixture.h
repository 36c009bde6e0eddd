// A surface document and its cut without a window: the texts of a surface
// file's fields, read and drawn as "Draw" does.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <optional>

#include "Cut.h"
#include "SurfaceDocument.h"

class CutFixture : public ::testing::Test {
 protected:
  // The texts of the fields with Tags 1..23, in their order; the step of
  // the reading or of the Draw, whichever failed, or the Draw's.
  TCutStep Draw(const QStringList& texts) {
    TFieldTexts fields;
    for (int tag = 1; tag <= SurfaceTextCount; ++tag) fields[tag] = texts[tag - 1];
    if (const std::optional<QString> failure = Document.Read(fields)) {
      TCutStep refused;
      refused.Failure = failure->toStdString();
      return refused;
    }
    return Cut.Draw();
  }

  TSurfaceDocument Document;
  TCut Cut{Document, {0, 0, TCut::ViewSize, TCut::ViewSize}};
};

// The texts of a surface: x, y, z, the u and v ranges, the grid, the
// parameters' min, value and max, and the sphere's centre u, v and radius.
inline QStringList SurfaceTexts(const QString& x, const QString& y, const QString& z, const QStringList& uvRanges,
                                const QString& grid, const QStringList& sphere) {
  const QStringList parameters = {"-3", "1", "3", "-5", "1", "5", "-3", "1", "3", "-5", "1", "5"};
  return QStringList{x, y, z} + uvRanges + QStringList{grid} + parameters + sphere;
}
