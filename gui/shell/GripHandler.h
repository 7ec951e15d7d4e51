#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

#include "core/KavriGuiExport.h"

class QWidget;

// What a grip does to its window, and the cursor it shows.
enum GripDirection {
  GRIP_MOVE = 0,
  GRIP_LEFT = 1,
  GRIP_RIGHT = 2,
  GRIP_TOP = 3,
  GRIP_BOTTOM = 4,
  GRIP_TOP_LEFT = 5,
  GRIP_TOP_RIGHT = 6,
  GRIP_BOTTOM_LEFT = 7,
  GRIP_BOTTOM_RIGHT = 8,
};

// Event filter for a grip widget of a frameless window: a left press on the grip hands the
// move or resize of the window to the window system. Where the window system offers no such
// drag (no window manager, offscreen), the grip moves or resizes the window itself while the
// left button is held.
class KAVRI_GUI_EXPORT GripHandler : public QObject {
  Q_OBJECT

 public:
  GripHandler(int direction, QObject* parent);
  ~GripHandler() override;

  void SetEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  int direction() const { return direction_; }
  // The window edges a direction resizes; none for the move grip and unknown values.
  static Qt::Edges EdgesFor(int direction);
  // The cursor a direction's grip shows; Qt::ArrowCursor when it shows none.
  static Qt::CursorShape CursorFor(int direction, bool* has_cursor);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static QWidget* WindowOf(QWidget* widget);
  static bool WindowRefusesDrag(QWidget* window);
  bool StartDrag(QWidget* window, const QPoint& global_position);
  void DragTo(const QPoint& global_position);

  bool pressed_;
  bool enabled_;
  int direction_;
  // The fallback drag, used only when the window system started none.
  bool manual_drag_;
  QWidget* drag_window_;
  QPoint drag_start_;
  QRect drag_geometry_;
};
