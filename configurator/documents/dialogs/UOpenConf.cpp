#include "UOpenConf.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "configurations.h"
#include "ui_common.h"

namespace fw {

namespace {

// Language texts of the dialog.
constexpr int Text_Caption = 200;
constexpr int Text_Subtitle = 201;
constexpr int Text_Label = 202;
constexpr int Text_OK = 203;
constexpr int Text_Cancel = 204;
constexpr int Text_List_Hint = 205;
constexpr int Text_OK_Hint = 206;
constexpr int Text_Cancel_Hint = 207;

constexpr int Client_Width = 377;
constexpr int Client_Height = 351;

}  // namespace

TFOpenConf::TFOpenConf(App_Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TFOpenConf");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    const Title_Panel title = Make_Title_Panel(this, Client_Width);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    Label1 = new QLabel(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    Label1->setBuddy(ListBox1);
    Btn_OK = new QPushButton(this);
    Btn_Cancel = new QPushButton(this);
    Btn_OK->setFixedSize(Dialog_Button_Width, Dialog_Button_Height);
    Btn_Cancel->setFixedSize(Dialog_Button_Width, Dialog_Button_Height);
    Btn_OK->setDefault(true);

    // The list takes whatever room the window gives it; the rest keeps its size.
    auto* body = new QVBoxLayout;
    body->setContentsMargins(Dialog_Margin, 8, Dialog_Margin, Dialog_Margin);
    body->addWidget(Label1);
    body->addWidget(ListBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);
    body->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(title.panel);
    outer->addLayout(body, 1);

    connect(ListBox1, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    setMinimumSize(Client_Width, 200);
    resize(Client_Width, Client_Height);
    Set_Lang();
}

void TFOpenConf::Set_Lang() {
    const Language_Table& t = ctx_.lang;
    setWindowTitle(to_qt(t[Text_Caption]));
    L_SW_Desc->setText(to_qt(t[Text_Subtitle]));
    Label1->setText(to_qt(t[Text_Label]));
    Btn_OK->setText(to_qt(t[Text_OK]));
    Btn_Cancel->setText(to_qt(t[Text_Cancel]));
    ListBox1->setToolTip(to_qt(t[Text_List_Hint]));
    // A list does not take its name from the label that points at it, as an edit does.
    ListBox1->setAccessibleName(Label1->text());
    Btn_OK->setToolTip(to_qt(t[Text_OK_Hint]));
    Btn_Cancel->setToolTip(to_qt(t[Text_Cancel_Hint]));
}

void TFOpenConf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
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
