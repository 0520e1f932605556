#pragma once
// What New Configuration and Open Configuration share: the title panel, one labelled field, OK and
// Cancel at the foot, eight language texts, and FormShow run each time the dialog is opened.
#include <QDialog>

#include "app_context.h"

class QLabel;
class QPushButton;
class QShowEvent;

namespace fw {

// Language text indexes of a small dialog's captions and hints.
struct Small_Dialog_Texts {
    int caption, subtitle, label, ok, cancel, field_hint, ok_hint, cancel_hint;
};

class Small_Dialog : public QDialog {
    Q_OBJECT
public:
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

protected:
    // Lays out the title panel, Label1 naming `field`, the field, and OK and Cancel in that Tab
    // order. The field takes whatever height the window gives it; `height` is the opening size and,
    // where `resizable` is false, the only one.
    Small_Dialog(App_Context& ctx, QWidget* parent, const char* object_name, const Small_Dialog_Texts& texts,
                 QWidget* field, int width, int height, bool resizable);

    // The texts every small dialog shows; a dialog's Set_Lang adds its own after them.
    void Set_Small_Dialog_Texts();
    void showEvent(QShowEvent* event) override;
    virtual void FormShow() = 0;
    QWidget* field() const { return field_; }

    App_Context& ctx_;

private:
    Small_Dialog_Texts texts_;
    QWidget* field_;
};

}  // namespace fw
