#include "UOpenConf.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "configurations.h"
#include "ui_common.h"

namespace fw {

namespace {

// Language texts of the dialog.
constexpr Small_Dialog_Texts Texts{.caption = 200, .subtitle = 201, .label = 202, .ok = 203, .cancel = 204,
                                   .field_hint = 205, .ok_hint = 206, .cancel_hint = 207};

constexpr int Client_Width = 377;
constexpr int Client_Height = 351;

}  // namespace

TFOpenConf::TFOpenConf(App_Context& ctx, QWidget* parent)
    : Small_Dialog(ctx, parent, "TFOpenConf", Texts, new QListWidget, Client_Width, Client_Height, true) {
    ListBox1 = static_cast<QListWidget*>(field());
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    Set_Lang();
}

void TFOpenConf::Set_Lang() {
    Set_Small_Dialog_Texts();
    // A list does not take its name from the label that points at it, as an edit does.
    ListBox1->setAccessibleName(Label1->text());
}

void TFOpenConf::Load_Existing_Configuration() {
    SL = List_Configurations(ctx_.comon.Dir_Projects);
    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
    for (const std::string& name : SL) ListBox1->addItem(to_qt(name));
}

int TFOpenConf::Search_Open_Conf(const std::string& snc) const { return fw::Search_Open_Conf(SL, snc); }

void TFOpenConf::FormShow() {
    Load_Existing_Configuration();
    const int found = Search_Open_Conf(Current_Conf_Name(ctx_.comon.Dir_Projects, ctx_.comon.Dir_Conf));
    const int row = found >= 0 ? found : (SL.empty() ? -1 : 0);
    if (row >= 0) {
        ListBox1->setCurrentRow(row);
        Name_Conf = SL[static_cast<std::size_t>(row)];
    } else {
        // No configuration left: a name kept from an earlier showing names a folder that is gone,
        // and OK must not open it as if it were there.
        Name_Conf.clear();
    }
    ListBox1->setFocus();
}

void TFOpenConf::ListBox1Click(int row) {
    // A change that leaves no line selected keeps the name chosen before.
    if (row >= 0 && static_cast<std::size_t>(row) < SL.size()) Name_Conf = SL[static_cast<std::size_t>(row)];
}

}  // namespace fw
