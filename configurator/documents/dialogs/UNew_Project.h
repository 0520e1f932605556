#pragma once
// Create-configuration dialog: asks a name, makes <PROJECTS>/<name> and its bin folder, and makes
// it the active configuration.
#include <QDialog>

#include "app_context.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace fw {

class TFNew_Project : public QDialog {
    Q_OBJECT
public:
    TFNew_Project(App_Context& ctx, QWidget* parent);

    void Set_Lang();
    void Btn_OKClick();

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* E_New_Proj = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    App_Context& ctx_;
};

}  // namespace fw
