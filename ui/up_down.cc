#include "ui/up_down.h"

#include <QToolButton>

#include <algorithm>

namespace millplan {
namespace {

QToolButton* MakeArrow(Qt::ArrowType arrow, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRepeat(true);  // holding an arrow keeps stepping, as spin buttons do
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

UpDown::UpDown(int32_t min, int32_t max, int32_t increment, int32_t position, QWidget* parent)
    : QWidget(parent),
      min_(min),
      max_(max),
      increment_(increment),
      position_(std::clamp(position, min, max)),
      up_(MakeArrow(Qt::UpArrow, this)),
      down_(MakeArrow(Qt::DownArrow, this)) {
  connect(up_, &QToolButton::clicked, this, &UpDown::ClickUp);
  connect(down_, &QToolButton::clicked, this, &UpDown::ClickDown);
}

void UpDown::SetPosition(int32_t position) { position_ = std::clamp(position, min_, max_); }

void UpDown::ClickUp() { Step(increment_); }

void UpDown::ClickDown() { Step(-increment_); }

void UpDown::Step(int32_t delta) {
  position_ = std::clamp(position_ + delta, min_, max_);
  emit Clicked();
}

void UpDown::resizeEvent(QResizeEvent*) {
  const int upper = height() / 2;
  up_->setGeometry(0, 0, width(), upper);
  down_->setGeometry(0, upper, width(), height() - upper);
}

}  // namespace millplan
