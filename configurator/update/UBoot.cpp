/*
 * Builds the update dialog from fixed pixel positions, fills in its texts and launches the serial
 * updater with the chosen port and options. The constructor creates the widgets once; each opening
 * then runs FormShow, which clears the last outcome, puts the texts and earlier choices back and
 * lists the ports again. A click on the update button stores the choices in public members, turns
 * them into arguments, hands these to Start_Program and passes the result to Show_Outcome. The
 * outcome is kept as a language index, not as text, so Set_Lang can write it again in another
 * language.
 */
#include "UBoot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

#include "keyboard_access.h"
#include "ui_common.h"
#include "update_command_line.h"

namespace fw {

namespace {

// Language texts of this dialog.
constexpr int Text_Caption = 1204;
constexpr int Text_Subtitle = 1205;
constexpr int Text_Update_Option = 1214;
constexpr int Text_Option_First = 1215;  // 1215 to 1217, in list order
constexpr int Text_Read_Back = 1218;
constexpr int Text_Cancel = 1219;
constexpr int Text_Update = 1220;
constexpr int Text_COM_Port = 1226;
constexpr int Text_COM_List_Hint = 1228;
constexpr int Text_Update_Options_Hint = 1232;
constexpr int Text_Read_Back_Hint = 1233;
constexpr int Text_Cancel_Hint = 1234;
constexpr int Text_Update_Hint = 1235;
constexpr int Text_Outcome_OK = 1240;
constexpr int Text_Outcome_Not_OK = 1241;
constexpr int Text_Outcome_Running = 1242;
constexpr int Text_Outcome_Not_Started = 1243;
// Set_Lang reads this many consecutive texts from Text_Option_First, and the list position goes
// unchanged into Update_Command_Line, so count, text order and option numbers have to change
// together.
constexpr int Option_Count = 3;

// Layout in client pixels: the four panels stacked from the top, the outcome line below them.
constexpr int Client_Width = 449;
constexpr int Title_Height = 69;
constexpr int Serial_Height = 51;
constexpr int Options_Height = 72;
constexpr int Button_Height = 40;
constexpr int Outcome_Height = 20;
constexpr int Label_Top = 6;
constexpr int Label_Height = 16;
constexpr int Field_Top = 24;
constexpr int Field_Height = 22;
constexpr int List_Button_Size = 26;
constexpr int Options_List_Width = 220;
constexpr int Update_Button_Width = 190;
constexpr int Button_Top = 7;

// The Qt parent owns the panel and deletes it. It has no position yet; FormShow places it.
QFrame* panel(QWidget* parent, const char* name) {
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    return p;
}

}  // namespace

// The context is held by reference and must outlive the dialog. Lay_Out has to come first, as
// Set_Lang writes through widget pointers that are null until then.
TFBoot::TFBoot(App_Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TFBoot");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Lay_Out();
    Set_Lang();
}

void TFBoot::Lay_Out() {
    const Title_Panel title = Make_Title_Panel(this, Client_Width);
    P_Title = title.panel;
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;
    // Make_Title_Panel fixes the height at 64, and a later setGeometry cannot exceed a fixed
    // height. Without this line the strip would end 5 pixels above P_Serial.
    P_Title->setFixedHeight(Title_Height);

    const int inner_width = Client_Width - 2 * Dialog_Margin;
    P_Serial = panel(this, "P_Serial");
    L_COM_Port = Plain_Label(P_Serial, Dialog_Margin, Label_Top, inner_width, Label_Height);
    CB_COM_Port = new QComboBox(P_Serial);
    // With an inner width of 425 the list is 391 wide and ends at 403; the 26-pixel button starts
    // at 411, which leaves the 8-pixel gap.
    CB_COM_Port->setGeometry(Dialog_Margin, Field_Top, inner_width - List_Button_Size - 8, Field_Height);
    L_COM_Port->setBuddy(CB_COM_Port);
    Btn_COM_List = new QToolButton(P_Serial);
    Btn_COM_List->setGeometry(Client_Width - Dialog_Margin - List_Button_Size, Field_Top - 2, List_Button_Size,
                              List_Button_Size);
    Btn_COM_List->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Enter_Clicks(Btn_COM_List);

    P_Options = panel(this, "P_Options");
    L_Update_Option = Plain_Label(P_Options, Dialog_Margin, Label_Top, inner_width, Label_Height);
    CB_Update_Options = new QComboBox(P_Options);
    CB_Update_Options->setGeometry(Dialog_Margin, Field_Top, Options_List_Width, Field_Height);
    L_Update_Option->setBuddy(CB_Update_Options);
    CB_Update_Option_Read_Back = new QCheckBox(P_Options);
    const int check_left = Dialog_Margin + Options_List_Width + 16;
    CB_Update_Option_Read_Back->setGeometry(check_left, Field_Top + 2, Client_Width - Dialog_Margin - check_left, 18);

    P_Button = panel(this, "P_Button");
    Btn_Cancel = new QPushButton(P_Button);
    Btn_Cancel->setGeometry(Client_Width - Dialog_Margin - Dialog_Button_Width, Button_Top, Dialog_Button_Width,
                            Dialog_Button_Height);
    Btn_Update = new QPushButton(P_Button);
    // Placed from the left edge of Btn_Cancel, whose geometry must therefore be set before: 357 -
    // 8 - 190 = 159.
    Btn_Update->setGeometry(Btn_Cancel->x() - 8 - Update_Button_Width, Button_Top, Update_Button_Width,
                            Dialog_Button_Height);
    // Enter runs the update as OK confirms the other dialogs; Escape leaves as Cancel does.
    Btn_Update->setDefault(true);

    L_Last_Update = new QLabel(this);
    L_Last_Update->setTextFormat(Qt::PlainText);

    // Cancel is created before Update, so the default order of creation would reach it first; the
    // chain follows the screen from left to right instead.
    setTabOrder(CB_COM_Port, Btn_COM_List);
    setTabOrder(Btn_COM_List, CB_Update_Options);
    setTabOrder(CB_Update_Options, CB_Update_Option_Read_Back);
    setTabOrder(CB_Update_Option_Read_Back, Btn_Update);
    setTabOrder(Btn_Update, Btn_Cancel);

    connect(Btn_COM_List, &QToolButton::clicked, this, &TFBoot::Btn_COM_ListClick);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFBoot::Set_Lang() {
    const auto text = [this](int index) { return to_qt(ctx_.lang.Text(index)); };
    setWindowTitle(text(Text_Caption));
    L_SW_Desc->setText(text(Text_Subtitle));
    L_COM_Port->setText(text(Text_COM_Port));
    CB_COM_Port->setAccessibleName(text(Text_COM_Port));
    Btn_COM_List->setToolTip(text(Text_COM_List_Hint));
    Btn_COM_List->setAccessibleName(text(Text_COM_List_Hint));
    L_Update_Option->setText(text(Text_Update_Option));
    CB_Update_Options->setAccessibleName(text(Text_Update_Option));
    CB_Update_Options->setToolTip(text(Text_Update_Options_Hint));
    // Set_Lang runs again at each opening, so without clearing, the three options would be added a
    // second time. Clearing also loses the selection, so a caller that wants an earlier choice
    // sets it afterwards.
    CB_Update_Options->clear();
    for (int i = 0; i < Option_Count; ++i) CB_Update_Options->addItem(text(Text_Option_First + i));
    CB_Update_Options->setCurrentIndex(update::Option_Firmware_And_Configuration);
    CB_Update_Option_Read_Back->setText(text(Text_Read_Back));
    CB_Update_Option_Read_Back->setToolTip(text(Text_Read_Back_Hint));
    Btn_Cancel->setText(text(Text_Cancel));
    Btn_Cancel->setToolTip(text(Text_Cancel_Hint));
    Btn_Update->setText(text(Text_Update));
    Btn_Update->setToolTip(text(Text_Update_Hint));
    L_Last_Update->setText(last_outcome_text_ ? text(last_outcome_text_) : QString());
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored. They must not wipe the outcome or the choices made so far.
void TFBoot::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFBoot::FormShow() {
    // Each opening follows a new bank image: the outcome of an earlier run no longer applies.
    last_outcome_text_ = 0;
    // Has to precede the setCurrentIndex below, since it refills the option list and selects its
    // own default.
    Set_Lang();
    L_SW_Code->setText(to_qt(SW_Code));

    // The serial mode is the dialog's only one: the port panel, then the options, from the top.
    P_Title->setGeometry(0, 0, Client_Width, Title_Height);
    P_Serial->setGeometry(0, Title_Height, Client_Width, Serial_Height);
    P_Options->setGeometry(0, P_Serial->y() + Serial_Height, Client_Width, Options_Height);
    P_Button->setGeometry(0, P_Options->y() + Options_Height, Client_Width, Button_Height);
    L_Last_Update->setGeometry(Dialog_Margin, P_Button->y() + Button_Height, Client_Width - 2 * Dialog_Margin,
                               Outcome_Height - 4);
    P_Serial->show();
    P_Options->show();
    // The panels start at 0, 69, 120 and 192, the outcome line at 232, and the total is 252.
    setFixedSize(Client_Width, Title_Height + Serial_Height + Options_Height + Button_Height + Outcome_Height);

    CB_Update_Options->setCurrentIndex(Update_Option_Index);
    CB_Update_Option_Read_Back->setChecked(Update_Read_Back);
    update_ComPort();
    if (CB_COM_Port->isEnabled()) CB_COM_Port->setFocus();
}

void TFBoot::update_ComPort() {
    // The list and ports_ are replaced together, because Chosen_Port later needs both to agree.
    ports_ = Fill_Port_List(CB_COM_Port, Find_COM_Ports);
}

void TFBoot::Btn_UpdateClick() {
    // Stored before the launch, so the next opening shows these choices even if the run fails.
    // Cancel does not come here and leaves the stored ones alone.
    Update_Option_Index = CB_Update_Options->currentIndex();
    Update_Read_Back = CB_Update_Option_Read_Back->isChecked();
    const std::string port = Chosen_Port(CB_COM_Port, ports_);
    const Comon& c = ctx_.comon;
    const std::vector<std::string> arguments =
        update::Update_Command_Line(port, Update_Option_Index, Update_Read_Back, c.Dir_Master, c.Dir_Conf);
    last_outcome_text_ = 0;
    L_Last_Update->clear();
    // Calling an empty std::function throws; with none set, the click ends here with a blank
    // outcome line.
    if (!Start_Program) return;
    Show_Outcome(Start_Program(update::Updater_Program(c.Dir_App), arguments));
}

// The order of the tests matters: an exit code counts once the program has both started and
// finished. A finished run with code 3 gives the red Not_OK text, one still unfinished the black
// Running text.
void TFBoot::Show_Outcome(const platform::Process_Outcome& outcome) {
    QColor colour(200, 0, 0);
    if (!outcome.started) {
        last_outcome_text_ = Text_Outcome_Not_Started;
    } else if (!outcome.finished) {
        last_outcome_text_ = Text_Outcome_Running;
        colour = QColor(0, 0, 0);
    } else if (outcome.exit_code == 0) {
        last_outcome_text_ = Text_Outcome_OK;
        colour = QColor(0, 128, 0);
    } else {
        last_outcome_text_ = Text_Outcome_Not_OK;
    }
    // Changing a copy of the label's own palette replaces the text colour and keeps its other
    // colours.
    QPalette palette = L_Last_Update->palette();
    palette.setColor(QPalette::WindowText, colour);
    L_Last_Update->setPalette(palette);
    L_Last_Update->setText(to_qt(ctx_.lang.Text(last_outcome_text_)));
}

}  // namespace fw
