#include "qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "ui_common.h"

namespace fw {

namespace {

// A modal dialog in front owns the box, so the box centres on it and blocks it.
QWidget* box_parent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

}  // namespace

void Qt_Message_Boxes::Error(const std::string& text) {
    QMessageBox::critical(box_parent(), QString(Message_Box_Title), to_qt(text), QMessageBox::Ok);
}

bool Qt_Message_Boxes::Question(const std::string& text) {
    return QMessageBox::question(box_parent(), QString(Message_Box_Title), to_qt(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace fw
