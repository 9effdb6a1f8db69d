// A plain drawing surface: its paint event hands a painter to on_paint.
#pragma once

#include <QPainter>
#include <QWidget>

#include <functional>

namespace millplan {

class PaintBox : public QWidget {
 public:
  using QWidget::QWidget;

  std::function<void(QPainter&)> on_paint;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!on_paint) return;
    QPainter painter(this);
    on_paint(painter);
  }
};

}  // namespace millplan
