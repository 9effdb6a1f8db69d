#include "ui/qt_desktop.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QString>
#include <QUrl>

namespace millplan {

void QtDesktop::ShowBox(const BoxMessage& message, QWidget* owner) {
  QMessageBox box(
      message.icon == BoxIcon::kError ? QMessageBox::Critical : QMessageBox::Information,
      QString::fromStdString(message.caption), QString::fromStdString(message.text),
      QMessageBox::Ok, owner);
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.exec();
}

void QtDesktop::OpenAddress(const std::string& address) {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

}  // namespace millplan
