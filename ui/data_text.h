// A text that shows one field of the settings row: what the operator sees
// beside each spin button. Its own class, so that the Run command can tell it
// from a plain label when it disables the settings controls.
#pragma once

#include <QLabel>

#include <cstdint>
#include <optional>

namespace millplan {

class DataText : public QLabel {
 public:
  explicit DataText(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }

  // Shows the value in decimal; nothing when there is no settings row.
  void ShowValue(std::optional<int32_t> value) {
    setText(value ? QString::number(*value) : QString());
  }
};

}  // namespace millplan
