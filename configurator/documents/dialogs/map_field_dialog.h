#pragma once
// "Map Field" of the register map editors: the fields of the selected frame's PGN, the index of the
// first register, and the word order of a field of more than 16 bits. OK hands the choice to the
// editor, which refuses or creates the registers; the dialog stays open after a refusal.
#include <functional>
#include <string>

#include <QDialog>

#include "app_context.h"
#include "catalogue.h"
#include "field_mapping.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace fw {

class Map_Field_Dialog : public QDialog {
    Q_OBJECT
public:
    Map_Field_Dialog(App_Context& ctx, QWidget* parent);

    void Set_Lang();
    // Offers the fields of `d` that have a place in the message, the index text to start from.
    void Offer(const catalogue::Definition& d, const std::string& first_index);
    // The chosen field's position in the definition, -1 when none.
    int Field() const;
    std::string First_Index() const;
    Word_Order Order() const;

    // Called on OK with the choice; true closes the dialog.
    std::function<bool()> Take;

    QLabel* L_Field = nullptr;
    QComboBox* CB_Field = nullptr;
    QLabel* L_Index = nullptr;
    QLineEdit* E_Index = nullptr;
    QLabel* L_Order = nullptr;
    QComboBox* CB_Order = nullptr;
    QDialogButtonBox* Buttons = nullptr;

private:
    App_Context& ctx_;
};

}  // namespace fw
