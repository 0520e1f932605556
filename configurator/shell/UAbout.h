#pragma once
// The About box: fixed texts (not from the language table), the maker's logo and web address,
// both opening the maker's home page.
#include <QDialog>

#include "app_context.h"

class QLabel;
class QPushButton;

namespace fw {

class Clickable_Label;

class TFAbout : public QDialog {
    Q_OBJECT
public:
    TFAbout(App_Context& ctx, QWidget* parent);

    void Label4Click();

    Clickable_Label* Image2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label12 = nullptr;
    Clickable_Label* Label4 = nullptr;
    QPushButton* LbButton1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    App_Context& ctx_;
};

}  // namespace fw
