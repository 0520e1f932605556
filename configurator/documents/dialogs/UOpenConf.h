#pragma once
// Open-configuration dialog: lists the configuration folders, preselects the active one and hands
// back the chosen name in Name_Conf: always a folder listed at this showing, or empty when there
// is none.
#include <string>
#include <vector>

#include <QDialog>

#include "app_context.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace fw {

class TFOpenConf : public QDialog {
    Q_OBJECT
public:
    TFOpenConf(App_Context& ctx, QWidget* parent);

    void Set_Lang();
    void Load_Existing_Configuration();
    int Search_Open_Conf(const std::string& snc) const;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    std::vector<std::string> SL;
    std::string Name_Conf;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void ListBox1Click(int row);

    App_Context& ctx_;
};

}  // namespace fw
