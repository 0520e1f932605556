#pragma once
// Unit UOpenConf, form TFOpenConf: the product's names for Open Configuration.
// Open-configuration dialog: lists the configuration folders, preselects the active one and hands
// back the chosen name in Name_Conf: always a folder listed at this showing, or empty when there
// is none.
#include <string>
#include <vector>

#include "small_dialog.h"

class QListWidget;

namespace fw {

class TFOpenConf : public Small_Dialog {
    Q_OBJECT
public:
    TFOpenConf(App_Context& ctx, QWidget* parent);

    void Set_Lang();
    void Load_Existing_Configuration();
    int Search_Open_Conf(const std::string& snc) const;

    QListWidget* ListBox1 = nullptr;

    std::vector<std::string> SL;
    std::string Name_Conf;

private:
    void FormShow() override;
    void ListBox1Click(int row);
};

}  // namespace fw
