#include "ui/qt_desktop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <optional>

namespace millplan {
namespace {

struct SeenBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon;
  bool on_top;
  QWidget* parent;
};

// Shows the box and records it once it is up, then closes it.
SeenBox ShowAndClose(const BoxMessage& message, QWidget* owner) {
  std::optional<SeenBox> seen;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible()) continue;
      seen = SeenBox{box->windowTitle(), box->text(), box->icon(),
                     box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), box->parentWidget()};
      box->accept();
    }
  });
  poll.start(10);
  QtDesktop().ShowBox(message, owner);
  EXPECT_TRUE(seen.has_value());
  return seen.value_or(SeenBox{});
}

TEST(QtDesktopTest, BoxesAreModalOnTopWithTheirIconAndTexts) {
  QWidget window;
  static const struct {
    const char* name;
    BoxIcon icon;
    bool owned;
    QMessageBox::Icon expected;
  } cases[] = {{"error without owner", BoxIcon::kError, false, QMessageBox::Critical},
               {"information owned", BoxIcon::kInformation, true, QMessageBox::Information}};
  for (const auto& c : cases) {
    const SeenBox seen =
        ShowAndClose({"Внимание", "Нет размеров для задачи.\nОптимизация будет завершена.", c.icon},
                     c.owned ? &window : nullptr);
    EXPECT_EQ(seen.caption, QString("Внимание")) << c.name;
    EXPECT_EQ(seen.text, QString("Нет размеров для задачи.\nОптимизация будет завершена."))
        << c.name;
    EXPECT_EQ(seen.icon, c.expected) << c.name;
    EXPECT_TRUE(seen.on_top) << c.name;
    EXPECT_EQ(seen.parent, c.owned ? &window : nullptr) << c.name;
  }
}

}  // namespace
}  // namespace millplan
