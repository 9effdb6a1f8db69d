// A Desktop that records what would be shown and opened, for tests.
#pragma once

#include <string>
#include <vector>

#include "ui/desktop.h"

namespace millplan::testing {

class RecordingDesktop : public Desktop {
 public:
  struct ShownBox {
    BoxMessage message;
    QWidget* owner = nullptr;
  };

  void ShowBox(const BoxMessage& message, QWidget* owner) override {
    boxes.push_back({message, owner});
  }
  void OpenAddress(const std::string& address) override { addresses.push_back(address); }

  std::vector<ShownBox> boxes;
  std::vector<std::string> addresses;
};

}  // namespace millplan::testing
