#include "UNew_Project.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "configurations.h"
#include "ui_common.h"

namespace fw {

namespace {

// Language texts of the dialog; its refusals are in configurations.h.
constexpr int Text_Caption = 100;
constexpr int Text_Subtitle = 101;
constexpr int Text_Label = 102;
constexpr int Text_OK = 103;
constexpr int Text_Cancel = 104;
constexpr int Text_Name_Hint = 108;
constexpr int Text_OK_Hint = 109;
constexpr int Text_Cancel_Hint = 110;

constexpr int Client_Width = 331;
constexpr int Client_Height = 162;

}  // namespace

TFNew_Project::TFNew_Project(App_Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TFNew_Project");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    const Title_Panel title = Make_Title_Panel(this, Client_Width);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    Label1 = new QLabel(this);
    Label1->setGeometry(Dialog_Margin, 72, Client_Width - 2 * Dialog_Margin, 16);
    E_New_Proj = new QLineEdit(this);
    E_New_Proj->setGeometry(Dialog_Margin, 90, Client_Width - 2 * Dialog_Margin, 24);
    Label1->setBuddy(E_New_Proj);
    // Made in the order they stand, which is the order Tab takes.
    Btn_OK = new QPushButton(this);
    Btn_OK->setGeometry(Client_Width - Dialog_Margin - 2 * Dialog_Button_Width - 8, 126, Dialog_Button_Width, Dialog_Button_Height);
    Btn_Cancel = new QPushButton(this);
    Btn_Cancel->setGeometry(Client_Width - Dialog_Margin - Dialog_Button_Width, 126, Dialog_Button_Width, Dialog_Button_Height);
    // Enter in the name field reaches OK as the default button (the field leaves Enter to the
    // dialog); a focused OK or Cancel answers Enter itself.
    Btn_OK->setDefault(true);
    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(Client_Width, Client_Height);
    Set_Lang();
}

void TFNew_Project::Set_Lang() {
    const Language_Table& t = ctx_.lang;
    setWindowTitle(to_qt(t[Text_Caption]));
    L_SW_Desc->setText(to_qt(t[Text_Subtitle]));
    Label1->setText(to_qt(t[Text_Label]));
    Btn_OK->setText(to_qt(t[Text_OK]));
    Btn_Cancel->setText(to_qt(t[Text_Cancel]));
    E_New_Proj->setToolTip(to_qt(t[Text_Name_Hint]));
    Btn_OK->setToolTip(to_qt(t[Text_OK_Hint]));
    Btn_Cancel->setToolTip(to_qt(t[Text_Cancel_Hint]));
}

void TFNew_Project::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFNew_Project::FormShow() {
    E_New_Proj->clear();
    E_New_Proj->setFocus();
}

void TFNew_Project::Btn_OKClick() {
    // Taken exactly as typed: blanks at the ends are part of the name.
    const std::string name = from_qt(E_New_Proj->text());
    const New_Configuration made = Create_Configuration(ctx_.comon.Dir_Projects, name);
    if (!made.ok()) {
        ctx_.boxes.Error(ctx_.lang[made.error_text]);
        return;
    }
    ctx_.comon.Conf_Name = name;
    ctx_.comon.Dir_Conf = made.Dir_Conf;
    Set_Files(ctx_.comon);
    accept();
}

}  // namespace fw
