/*
 * Turns a typed number or words into a list of PGNs and returns the one the user settles on. Each
 * change of the search text runs Search, which refills found_ and the list box together, so that
 * row n of the list stands for found_[n]. Pick starts this with a given text, runs the dialog
 * modally and translates the current row back through found_.
 */
#include "pgn_picker.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "pgn_catalogue.h"
#include "ui_common.h"

namespace fw {

namespace {

constexpr int Picker_Width = 520;
constexpr int Picker_Height = 360;

}  // namespace

std::vector<std::uint32_t> Picker_Results(const catalogue::Catalogue& c, const std::string& query) {
    std::vector<std::uint32_t> pgns;
    // Keeps the order of arrival and drops repeats, so a PGN with several definitions takes one
    // line.
    const auto add = [&pgns](std::uint32_t pgn) {
        if (std::find(pgns.begin(), pgns.end(), pgn) == pgns.end()) pgns.push_back(pgn);
    };
    // A number is taken only if the catalogue has a definition for it, because Search() uses the
    // result of First() without a test. Being added first, it becomes the line selected at the
    // start.
    if (const auto number = Catalogue_Pgn(query); number && c.First(*number) != nullptr) add(*number);
    for (const catalogue::Definition* d : c.Search(query)) add(d->pgn);
    return pgns;
}

Pgn_Picker::Pgn_Picker(App_Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("Pgn_Picker");
    auto* layout = new QVBoxLayout(this);
    L_Search = Plain_Label(this);
    E_Search = new QLineEdit(this);
    E_Search->setObjectName("E_Search");
    L_Search->setBuddy(E_Search);
    LB_Found = new QListWidget(this);
    LB_Found->setObjectName("LB_Found");
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(L_Search);
    layout->addWidget(E_Search);
    layout->addWidget(LB_Found);
    layout->addWidget(Buttons);
    resize(Picker_Width, Picker_Height);
    // The arrow keys go to the search field, which has the focus, so they must be caught before it
    // handles them.
    E_Search->installEventFilter(this);
    connect(E_Search, &QLineEdit::textChanged, this, &Pgn_Picker::Search);
    connect(LB_Found, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Set_Lang();
}

void Pgn_Picker::Set_Lang() {
    const auto text = [this](int index) { return to_qt(ctx_.lang.Text(index)); };
    setWindowTitle(text(cat_text::Picker_Caption));
    L_Search->setText(text(cat_text::Picker_Search));
    E_Search->setAccessibleName(text(cat_text::Picker_Search));
    LB_Found->setAccessibleName(text(cat_text::Picker_List));
    Buttons->button(QDialogButtonBox::Ok)->setText(text(cat_text::Picker_OK));
    Buttons->button(QDialogButtonBox::Cancel)->setText(text(cat_text::Picker_Cancel));
}

void Pgn_Picker::Search() {
    const catalogue::Catalogue& c = ctx_.Catalogue();
    found_ = Picker_Results(c, from_qt(E_Search->text()));
    LB_Found->clear();
    for (std::uint32_t pgn : found_) {
        const catalogue::Definition* d = c.First(pgn);
        LB_Found->addItem(QString::number(pgn) + "  " + to_qt(d->name) + "  (" +
                          to_qt(Pgn_Type_Text(d->type, [this](int i) { return ctx_.lang.Text(i); })) + ")");
    }
    if (!found_.empty()) LB_Found->setCurrentRow(0);
    if (c.empty()) {
        // This line has no entry in found_. Activating it still accepts the dialog, and the range
        // check in Pick then turns it into no choice.
        LB_Found->addItem(to_qt(ctx_.lang.Text(cat_text::Not_In_Catalogue) + " (" + ctx_.lang.Text(cat_text::Unreadable) +
                                ctx_.catalogue.Fault() + ")"));
    }
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(!found_.empty());
}

bool Pgn_Picker::eventFilter(QObject* watched, QEvent* event) {
    // Up and Down walk the list while the search field keeps the focus.
    if (watched == E_Search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && LB_Found->count() > 0) {
            const int row = std::clamp(LB_Found->currentRow() + (key == Qt::Key_Down ? 1 : -1), 0,
                                       static_cast<int>(found_.size()) - 1);
            LB_Found->setCurrentRow(row);
            // True stops the key here, so the search field does not act on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<std::uint32_t> Pgn_Picker::Pick(const std::string& start) {
    E_Search->setText(to_qt(start));
    // setText() signals only a changed text. Without this call, opening the picker again with the
    // same start text would show the old results and the old row.
    Search();
    // With the text selected, the first key typed replaces the start text.
    E_Search->selectAll();
    E_Search->setFocus();
    if (exec() != QDialog::Accepted) return std::nullopt;
    const int row = LB_Found->currentRow();
    if (row < 0 || row >= static_cast<int>(found_.size())) return std::nullopt;
    return found_[static_cast<std::size_t>(row)];
}

}  // namespace fw
