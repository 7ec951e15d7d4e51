/*
 * Filters the events of a grip widget and turns a left-button drag into a move or resize of the
 * window around it. A press finds the window, checks that it may be dragged and offers the drag to
 * the window system through StartDrag(). If that is declined, the start position and geometry are
 * kept and each mouse move goes to DragTo() until the release clears the state. EdgesFor() and
 * CursorFor() translate the direction for both ways of dragging and for the grip's cursor.
 */
#include "GripHandler.h"

#include <QLayout>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

GripHandler::GripHandler(int direction, QObject* parent)
    : QObject(parent),
      pressed_(false),
      enabled_(true),
      direction_(direction),
      manual_drag_(false),
      drag_window_(nullptr) {}

GripHandler::~GripHandler() = default;

void GripHandler::SetEnabled(bool enabled) { enabled_ = enabled; }

Qt::Edges GripHandler::EdgesFor(int direction) {
  switch (direction) {
    case GRIP_LEFT:
      return Qt::LeftEdge;
    case GRIP_RIGHT:
      return Qt::RightEdge;
    case GRIP_TOP:
      return Qt::TopEdge;
    case GRIP_BOTTOM:
      return Qt::BottomEdge;
    case GRIP_TOP_LEFT:
      return Qt::TopEdge | Qt::LeftEdge;
    case GRIP_TOP_RIGHT:
      return Qt::TopEdge | Qt::RightEdge;
    case GRIP_BOTTOM_LEFT:
      return Qt::BottomEdge | Qt::LeftEdge;
    case GRIP_BOTTOM_RIGHT:
      return Qt::BottomEdge | Qt::RightEdge;
    default:
      return Qt::Edges();
  }
}

Qt::CursorShape GripHandler::CursorFor(int direction, bool* has_cursor) {
  *has_cursor = true;
  switch (direction) {
    case GRIP_LEFT:
    case GRIP_RIGHT:
      return Qt::SizeHorCursor;
    case GRIP_TOP:
    case GRIP_BOTTOM:
      return Qt::SizeVerCursor;
    // Opposite corners lie on the same diagonal and so share a cursor.
    case GRIP_TOP_LEFT:
    case GRIP_BOTTOM_RIGHT:
      return Qt::SizeFDiagCursor;
    case GRIP_TOP_RIGHT:
    case GRIP_BOTTOM_LEFT:
      return Qt::SizeBDiagCursor;
    default:
      *has_cursor = false;
      return Qt::ArrowCursor;
  }
}

// Climbs from the grip to the nearest window. It also stops at a sub-window, which
// WindowRefusesDrag() then turns down because isWindow() is false for it.
QWidget* GripHandler::WindowOf(QWidget* widget) {
  QWidget* w = widget;
  while (w != nullptr && !w->isWindow() && w->windowType() != Qt::SubWindow) w = w->parentWidget();
  return w;
}

bool GripHandler::WindowRefusesDrag(QWidget* window) {
  if (window == nullptr || !window->isWindow()) return true;
  if (window->testAttribute(Qt::WA_DontShowOnScreen)) return true;
  // A window whose height follows its width cannot be resized freely.
  const bool height_for_width = window->layout() != nullptr
                                    ? window->layout()->hasHeightForWidth()
                                    : window->sizePolicy().hasHeightForWidth();
  return height_for_width;
}

// Returns true on every path, so the filter keeps the press from the grip widget whichever way the
// drag is done.
bool GripHandler::StartDrag(QWidget* window, const QPoint& global_position) {
  manual_drag_ = false;
  drag_window_ = window;
  QWindow* handle = window->windowHandle();
  if (handle != nullptr) {
    const bool started = direction_ == GRIP_MOVE ? handle->startSystemMove()
                         : EdgesFor(direction_) != Qt::Edges()
                             ? handle->startSystemResize(EdgesFor(direction_))
                             : false;
    if (started) return true;
  }
  // A direction without edges has nothing to resize: the press is taken, but manual_drag_ stays
  // false and later moves change nothing.
  if (direction_ != GRIP_MOVE && EdgesFor(direction_) == Qt::Edges()) return true;
  manual_drag_ = true;
  drag_start_ = global_position;
  // DragTo() works from this geometry and the press position rather than from the last move, so
  // clamped steps do not add up and moving the cursor back restores the window.
  drag_geometry_ = window->geometry();
  return true;
}

void GripHandler::DragTo(const QPoint& global_position) {
  if (drag_window_ == nullptr) return;
  const QPoint delta = global_position - drag_start_;
  if (direction_ == GRIP_MOVE) {
    // move() places the frame that a window manager may have put around the window.
    const QPoint frame_offset = drag_window_->geometry().topLeft() - drag_window_->pos();
    // With the content at (108, 130) and the frame at (100, 100), the offset is (8, 30). A drag 10
    // to the right then moves to (110, 100); without the offset the window would jump by the
    // frame's size.
    drag_window_->move(drag_geometry_.topLeft() + delta - frame_offset);
    return;
  }
  const Qt::Edges edges = EdgesFor(direction_);
  const QSize minimum = drag_window_->minimumSize();
  const QSize maximum = drag_window_->maximumSize();
  QRect g = drag_geometry_;
  // The edge opposite the one dragged stays where it is; sizes keep to the window's limits.
  if (edges & Qt::LeftEdge) {
    const int width = qBound(minimum.width(), drag_geometry_.width() - delta.x(), maximum.width());
    // QRect::right() is left + width - 1, hence the + 1. A window at x = 100, 300 wide, has
    // right() 399; dragged 150 to the right with a minimum width of 200, it is held at 200 and its
    // left edge stops at 200.
    g.setLeft(drag_geometry_.right() - width + 1);
  }
  if (edges & Qt::RightEdge) {
    g.setWidth(qBound(minimum.width(), drag_geometry_.width() + delta.x(), maximum.width()));
  }
  if (edges & Qt::TopEdge) {
    const int height =
        qBound(minimum.height(), drag_geometry_.height() - delta.y(), maximum.height());
    g.setTop(drag_geometry_.bottom() - height + 1);
  }
  if (edges & Qt::BottomEdge) {
    g.setHeight(qBound(minimum.height(), drag_geometry_.height() + delta.y(), maximum.height()));
  }
  drag_window_->setGeometry(g);
}

// Returning true keeps an event from the grip widget, false lets it through. A disabled handler
// lets everything through.
bool GripHandler::eventFilter(QObject* watched, QEvent* event) {
  QWidget* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || !enabled_) return false;

  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      pressed_ = true;
      QWidget* window = WindowOf(widget);
      if (WindowRefusesDrag(window)) return false;
      return StartDrag(window, mouse->globalPos());
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      pressed_ = false;
      manual_drag_ = false;
      // Dropped with the drag, so no pointer to the window outlives it here.
      drag_window_ = nullptr;
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // buttons() must equal the left button alone; with a second button held the window does not
      // follow.
      if (mouse->buttons() != Qt::LeftButton || !pressed_) return false;
      QWidget* window = WindowOf(widget);
      if (WindowRefusesDrag(window) || window->testAttribute(Qt::WA_WState_ConfigPending)) {
        return false;
      }
      // While the window system drags, the grip's own moves are dropped.
      if (manual_drag_ && window == drag_window_) DragTo(mouse->globalPos());
      return true;
    }
    case QEvent::Move: {
      // This event means that the grip itself was placed, not that the mouse moved, so the cursor
      // is set whenever the grip gets a new position. A move grip keeps the cursor it has.
      if (!pressed_) {
        bool has_cursor = false;
        const Qt::CursorShape shape = CursorFor(direction_, &has_cursor);
        if (has_cursor) widget->setCursor(shape);
      }
      return true;
    }
    default:
      return false;
  }
}
