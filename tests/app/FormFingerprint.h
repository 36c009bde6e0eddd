// One number for what a window shows of its surface: the 3D view's picture
// with its overlays, the renderer's depths and shades, the parameters of the
// pixels that show the surface, and the curve's nodes. Equal fingerprints
// mean equal bytes.
#pragma once

#include <QImage>
#include <cstdint>

#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "PaintBox.h"

// FNV-1a over the bytes of each thing that must not differ.
class TFingerprint {
 public:
  template <class T>
  void Add(const T* data, std::size_t count) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    for (std::size_t k = 0; k < count * sizeof(T); ++k) Hash = (Hash ^ bytes[k]) * 1099511628211ull;
  }
  template <class T>
  void Add(const TPixelTable<T>& table) {
    if (!table.Empty()) Add(table.Row(0), static_cast<std::size_t>(table.Columns()) * table.Rows());
  }
  std::uint64_t Hash = 14695981039346656037ull;
};

inline std::uint64_t FormFingerprint(const TBasicSurfForm& form) {
  TFingerprint print;
  const QImage& view = form.Drawing3D->Surface();
  for (int y = 0; y < view.height(); ++y) print.Add(view.constScanLine(y), view.bytesPerLine());
  const TRenderSurface& renderer = *form.Cut.Renderer;
  print.Add(renderer.DepthBuffer.RecipDepth);
  // Elsewhere the parameters are left from earlier pictures and mean nothing.
  for (int y = 0; y < renderer.DepthBuffer.Rows(); ++y)
    for (int x = 0; x < renderer.DepthBuffer.Columns(); ++x)
      if (renderer.DepthBuffer.RecipDepth.At(x, y) > 0) print.Add(&renderer.DepthBuffer.UV.At(x, y), 1);
  print.Add(renderer.ShadeMap);
  for (int k = 1; k <= form.Cut.NodeCount(); ++k) {
    const Node3D& node = form.Cut.Curve.Nodes[k];
    print.Add(&node.UV, 1);
    print.Add(&node.P, 1);
    print.Add(&node.Start, 1);
  }
  const int count = form.Cut.NodeCount();
  print.Add(&count, 1);
  return print.Hash;
}
