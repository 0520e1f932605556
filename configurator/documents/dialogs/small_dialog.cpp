/*
 * Builds the common shell of a small dialog around a field widget the caller supplies. The
 * constructor creates and places the widgets without captions; Set_Small_Dialog_Texts fills these
 * in from the current language table, so a derived dialog has to call it before they appear.
 * Cancel is wired to reject here, while OK's click is left for the derived dialog to connect. Each
 * opening passes through showEvent to the derived FormShow.
 */
#include "small_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui_common.h"

namespace fw {

Small_Dialog::Small_Dialog(App_Context& ctx, QWidget* parent, const char* object_name, const Small_Dialog_Texts& texts,
                           QWidget* field, int width, int height, bool resizable)
    : QDialog(parent), ctx_(ctx), texts_(texts), field_(field) {
    setObjectName(object_name);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    const Title_Panel title = Make_Title_Panel(this, width);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    // Made in the order they stand, which is the order Tab takes.
    Label1 = new QLabel(this);
    // The dialog becomes the field's parent and so its owner: Qt deletes the field along with it.
    field_->setParent(this);
    Label1->setBuddy(field_);
    Btn_OK = new QPushButton(this);
    Btn_Cancel = new QPushButton(this);
    Btn_OK->setFixedSize(Dialog_Button_Width, Dialog_Button_Height);
    Btn_Cancel->setFixedSize(Dialog_Button_Width, Dialog_Button_Height);
    // Enter in the field reaches OK as the default button; a focused OK or Cancel answers Enter itself.
    Btn_OK->setDefault(true);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(Dialog_Margin, 8, Dialog_Margin, Dialog_Margin);
    body->addWidget(Label1);
    body->addWidget(field_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    body->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(title.panel);
    outer->addLayout(body, 1);

    if (resizable) {
        setMinimumSize(width, 200);
        resize(width, height);
    } else {
        setFixedSize(width, height);
    }
}

void Small_Dialog::Set_Small_Dialog_Texts() {
    const Language_Table& t = ctx_.lang;
    setWindowTitle(to_qt(t[texts_.caption]));
    L_SW_Desc->setText(to_qt(t[texts_.subtitle]));
    Label1->setText(to_qt(t[texts_.label]));
    Btn_OK->setText(to_qt(t[texts_.ok]));
    Btn_Cancel->setText(to_qt(t[texts_.cancel]));
    field_->setToolTip(to_qt(t[texts_.field_hint]));
    Btn_OK->setToolTip(to_qt(t[texts_.ok_hint]));
    Btn_Cancel->setToolTip(to_qt(t[texts_.cancel_hint]));
}

void Small_Dialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored;
    // running FormShow then would repeat the opening work while the user is midway through the
    // dialog.
    if (!event->spontaneous()) FormShow();
}

}  // namespace fw
