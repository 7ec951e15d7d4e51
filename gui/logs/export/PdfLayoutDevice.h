#pragma once
// The device a PDF's text is laid out on.
#include <QFont>
#include <QPaintDevice>
#include <QSizeF>
#include <QTextDocument>
#include <climits>

namespace pdf_export {

// A PDF is laid out as the page is meant at 96 DPI, a pixel of the page being 1/96 inch, as a
// browser prints a page: the printer takes 96 DPI. Qt scales the pixels of a text layout by the
// layout device's DPI over the screen's, and measures points in the layout device's DPI: so the
// text is laid out on a device of the screen's DPI, where a pixel stays a pixel, with its fonts
// of points made smaller by as much, and is drawn on the printer. The page prints the same from
// any screen, and nothing of the program's own layout changes meanwhile.
constexpr qreal kLayoutDpi = 96;

class PdfLayoutDevice : public QPaintDevice {
 public:
  PdfLayoutDevice(const QPaintDevice& printer, int dpi)
      : width_(printer.width()),
        height_(printer.height()),
        width_mm_(printer.widthMM()),
        height_mm_(printer.heightMM()),
        dpi_(dpi) {}
  QPaintEngine* paintEngine() const override { return nullptr; }
  int dpi() const { return dpi_; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return width_;
      case PdmHeight:
        return height_;
      case PdmWidthMM:
        return width_mm_;
      case PdmHeightMM:
        return height_mm_;
      case PdmNumColors:
        return INT_MAX;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return dpi_;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  const int width_;
  const int height_;
  const int width_mm_;
  const int height_mm_;
  const int dpi_;
};

// `font` as large on a device of `dpi` as it is at 96 DPI.
inline QFont AtLayoutDpi(QFont font, int dpi) {
  if (font.pointSizeF() > 0 && dpi != kLayoutDpi) {
    font.setPointSizeF(font.pointSizeF() * kLayoutDpi / dpi);
  }
  return font;
}

// `document`, empty and without pages, set to lay its text out as `like` does.
inline void LayOutLike(const QTextDocument& like, QTextDocument& document) {
  document.setUndoRedoEnabled(false);
  document.setDefaultFont(like.defaultFont());
  document.setDefaultStyleSheet(like.defaultStyleSheet());
  document.setDefaultTextOption(like.defaultTextOption());
  document.setDocumentMargin(like.documentMargin());
  document.setIndentWidth(like.indentWidth());
  document.setUseDesignMetrics(like.useDesignMetrics());
  document.setPageSize(QSizeF(0, 0));
}

}  // namespace pdf_export
