// A label that reacts to a click of the left mouse button: the web address.
#pragma once

#include <QLabel>
#include <QMouseEvent>

#include <functional>

namespace millplan {

class LinkLabel : public QLabel {
 public:
  explicit LinkLabel(QWidget* parent) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }

  std::function<void()> on_click;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        on_click) {
      on_click();
    }
  }
};

}  // namespace millplan
