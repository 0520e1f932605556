/*
 * Lets the user choose one field of a message definition, a first register index and a word order.
 * A caller fills the list with Offer, sets Take and then runs the dialog; OK calls Take, which can
 * read the choice through Field, First_Index and Order. The choice lives in the widgets
 * themselves, so these three give what is on the screen at that moment.
 */
#include "map_field_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "pgn_catalogue.h"
#include "ui_common.h"

namespace fw {

namespace {

constexpr int Dialog_Width = 460;

// "Speed: bytes 2-3, 16 bits, 0.25 rpm"
QString field_item(const catalogue::Field& f) {
    const std::string bytes = f.first_byte() == f.last_byte()
                                  ? std::to_string(f.first_byte())
                                  : std::to_string(f.first_byte()) + "-" + std::to_string(f.last_byte());
    // A field of 16 bits in bytes 2 to 3 with resolution 0.25 and unit rpm gives "Speed: 2-3, 16
    // bit, x 0.25 rpm"; an empty resolution or unit leaves its part out.
    std::string item = f.name + ": " + bytes + ", " + std::to_string(f.bit_length) + " bit";
    if (!f.resolution.empty()) item += ", x " + f.resolution;
    if (!f.unit.empty()) item += " " + f.unit;
    return to_qt(item);
}

}  // namespace

Map_Field_Dialog::Map_Field_Dialog(App_Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("Map_Field_Dialog");
    auto* form = new QFormLayout(this);
    L_Field = Plain_Label(this);
    CB_Field = new QComboBox(this);
    CB_Field->setObjectName("CB_Field");
    L_Index = Plain_Label(this);
    E_Index = new QLineEdit(this);
    E_Index->setObjectName("E_Index");
    L_Order = Plain_Label(this);
    CB_Order = new QComboBox(this);
    CB_Order->setObjectName("CB_Order");
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(L_Field, CB_Field);
    form->addRow(L_Index, E_Index);
    form->addRow(L_Order, CB_Order);
    form->addRow(Buttons);
    L_Field->setBuddy(CB_Field);
    L_Index->setBuddy(E_Index);
    L_Order->setBuddy(CB_Order);
    setMinimumWidth(Dialog_Width);
    // OK closes the dialog by way of Take: false keeps it open with the entries untouched, and an
    // unset Take counts as consent.
    connect(Buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!Take || Take()) accept();
    });
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Set_Lang();
}

void Map_Field_Dialog::Set_Lang() {
    const auto text = [this](int index) { return to_qt(ctx_.lang.Text(index)); };
    setWindowTitle(text(cat_text::Map_Field_Caption));
    L_Field->setText(text(cat_text::Map_Field_Field));
    L_Index->setText(text(cat_text::Map_Field_Index));
    L_Order->setText(text(cat_text::Map_Field_Order));
    CB_Field->setAccessibleName(L_Field->text());
    E_Index->setAccessibleName(L_Index->text());
    CB_Order->setAccessibleName(L_Order->text());
    // clear() drops the current row, so it is read first and set again afterwards. On the call
    // from the constructor the box is still empty, the row is -1, and the high word first becomes
    // the default.
    const int order = CB_Order->currentIndex();
    CB_Order->clear();
    CB_Order->addItem(text(cat_text::High_Word_First), static_cast<int>(Word_Order::high_word_first));
    CB_Order->addItem(text(cat_text::Low_Word_First), static_cast<int>(Word_Order::low_word_first));
    CB_Order->setCurrentIndex(order < 0 ? 0 : order);
    Buttons->button(QDialogButtonBox::Ok)->setText(text(cat_text::Map_Field_OK));
    Buttons->button(QDialogButtonBox::Cancel)->setText(text(cat_text::Map_Field_Cancel));
}

void Map_Field_Dialog::Offer(const catalogue::Definition& d, const std::string& first_index) {
    CB_Field->clear();
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        // Fields without a position are skipped, so a row is not a field number. The item data
        // keeps the position: if field 1 is skipped, row 1 carries 2.
        if (d.fields[i].has_position()) CB_Field->addItem(field_item(d.fields[i]), static_cast<int>(i));
    }
    CB_Field->setCurrentIndex(CB_Field->count() > 0 ? 0 : -1);
    E_Index->setText(to_qt(first_index));
    CB_Field->setFocus();
}

int Map_Field_Dialog::Field() const { return CB_Field->currentIndex() < 0 ? -1 : CB_Field->currentData().toInt(); }

std::string Map_Field_Dialog::First_Index() const { return from_qt(E_Index->text()); }

// Depends on the order in which Set_Lang adds the two items; row 1 is the low word first.
Word_Order Map_Field_Dialog::Order() const {
    return CB_Order->currentIndex() == 1 ? Word_Order::low_word_first : Word_Order::high_word_first;
}

}  // namespace fw
