// A spin button without an edit box: two arrow buttons stacked, up above
// down, holding a position within [min, max]. A click on an arrow moves the
// position by the increment, stopping at the ends, and then reports the click
// (also at an end, where the position stays). Setting the position from code
// keeps it in range and reports nothing.
#pragma once

#include <QWidget>

#include <cstdint>

class QToolButton;

namespace millplan {

class UpDown : public QWidget {
  Q_OBJECT

 public:
  UpDown(int32_t min, int32_t max, int32_t increment, int32_t position, QWidget* parent);

  int32_t position() const { return position_; }
  int32_t min() const { return min_; }
  int32_t max() const { return max_; }
  int32_t increment() const { return increment_; }
  void SetPosition(int32_t position);

  // What a click on the up or the down arrow does.
  void ClickUp();
  void ClickDown();

  QToolButton* up_button() const { return up_; }
  QToolButton* down_button() const { return down_; }

 signals:
  void Clicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Step(int32_t delta);

  const int32_t min_;
  const int32_t max_;
  const int32_t increment_;
  int32_t position_;
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace millplan
