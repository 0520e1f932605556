#pragma once
// Unit UNew_Project, form TFNew_Project: the product's names for New Configuration (a project is a configuration).
// Create-configuration dialog: asks a name, makes <PROJECTS>/<name> and its bin folder, and makes
// it the active configuration.
#include "small_dialog.h"

class QLineEdit;

namespace fw {

class TFNew_Project : public Small_Dialog {
    Q_OBJECT
public:
    TFNew_Project(App_Context& ctx, QWidget* parent);

    void Set_Lang();
    void Btn_OKClick();

    QLineEdit* E_New_Proj = nullptr;

private:
    void FormShow() override;
};

}  // namespace fw
