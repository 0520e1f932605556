#include "UNew_Project.h"

#include <QLineEdit>
#include <QPushButton>

#include "configurations.h"
#include "ui_common.h"

namespace fw {

namespace {

// Language texts of the dialog; its refusals are in configurations.h.
constexpr Small_Dialog_Texts Texts{.caption = 100, .subtitle = 101, .label = 102, .ok = 103, .cancel = 104,
                                   .field_hint = 108, .ok_hint = 109, .cancel_hint = 110};

constexpr int Client_Width = 331;
constexpr int Client_Height = 162;

}  // namespace

TFNew_Project::TFNew_Project(App_Context& ctx, QWidget* parent)
    : Small_Dialog(ctx, parent, "TFNew_Project", Texts, new QLineEdit, Client_Width, Client_Height, false) {
    E_New_Proj = static_cast<QLineEdit*>(field());
    // The field leaves Enter to the dialog, whose default button is OK.
    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    Set_Lang();
}

void TFNew_Project::Set_Lang() { Set_Small_Dialog_Texts(); }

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
