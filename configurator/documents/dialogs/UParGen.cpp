/*
 * Runs the dialog that edits the communication parameters of the active configuration. Each time
 * the program shows it, FormShow reads the file and Show_Values fills the controls; OK collects
 * them through Values, checks them and writes the file before closing. Edits raise Is_Change,
 * which decides whether Cancel and Escape ask first. The two visibility flags hold which groups
 * are open, and Move_GroupBoxs works out the whole vertical layout from them, so it must run after
 * either flag changes.
 */
#include "UParGen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

#include "keyboard_access.h"
#include "ui_common.h"

namespace fw {

namespace {

// Language texts of this dialog.
constexpr int Text_Caption = 400;
constexpr int Text_Subtitle = 401;
constexpr int Text_OK = 402;
constexpr int Text_Cancel = 403;
constexpr int Text_GB_NMEA2000 = 407;
constexpr int Text_NMEA2000_Baud = 408;
constexpr int Text_NMEA2000_TO = 409;
constexpr int Text_NMEA2000_MR_TO = 410;
constexpr int Text_En_Peer = 411;
constexpr int Text_DevID = 412;
constexpr int Text_FilterFECA = 413;
constexpr int Text_Collapse = 421;
constexpr int Text_Expand = 422;
constexpr int Text_Exit_Unsaved = 442;
constexpr int Text_GB_Modbus_Slave = 450;
constexpr int Text_Modbus_Serial = 451;
constexpr int Text_Modbus_Baud = 452;
constexpr int Text_Modbus_Parity = 453;
constexpr int Text_Modbus_ID_Dev = 454;

// Layout in client pixels of the dialog or of a group.
constexpr int Client_Width = 312;
constexpr int Group_Left = 8;
// 312 - 2 * 8 = 296, so both groups keep the same margin left and right.
constexpr int Group_Width = Client_Width - 2 * Group_Left;
constexpr int NMEA2000_Top = 70;
constexpr int Group_Gap = 6;
constexpr int Group_Bottom_Margin = 15;
constexpr int Collapsed_Height = 26;
constexpr int Corner_Button_Left = 280;
constexpr int Corner_Button_Top = 10;
constexpr int Corner_Button_Size = 14;
constexpr int Buttons_Below_Groups = 13;
// Measured from the bottom of the last group, as is Buttons_Below_Groups: 54 - 13 = 41 pixels
// remain for the buttons and the margin under them.
constexpr int Client_Below_Groups = 54;
constexpr int Row_Label_Left = 16;
constexpr int Field_Height = 21;
constexpr int Label_Height = 16;
// One column of controls for both groups, right of the longest translated label ("ID dispositivo
// NMEA 2000"); the Modbus controls sat closer to their labels before, which cut off translations.
constexpr int NMEA2000_Control_Left = 170;
// The controls end at 170 + 106 = 276, four pixels before the corner buttons at 280; a wider
// column would run under them.
constexpr int NMEA2000_Control_Width = 106;
constexpr int Modbus_Control_Left = NMEA2000_Control_Left;
constexpr int Modbus_Control_Width = NMEA2000_Control_Width;

// The position of an item is the value Values stores and Show_Values selects, so reordering an
// item array changes the meaning of saved files.
template <std::size_t N>
QComboBox* fixed_list(QWidget* parent, const std::array<const char*, N>& items, int left, int top, int width) {
    auto* list = new QComboBox(parent);
    for (const char* item : items) list->addItem(item);
    list->setGeometry(left, top, width, Field_Height);
    return list;
}

QLineEdit* field(QWidget* parent, int left, int top, int width) {
    auto* e = new QLineEdit(parent);
    e->setGeometry(left, top, width, Field_Height);
    return e;
}

// Both buttons of a group get this same place, so just one of them may be visible at a time.
QToolButton* corner_button(QWidget* group, Qt::ArrowType arrow) {
    auto* b = new QToolButton(group);
    b->setArrowType(arrow);
    b->setAutoRaise(true);
    b->setGeometry(Corner_Button_Left, Corner_Button_Top, Corner_Button_Size, Corner_Button_Size);
    Enter_Clicks(b);
    return b;
}

// The first pixel row below the widget, in its parent's coordinates: a field at 192 that is 21
// high gives 213. It also holds for hidden widgets, which keep their geometry.
int bottom_of(const QWidget* w) { return w->y() + w->height(); }

// A list position the list does not hold shows no selection and comes back as No_Selection.
void select(QComboBox* list, int position) {
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

}  // namespace

TFParGen::TFParGen(App_Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TFParGen");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Must come first: the calls after it use the widgets made here.
    Lay_Out();
    L_SW_Code->setText(to_qt(SW_Code));
    Move_GroupBoxs();
    Set_Lang();
}

// Creates the controls in the order Tab visits them, since Qt takes the creation order by default,
// and connects the signals once all of them exist. Positions inside a group are fixed here; those
// of the groups and the buttons are left to Move_GroupBoxs.
void TFParGen::Lay_Out() {
    const Title_Panel title = Make_Title_Panel(this, Client_Width);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    GB_NMEA2000 = new QGroupBox(this);
    // 170 - 16 - 4 = 150 pixels, which leaves a small gap before the control column.
    const int label_width = NMEA2000_Control_Left - Row_Label_Left - 4;
    L_NMEA2000_Baud = Plain_Label(GB_NMEA2000, Row_Label_Left, 24, label_width, Label_Height);
    CB_Baud_NMEA2000 = fixed_list(GB_NMEA2000, BaudRateCAN_Items, NMEA2000_Control_Left, 21, NMEA2000_Control_Width);
    L_NMEA2000_TO = Plain_Label(GB_NMEA2000, Row_Label_Left, 58, label_width, Label_Height);
    E_TO_NMEA2000 = field(GB_NMEA2000, NMEA2000_Control_Left, 55, NMEA2000_Control_Width);
    L_NMEA2000_MR_TO = Plain_Label(GB_NMEA2000, Row_Label_Left, 92, label_width, Label_Height);
    E_NMEA2000_ModReg_TO = field(GB_NMEA2000, NMEA2000_Control_Left, 89, NMEA2000_Control_Width);
    CB_En_Peer_NMEA2000 = new QCheckBox(GB_NMEA2000);
    CB_En_Peer_NMEA2000->setGeometry(Row_Label_Left, 126, Group_Width - 2 * Row_Label_Left, 20);
    L_NMEA2000_DevID = Plain_Label(GB_NMEA2000, Row_Label_Left, 160, label_width, Label_Height);
    E_NMEA2000_DevID = field(GB_NMEA2000, NMEA2000_Control_Left, 157, NMEA2000_Control_Width);
    CB_NMEA2000_FilterFECA = new QCheckBox(GB_NMEA2000);
    CB_NMEA2000_FilterFECA->setGeometry(Row_Label_Left, 194, label_width, 18);
    E_NMEA2000_FilterFECA = field(GB_NMEA2000, NMEA2000_Control_Left, 192, NMEA2000_Control_Width);
    Btn_NMEA2000_Collapse = corner_button(GB_NMEA2000, Qt::UpArrow);
    Btn_NMEA2000_Expande = corner_button(GB_NMEA2000, Qt::DownArrow);
    // Matches GB_NMEA2000_Visible, which starts as true; the Modbus group below starts open in the
    // same way.
    Btn_NMEA2000_Expande->hide();

    GB_Modbus_Slave = new QGroupBox(this);
    const int modbus_label_width = Modbus_Control_Left - Row_Label_Left - 2;
    L_Modbus_Slave_Serial = Plain_Label(GB_Modbus_Slave, Row_Label_Left, 24, modbus_label_width, Label_Height);
    // The serial row lies exactly where the baud row does, so it must stay hidden or the two would
    // overlap.
    L_Modbus_Slave_Serial->hide();
    CB_Modbus_Slave_Serial = fixed_list(GB_Modbus_Slave, Serial_Items, Modbus_Control_Left, 21, Modbus_Control_Width);
    CB_Modbus_Slave_Serial->hide();
    L_Modbus_Slave_Baud = Plain_Label(GB_Modbus_Slave, Row_Label_Left, 24, modbus_label_width, Label_Height);
    CB_Modbus_Slave_Baud = fixed_list(GB_Modbus_Slave, Baud_Ser_Items, Modbus_Control_Left, 21, Modbus_Control_Width);
    L_Modbus_Slave_Parity = Plain_Label(GB_Modbus_Slave, Row_Label_Left, 58, modbus_label_width, Label_Height);
    CB_Modbus_Slave_Par = fixed_list(GB_Modbus_Slave, Par_Ser_Items, Modbus_Control_Left, 55, Modbus_Control_Width);
    L_Modbus_Slave_ID_Dev = Plain_Label(GB_Modbus_Slave, Row_Label_Left, 92, modbus_label_width, Label_Height);
    E_Modbus_Slave_ID = field(GB_Modbus_Slave, Modbus_Control_Left, 89, Modbus_Control_Width);
    Btn_Modbus_Slave_Collapse = corner_button(GB_Modbus_Slave, Qt::UpArrow);
    Btn_Modbus_Slave_Expande = corner_button(GB_Modbus_Slave, Qt::DownArrow);
    Btn_Modbus_Slave_Expande->hide();

    Btn_OK = new QPushButton(this);
    Btn_OK->setDefault(true);
    Btn_Cancel = new QPushButton(this);

    // The buddy links let a label's shortcut key move the focus to its control.
    L_NMEA2000_Baud->setBuddy(CB_Baud_NMEA2000);
    L_NMEA2000_TO->setBuddy(E_TO_NMEA2000);
    L_NMEA2000_MR_TO->setBuddy(E_NMEA2000_ModReg_TO);
    L_NMEA2000_DevID->setBuddy(E_NMEA2000_DevID);
    L_Modbus_Slave_Baud->setBuddy(CB_Modbus_Slave_Baud);
    L_Modbus_Slave_Parity->setBuddy(CB_Modbus_Slave_Par);
    L_Modbus_Slave_ID_Dev->setBuddy(E_Modbus_Slave_ID);

    // textChanged and currentIndexChanged also fire when the program sets a value, so loading a
    // file raises Is_Change too and FormShow has to clear it afterwards.
    for (QLineEdit* e : {E_TO_NMEA2000, E_NMEA2000_ModReg_TO, E_NMEA2000_DevID, E_NMEA2000_FilterFECA, E_Modbus_Slave_ID}) {
        connect(e, &QLineEdit::textChanged, this, &TFParGen::On_Change);
    }
    for (QComboBox* list : {CB_Baud_NMEA2000, CB_Modbus_Slave_Serial, CB_Modbus_Slave_Baud, CB_Modbus_Slave_Par}) {
        connect(list, &QComboBox::currentIndexChanged, this, &TFParGen::On_Change);
    }
    // clicked fires for the user's action but not for setChecked, so filling the boxes from the
    // file does not count as a change.
    for (QCheckBox* box : {CB_En_Peer_NMEA2000, CB_NMEA2000_FilterFECA}) {
        connect(box, &QCheckBox::clicked, this, &TFParGen::On_Change);
    }
    connect(Btn_NMEA2000_Collapse, &QToolButton::clicked, this, [this] { Btn_GB_Collapse(GB_NMEA2000); });
    connect(Btn_NMEA2000_Expande, &QToolButton::clicked, this, [this] { Btn_GB_Expande(GB_NMEA2000); });
    connect(Btn_Modbus_Slave_Collapse, &QToolButton::clicked, this, [this] { Btn_GB_Collapse(GB_Modbus_Slave); });
    connect(Btn_Modbus_Slave_Expande, &QToolButton::clicked, this, [this] { Btn_GB_Expande(GB_Modbus_Slave); });
    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFParGen::Btn_CancelClick);
}

// Sets texts only and leaves values, Is_Change and layout alone, so it can be called again on a
// dialog in use.
void TFParGen::Set_Lang() {
    const auto text = [this](int index) { return to_qt(ctx_.lang.Text(index)); };
    setWindowTitle(text(Text_Caption));
    L_SW_Desc->setText(text(Text_Subtitle));
    Btn_OK->setText(text(Text_OK));
    Btn_Cancel->setText(text(Text_Cancel));
    GB_NMEA2000->setTitle(text(Text_GB_NMEA2000));
    L_NMEA2000_Baud->setText(text(Text_NMEA2000_Baud));
    L_NMEA2000_TO->setText(text(Text_NMEA2000_TO));
    L_NMEA2000_MR_TO->setText(text(Text_NMEA2000_MR_TO));
    CB_En_Peer_NMEA2000->setText(text(Text_En_Peer));
    L_NMEA2000_DevID->setText(text(Text_DevID));
    CB_NMEA2000_FilterFECA->setText(text(Text_FilterFECA));
    // The time field's label is the check box before it.
    E_NMEA2000_FilterFECA->setAccessibleName(text(Text_FilterFECA));
    for (QToolButton* b : {Btn_NMEA2000_Collapse, Btn_Modbus_Slave_Collapse}) Name_By_Hint(b, text(Text_Collapse));
    for (QToolButton* b : {Btn_NMEA2000_Expande, Btn_Modbus_Slave_Expande}) Name_By_Hint(b, text(Text_Expand));
    GB_Modbus_Slave->setTitle(text(Text_GB_Modbus_Slave));
    L_Modbus_Slave_Serial->setText(text(Text_Modbus_Serial));
    L_Modbus_Slave_Baud->setText(text(Text_Modbus_Baud));
    L_Modbus_Slave_Parity->setText(text(Text_Modbus_Parity));
    L_Modbus_Slave_ID_Dev->setText(text(Text_Modbus_ID_Dev));
}

void TFParGen::showEvent(QShowEvent* event) {
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored; reading the file then would overwrite unsaved edits.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
    // A window whose top edge lies above the screen cannot be moved back by its title bar.
    if (y() < 0) move(x(), 0);
}

void TFParGen::FormShow() {
    const Expected<ParGen> read = Read_ParGen(ctx_.comon.File_ParGen);
    if (read) {
        Show_Values(read.value());
    } else {
        // The controls keep what they held; OK would write those values, not the broken file.
        ctx_.boxes.Error(read.message());
    }
    // The groups keep the open or collapsed state of the last showing, since the flags are not
    // reset here.
    Move_GroupBoxs();
    // Has to follow Show_Values, whose setText and setCurrentIndex calls run On_Change; otherwise
    // Cancel would ask about changes nobody made.
    Is_Change = false;
}

// Takes the field texts as typed, without parsing or checking them, and gives -1 for a list with
// no selection. The hidden serial list is read as well, so its stored value survives a save.
ParGen TFParGen::Values() const {
    ParGen p;
    p.BaudRateCAN = CB_Baud_NMEA2000->currentIndex();
    p.TimeOut_Data = from_qt(E_TO_NMEA2000->text());
    p.TO_ModReg = from_qt(E_NMEA2000_ModReg_TO->text());
    p.Peer_to_Peer = CB_En_Peer_NMEA2000->isChecked();
    p.NMEA2000_DEVICE_ID = from_qt(E_NMEA2000_DevID->text());
    p.Filter_FECA = CB_NMEA2000_FilterFECA->isChecked();
    p.TimeOut_FECA = from_qt(E_NMEA2000_FilterFECA->text());
    p.Serial = CB_Modbus_Slave_Serial->currentIndex();
    p.Baud_Ser = CB_Modbus_Slave_Baud->currentIndex();
    p.Par_Ser = CB_Modbus_Slave_Par->currentIndex();
    p.IDDev_Ser = from_qt(E_Modbus_Slave_ID->text());
    return p;
}

// Counterpart of Values: a member added to one must be added to the other, or saving would lose
// it.
void TFParGen::Show_Values(const ParGen& p) {
    select(CB_Baud_NMEA2000, p.BaudRateCAN);
    E_TO_NMEA2000->setText(to_qt(p.TimeOut_Data));
    E_NMEA2000_ModReg_TO->setText(to_qt(p.TO_ModReg));
    CB_En_Peer_NMEA2000->setChecked(p.Peer_to_Peer);
    E_NMEA2000_DevID->setText(to_qt(p.NMEA2000_DEVICE_ID));
    CB_NMEA2000_FilterFECA->setChecked(p.Filter_FECA);
    E_NMEA2000_FilterFECA->setText(to_qt(p.TimeOut_FECA));
    select(CB_Modbus_Slave_Serial, p.Serial);
    select(CB_Modbus_Slave_Baud, p.Baud_Ser);
    select(CB_Modbus_Slave_Par, p.Par_Ser);
    E_Modbus_Slave_ID->setText(to_qt(p.IDDev_Ser));
}

bool TFParGen::Controllo_Dati() {
    // The fw:: prefix is needed because the member of the same name hides the free function. The
    // result holds the number of a language text when a check fails and is empty when all pass.
    const std::optional<int> failed = fw::Controllo_Dati(Values());
    if (!failed) return true;
    ctx_.boxes.Error(ctx_.lang.Text(*failed));
    return false;
}

void TFParGen::Btn_OKClick() {
    // The check comes before the write, so refused values do not reach the file. After a refusal
    // or a failed write the dialog stays open with the edits in place.
    if (!Controllo_Dati()) return;
    const Result written = Write_ParGen(ctx_.comon.File_ParGen, Values());
    if (!written) {
        ctx_.boxes.Error(written.message());
        return;
    }
    accept();
}

void TFParGen::keyPressEvent(QKeyEvent* event) {
    // Escape leaves as Cancel does, with its question; the window's close box still leaves without.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Btn_CancelClick();
        return;
    }
    // The other keys keep the standard behaviour, such as Enter pressing the default button.
    QDialog::keyPressEvent(event);
}

void TFParGen::Btn_CancelClick() {
    // The question appears only after a change; answering no returns to the dialog with everything
    // kept. Changing a value and then changing it back still counts as a change.
    if (Is_Change && !ctx_.boxes.Question(ctx_.lang.Text(Text_Exit_Unsaved))) return;
    reject();
}

// Expects one of the two groups: anything other than GB_NMEA2000 is handled as the Modbus group.
void TFParGen::Set_Group_Open(QGroupBox* group, bool open) {
    const bool nmea = group == GB_NMEA2000;
    (nmea ? GB_NMEA2000_Visible : GB_Modbus_Slave_Visible) = open;
    QToolButton* collapse = nmea ? Btn_NMEA2000_Collapse : Btn_Modbus_Slave_Collapse;
    QToolButton* expand = nmea ? Btn_NMEA2000_Expande : Btn_Modbus_Slave_Expande;
    // The rows are hidden too, not just cut off, so Tab does not walk into a collapsed group.
    for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The corner buttons are switched separately below, and the serial pair is skipped because
        // opening the group would otherwise show it on top of the baud row.
        if (child == collapse || child == expand || child == L_Modbus_Slave_Serial || child == CB_Modbus_Slave_Serial) continue;
        child->setVisible(open);
    }
    // The twin button takes the place and, when the keyboard pressed it, the focus.
    const bool had_focus = collapse->hasFocus() || expand->hasFocus();
    // The focus was noted before this point because hiding a focused widget makes Qt move the
    // focus elsewhere.
    collapse->setVisible(open);
    expand->setVisible(!open);
    if (had_focus) (open ? collapse : expand)->setFocus();
    Move_GroupBoxs();
}

void TFParGen::Btn_GB_Collapse(QGroupBox* group) { Set_Group_Open(group, false); }

void TFParGen::Btn_GB_Expande(QGroupBox* group) { Set_Group_Open(group, true); }

// Works from top to bottom, as each position builds on the geometry just set above it. With both
// groups open the first is 192 + 21 + 15 = 228 high and ends at 298, the second runs from 304 to
// 429, the buttons start at 442 and the dialog is 483 high. With both collapsed the groups end at
// 96 and 128, the buttons start at 141 and the height is 182.
void TFParGen::Move_GroupBoxs() {
    const int nmea_height = GB_NMEA2000_Visible ? bottom_of(E_NMEA2000_FilterFECA) + Group_Bottom_Margin : Collapsed_Height;
    GB_NMEA2000->setGeometry(Group_Left, NMEA2000_Top, Group_Width, nmea_height);
    const int modbus_height =
        GB_Modbus_Slave_Visible ? bottom_of(E_Modbus_Slave_ID) + Group_Bottom_Margin : Collapsed_Height;
    GB_Modbus_Slave->setGeometry(Group_Left, bottom_of(GB_NMEA2000) + Group_Gap, Group_Width, modbus_height);
    const int buttons_top = bottom_of(GB_Modbus_Slave) + Buttons_Below_Groups;
    // Cancel is placed before OK, whose left edge is counted back from it.
    Btn_Cancel->setGeometry(Client_Width - Dialog_Margin - Dialog_Button_Width, buttons_top, Dialog_Button_Width,
                            Dialog_Button_Height);
    Btn_OK->setGeometry(Btn_Cancel->x() - 8 - Dialog_Button_Width, buttons_top, Dialog_Button_Width,
                        Dialog_Button_Height);
    // The fixed size is set anew each time, so the window shrinks and grows with its groups.
    setFixedSize(Client_Width, bottom_of(GB_Modbus_Slave) + Client_Below_Groups);
}

}  // namespace fw
