#pragma once
// Unit UAbout, form TFAbout: the product's names for the About box.
// The About box: fixed texts (not from the language table), the maker's logo and web address,
// both opening the maker's home page; and one line naming the NMEA 2000 catalogue's source,
// version and licence, in the language in use.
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
    // The NMEA 2000 catalogue's source, version and licence (canboat, Apache-2.0).
    QLabel* L_Catalogue = nullptr;
    QPushButton* LbButton1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // Read at showing only: the catalogue is read on first use, never at the program's start.
    void Show_Catalogue();

    App_Context& ctx_;
};

}  // namespace fw
