// What the programs ask of the desktop besides their window: modal message
// boxes and opening a web address. Behind an interface so that tests record
// what would be shown instead of blocking on a box or starting a browser.
#pragma once

#include <string>

class QWidget;

namespace millplan {

// Caption of the boxes that speak to the operator about the task and the run.
inline constexpr char kAttentionCaption[] = "Внимание";

enum class BoxIcon { kError, kInformation };

struct BoxMessage {
  std::string caption;
  std::string text;  // UTF-8; may hold line breaks
  BoxIcon icon = BoxIcon::kError;

  friend bool operator==(const BoxMessage&, const BoxMessage&) = default;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Shows a modal box that stays on top of other windows and returns once it
  // is closed. owner is the window it belongs to, or nullptr for none.
  virtual void ShowBox(const BoxMessage& message, QWidget* owner) = 0;
  // Opens the address with the desktop's browser.
  virtual void OpenAddress(const std::string& address) = 0;
};

}  // namespace millplan
