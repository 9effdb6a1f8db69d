// The desktop of a running program: QMessageBox and QDesktopServices.
#pragma once

#include "ui/desktop.h"

namespace millplan {

class QtDesktop : public Desktop {
 public:
  void ShowBox(const BoxMessage& message, QWidget* owner) override;
  void OpenAddress(const std::string& address) override;
};

}  // namespace millplan
