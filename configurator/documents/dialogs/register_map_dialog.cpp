/*
 * Edits one register map, receive or transmit as the direction given to the constructor says, in
 * three columns: frames, the registers of the current frame, and the green fields with one
 * register's values. The editor object holds the map and decides on changes; the dialog passes it
 * the selected rows and the green values, then refreshes its lists from it. Showing the dialog
 * loads the map from the files, and OK writes it back, so closing it any other way drops the
 * edits. Byte lists are built for one frame and must be rebuilt when the frame changes.
 */
#include "register_map_dialog.h"

#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTextOption>

#include "file_io.h"
#include "map_field_dialog.h"
#include "pgn_catalogue.h"
#include "register_list.h"
#include "ui_common.h"

namespace fw {

namespace {

// Language texts of the controls, per map; the messages and list words are in Editor_Texts.
struct Control_Texts {
    // The two tables below fill these members by position, so a member added or moved here needs
    // the same change in both.
    int caption, subtitle, frames1, frames2, regs1, regs2, index1, index2, high1, high2, low1, low2;
    int send_on_write, write_false, write_true;  // transmit only
    int create, modify, del, copy, paste, ok, cancel;
};
// The receive map has no send-on-write field, hence the three No_Text places; its button texts
// follow at 812 for Create, where the transmit map has them from 915.
constexpr Control_Texts Receive_Control_Texts{800, 801, 802, 803, 804, 805, 806, 807, 808, 809, 810, 811,
                                              No_Text, No_Text, No_Text, 812, 813, 814, 815, 816, 817, 818};
constexpr Control_Texts Transmit_Control_Texts{900, 901, 902, 903, 904, 905, 906, 907, 908, 909, 910, 911,
                                               912, 913, 914, 915, 916, 917, 918, 919, 920, 921};

// The frame list expands tabs at this many dialog units (a quarter of the average character
// width), so PGN and source address stand in columns under the list's heading.
constexpr int Receive_Tab_Width = 42;
constexpr int Transmit_Tab_Width = 31;
// Divides the tab widths into characters: 42 units are 10.5 average characters for the receive
// list, 31 units are 7.75 for the transmit list.
constexpr int Dialog_Units_Per_Character = 4;

// Delphi colour 11075496 is $00A8FFA8, stored blue-green-red: red A8, green FF, blue A8.
const QColor Green_Field(0xA8, 0xFF, 0xA8);

// Layout in client pixels: three columns under the title strip (frames, registers, the green
// fields with the commands), the capacity and Export bottom left, OK and Cancel bottom right.
constexpr int Client_Width = 629;
constexpr int Client_Height = 496;
constexpr int Margin = 12;
constexpr int Column_Gap = 8;
constexpr int Frames_Width = 196;
constexpr int Regs_Width = 160;
constexpr int Frames_Left = Margin;
// The columns follow from each other: registers start at 12 + 196 + 8 = 216, the fields at 216 +
// 160 + 8 = 384, which leaves 629 - 12 - 384 = 233 pixels for the fields.
constexpr int Regs_Left = Frames_Left + Frames_Width + Column_Gap;
constexpr int Fields_Left = Regs_Left + Regs_Width + Column_Gap;
constexpr int Fields_Width = Client_Width - Margin - Fields_Left;
constexpr int Label_Height = 14;
constexpr int First_Label_Top = 74;
constexpr int Second_Label_Top = First_Label_Top + Label_Height + 2;
// 74 + 14 + 2 = 90 for the second label line, then 90 + 14 + 4 = 108 for the lists and the index
// field.
constexpr int Lists_Top = Second_Label_Top + Label_Height + 4;
constexpr int Field_Height = 21;
constexpr int Field_Block = 62;  // two label lines, the field and the space below it
constexpr int Command_Height = 26;
constexpr int Command_Gap = 5;
// Room for four blocks, 108 + 248 + 8 = 364. The fourth holds the send-on-write list of the
// transmit map; the receive map leaves it empty, so the buttons stand at the same height in both.
constexpr int Commands_Top = Lists_Top + 4 * Field_Block + 8;
constexpr int Bottom_Top = Client_Height - Margin - Dialog_Button_Height;
constexpr int Capacity_Top = Bottom_Top - Label_Height - 8;
// The lists take what is left between the labels and the capacity line, so a taller dialog button
// shortens them.
constexpr int Lists_Height = Capacity_Top - 8 - Lists_Top;
constexpr int Export_Width = 100;
constexpr int Preview_Text = 1100;       // "Preview"
constexpr int Preview_Hint_Text = 1101;  // "Try the register map, unsaved changes included, ..."

constexpr int Item_Padding = 8;  // left and right of a list line's text

// Draws a list line with its tabs expanded at a fixed distance.
class Tab_Stop_Delegate : public QStyledItemDelegate {
public:
    // The tab stop is in pixels and must be above zero, since sizeHint divides by it.
    Tab_Stop_Delegate(QObject* parent, qreal tab_stop) : QStyledItemDelegate(parent), tab_stop_(tab_stop) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // The style draws the line without its text, which gives the background and the selection
        // mark; the text is drawn separately below, where the tab distance can be set.
        opt.text.clear();
        const QStyle* style = opt.widget != nullptr ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
        layout.setWrapMode(QTextOption::NoWrap);
        layout.setTabStopDistance(tab_stop_);
        painter->save();
        const bool selected = (opt.state & QStyle::State_Selected) != 0;
        // The colours come from the Normal group whatever the state of the list, so the text keeps
        // its colour when the list loses the focus.
        painter->setPen(opt.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(opt.font);
        painter->drawText(QRectF(area).adjusted(2, 0, 0, 0), text, layout);
        painter->restore();
    }

    // As wide as the line with its tabs expanded here, so the list scrolls only for lines that
    // do not fit.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QFontMetricsF metrics(option.font);
        qreal x = 0;
        const QStringList parts = index.data().toString().split('\t');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // A tab goes to the next stop beyond x, even when x is already on one: with stops
            // every 50 pixels, 30 goes to 50 and 50 goes to 100.
            if (i > 0) x = (std::floor(x / tab_stop_) + 1) * tab_stop_;
            x += metrics.horizontalAdvance(parts[i]);
        }
        size.setWidth(static_cast<int>(std::ceil(x)) + Item_Padding);
        return size;
    }

private:
    qreal tab_stop_;
};

// Base is the background role of the line edit; Button is set as well because a combo box that
// cannot be edited may be painted with it. The other colours stay those of the widget.
void make_green(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, Green_Field);
    p.setColor(QPalette::Button, Green_Field);
    w->setPalette(p);
}

QComboBox* byte_list(QWidget* parent, int top) {
    auto* list = new QComboBox(parent);
    list->setGeometry(Fields_Left, top, Fields_Width, Field_Height);
    make_green(list);
    return list;
}

QString joined(const std::string& a, const std::string& b) { return to_qt(a) + " " + to_qt(b); }

}  // namespace

Register_Map_Dialog::Register_Map_Dialog(App_Context& ctx, QWidget* parent, Map_Direction direction)
    : QDialog(parent), editor(direction), ctx_(ctx) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The export asks for its path through this member, so another function can be put in its
    // place to supply a path without a file dialog.
    Ask_Export_File = [this](const std::string& suggested) { return Export_File_Dialog(suggested); };
    // The controls must exist before Set_Lang writes their texts. The map itself is not read here
    // but when the dialog is shown.
    Lay_Out();
    setFixedSize(Client_Width, Client_Height);
    Set_Lang();
}

void Register_Map_Dialog::Lay_Out() {
    const Title_Panel title = Make_Title_Panel(this, Client_Width);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    // Created in the order Tab walks them.
    L_Frame_Desc1 = Plain_Label(this, Frames_Left, First_Label_Top, Frames_Width, Label_Height);
    L_Frame_Desc2 = Plain_Label(this, Frames_Left, Second_Label_Top, Frames_Width, Label_Height);
    L_Frame_Desc1->setObjectName(Transmit() ? "L_J1939_Frame_Desc1" : "L_NMEA2000_Frame_Desc1");
    L_Frame_Desc2->setObjectName(Transmit() ? "L_J1939_Frame_Desc2" : "L_NMEA2000_Frame_Desc2");
    LB_NMEA2000_Frames = new QListWidget(this);
    LB_NMEA2000_Frames->setGeometry(Frames_Left, Lists_Top, Frames_Width, Lists_Height);
    const QFontMetricsF metrics(LB_NMEA2000_Frames->font());
    // The average over the 52 letters makes the tab distance follow the font: at 7 pixels a letter
    // the receive list gets 42 * 7 / 4 = 73.5 pixels.
    const qreal average = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0;
    const int tab_width = Transmit() ? Transmit_Tab_Width : Receive_Tab_Width;
    LB_NMEA2000_Frames->setItemDelegate(
        new Tab_Stop_Delegate(LB_NMEA2000_Frames, tab_width * average / Dialog_Units_Per_Character));

    L_Mod_Reg_Desc1 = Plain_Label(this, Regs_Left, First_Label_Top, Regs_Width, Label_Height);
    L_Mod_Reg_Desc2 = Plain_Label(this, Regs_Left, Second_Label_Top, Regs_Width, Label_Height);
    LB_Modbus_Regs = new QListWidget(this);
    LB_Modbus_Regs->setGeometry(Regs_Left, Lists_Top, Regs_Width, Lists_Height);

    L_Mod_Ind_Desc1 = Plain_Label(this, Fields_Left, First_Label_Top, Fields_Width, Label_Height);
    L_Mod_Ind_Desc2 = Plain_Label(this, Fields_Left, Second_Label_Top, Fields_Width, Label_Height);
    E_Index_Modbus = new QLineEdit(this);
    E_Index_Modbus->setGeometry(Fields_Left, Lists_Top, Fields_Width, Field_Height);
    make_green(E_Index_Modbus);
    L_Mod_Ind_Desc2->setBuddy(E_Index_Modbus);

    // Each block starts 62 pixels below the one before: the high part at 136 with its list at 168,
    // the low part at 198 with its list at 230.
    const int high_top = First_Label_Top + Field_Block;
    L_High_Part_Desc1 = Plain_Label(this, Fields_Left, high_top, Fields_Width, Label_Height);
    L_High_Part_Desc2 = Plain_Label(this, Fields_Left, high_top + Label_Height, Fields_Width, Label_Height);
    CB_Byte_High_Part = byte_list(this, high_top + 2 * Label_Height + 4);
    L_High_Part_Desc2->setBuddy(CB_Byte_High_Part);

    const int low_top = high_top + Field_Block;
    L_Low_Part_Desc1 = Plain_Label(this, Fields_Left, low_top, Fields_Width, Label_Height);
    L_Low_Part_Desc2 = Plain_Label(this, Fields_Left, low_top + Label_Height, Fields_Width, Label_Height);
    CB_Byte_Low_Part = byte_list(this, low_top + 2 * Label_Height + 4);
    L_Low_Part_Desc2->setBuddy(CB_Byte_Low_Part);

    // The send-on-write label and list are made for the transmit map alone, so code that touches
    // them must ask Transmit() first.
    if (Transmit()) {
        const int write_top = low_top + Field_Block;
        L_Send_on_Write = Plain_Label(this, Fields_Left, write_top + Label_Height, Fields_Width, Label_Height);
        CB_SendJ1939_OnModWrite = byte_list(this, write_top + 2 * Label_Height + 4);
        L_Send_on_Write->setBuddy(CB_SendJ1939_OnModWrite);
    }

    // Places a button in a grid whose row is split into the given number of columns. Three columns
    // give (233 - 10) / 3 = 74 pixels a button, with left edges at 384, 463 and 542; two columns
    // give 114 pixels.
    const auto command = [this](int column, int row, int columns) {
        auto* b = new QPushButton(this);
        const int width = (Fields_Width - (columns - 1) * Command_Gap) / columns;
        b->setGeometry(Fields_Left + column * (width + Command_Gap), Commands_Top + row * (Command_Height + Command_Gap),
                       width, Command_Height);
        // The button passes itself on, and Btn_Click picks the command by comparing pointers.
        connect(b, &QPushButton::clicked, this, [this, b] { Btn_Click(b); });
        return b;
    };
    Btn_Create = command(0, 0, 3);
    Btn_Modify = command(1, 0, 3);
    Btn_Delete = command(2, 0, 3);
    Btn_Copy = command(0, 1, 2);
    Btn_Paste = command(1, 1, 2);
    Btn_Map_Field = command(0, 2, 1);
    Btn_Map_Field->setObjectName("Btn_Map_Field");
    // Made once and used again for each mapping; this dialog owns it as its parent. It has to
    // exist before Set_Lang, which passes the language on to it.
    Map_Field_Window = new Map_Field_Dialog(ctx_, this);
    // The fields a byte holds make long items: the open list is wider than the closed one.
    for (QComboBox* list : {CB_Byte_High_Part, CB_Byte_Low_Part}) list->view()->setTextElideMode(Qt::ElideNone);

    L_Registers_Used = Plain_Label(this, Frames_Left, Capacity_Top, Fields_Left - Column_Gap - Frames_Left, Label_Height);
    L_Registers_Used->setObjectName("L_Registers_Used");
    Btn_Export = new QPushButton(this);
    Btn_Export->setGeometry(Frames_Left, Bottom_Top, Export_Width, Dialog_Button_Height);
    Btn_Preview = new QPushButton(this);
    Btn_Preview->setGeometry(Frames_Left + Export_Width + Column_Gap, Bottom_Top, Export_Width, Dialog_Button_Height);
    // Stays hidden until FormShow finds that a preview function has been set.
    Btn_Preview->hide();
    Btn_OK = new QPushButton(this);
    Btn_OK->setDefault(true);
    Btn_Cancel = new QPushButton(this);
    Btn_Cancel->setGeometry(Client_Width - Margin - Dialog_Button_Width, Bottom_Top, Dialog_Button_Width,
                            Dialog_Button_Height);
    // Placed after Cancel because its position is measured from that button, though it was created
    // earlier to come first in the Tab order.
    Btn_OK->setGeometry(Btn_Cancel->x() - 8 - Dialog_Button_Width, Bottom_Top, Dialog_Button_Width,
                        Dialog_Button_Height);

    // Both handlers follow the current row, so moving with the keyboard refreshes the dialog as a
    // click does. Refilling a list does not call them, because Fill_List blocks the list's
    // signals.
    connect(LB_NMEA2000_Frames, &QListWidget::currentRowChanged, this, [this] { LB_NMEA2000_FramesClick(); });
    connect(LB_Modbus_Regs, &QListWidget::currentRowChanged, this, [this] { LB_Modbus_RegsClick(); });
    connect(Btn_Export, &QPushButton::clicked, this, &Register_Map_Dialog::Btn_ExportClick);
    connect(Btn_Preview, &QPushButton::clicked, this, &Register_Map_Dialog::Btn_PreviewClick);
    connect(Btn_OK, &QPushButton::clicked, this, &Register_Map_Dialog::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string Register_Map_Dialog::Text(int index) const { return ctx_.lang.Text(index); }

// The function returned refers to this dialog and must not outlive it.
Text_Of Register_Map_Dialog::Texts() const {
    return [this](int index) { return ctx_.lang.Text(index); };
}

// Can be called again after a change of language. The lines of the frame, register and byte lists
// are not touched here; they take the new texts when they are next refilled.
void Register_Map_Dialog::Set_Lang() {
    const Control_Texts& c = Transmit() ? Transmit_Control_Texts : Receive_Control_Texts;
    const Editor_Texts& e = editor.Texts();
    const auto text = [this](int index) { return to_qt(Text(index)); };
    setWindowTitle(text(c.caption));
    L_SW_Desc->setText(text(c.subtitle));
    L_Frame_Desc1->setText(text(c.frames1));
    L_Frame_Desc2->setText(text(c.frames2));
    L_Mod_Reg_Desc1->setText(text(c.regs1));
    L_Mod_Reg_Desc2->setText(text(c.regs2));
    L_Mod_Ind_Desc1->setText(text(c.index1));
    L_Mod_Ind_Desc2->setText(text(c.index2));
    L_High_Part_Desc1->setText(text(c.high1));
    L_High_Part_Desc2->setText(text(c.high2));
    L_Low_Part_Desc1->setText(text(c.low1));
    L_Low_Part_Desc2->setText(text(c.low2));
    Btn_Create->setText(text(c.create));
    Btn_Modify->setText(text(c.modify));
    Btn_Delete->setText(text(c.del));
    Btn_Copy->setText(text(c.copy));
    Btn_Paste->setText(text(c.paste));
    Btn_Map_Field->setText(text(cat_text::Map_Field_Button));
    Btn_Map_Field->setToolTip(text(cat_text::Map_Field_Hint));
    Btn_Map_Field->setAccessibleDescription(text(cat_text::Map_Field_Hint));
    Map_Field_Window->Set_Lang();
    Btn_OK->setText(text(c.ok));
    Btn_Cancel->setText(text(c.cancel));
    Btn_Export->setText(text(e.Export));
    Btn_Export->setToolTip(text(e.Export_Hint));

    // Screen readers name the lists and fields by the labels above them.
    LB_NMEA2000_Frames->setAccessibleName(text(c.frames1));
    LB_NMEA2000_Frames->setAccessibleDescription(text(c.frames2));
    LB_Modbus_Regs->setAccessibleName(joined(Text(c.regs1), Text(c.regs2)));
    E_Index_Modbus->setAccessibleName(text(c.index2));
    E_Index_Modbus->setAccessibleDescription(text(c.index1));
    CB_Byte_High_Part->setAccessibleName(joined(Text(c.high1), Text(c.high2)));
    CB_Byte_Low_Part->setAccessibleName(joined(Text(c.low1), Text(c.low2)));
    Btn_Export->setAccessibleDescription(text(e.Export_Hint));
    Btn_Preview->setText(text(Preview_Text));
    Btn_Preview->setToolTip(text(Preview_Hint_Text));
    Btn_Preview->setAccessibleDescription(text(Preview_Hint_Text));

    if (Transmit()) {
        L_Send_on_Write->setText(text(c.send_on_write));
        CB_SendJ1939_OnModWrite->setAccessibleName(text(c.send_on_write));
        const QSignalBlocker block(CB_SendJ1939_OnModWrite);
        CB_SendJ1939_OnModWrite->clear();
        // The row numbers double as stored values, since Green_Values takes the current row as
        // Write: 0 for false, 1 for true. The two items must keep this order.
        CB_SendJ1939_OnModWrite->addItems({text(c.write_false), text(c.write_true)});
        CB_SendJ1939_OnModWrite->setCurrentIndex(0);
    }
    Show_Capacity();
}

void Register_Map_Dialog::showEvent(QShowEvent* event) {
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored. Loading the files then would throw away unsaved changes.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
    // A window whose top edge lies above the screen cannot be moved back by its title bar.
    if (y() < 0) move(x(), 0);
}

void Register_Map_Dialog::FormShow() {
    // Open_Preview therefore has to be set before the dialog is shown.
    Btn_Preview->setVisible(static_cast<bool>(Open_Preview));
    const Comon& c = ctx_.comon;
    if (Transmit()) {
        editor.Load(c.File_TCobDef, c.File_TInfoCob);
    } else {
        editor.Load(c.File_RCobDef, c.File_RInfoCob);
    }
    // Handed over before the lists are filled, because the byte items can name the fields that a
    // byte holds.
    editor.Use_Catalogue(&ctx_.Catalogue());
    // The frame list comes first: filling it leaves no frame current, and the steps after it ask
    // for the selected frame. The dialog thus opens with no frame chosen.
    Aggiorna_Lista_Frame();
    Aggiorna_Lista_ModReg();
    Aggiorna_Green_Fields();
    Aggiorna_Lista_Byte();
    Show_Capacity();
    // The dialog still opens with what was read, and says what it could not show.
    if (const std::string fault = editor.Load_Fault(); !fault.empty()) ctx_.boxes.Error(fault);
    if (const std::string notice = editor.Rows_Not_Shown(Texts()); !notice.empty()) ctx_.boxes.Error(notice);
}

// A row the editor does not accept as a frame becomes -1, the same value as no row at all, so
// callers have one case to handle.
int Register_Map_Dialog::Selected_Frame() const {
    const int row = LB_NMEA2000_Frames->currentRow();
    return editor.Is_Frame(row) ? row : -1;
}

// Checked against the selected frame; without one, the register is judged for frame -1.
int Register_Map_Dialog::Selected_Register() const {
    const int frame = Selected_Frame();
    const int row = LB_Modbus_Regs->currentRow();
    return editor.Is_Register(frame, row) ? row : -1;
}

// Reads the byte from the item's data and not from its row, since the extra item made by
// Select_Byte stands at a row that differs from its byte.
int Register_Map_Dialog::Selected_Byte(const QComboBox* list) {
    return list->currentIndex() < 0 ? -1 : list->currentData().toInt();
}

void Register_Map_Dialog::LB_NMEA2000_FramesClick() {
    // The register list is refilled first, so no register is current when the green fields are set
    // and they show the values of an empty register.
    Aggiorna_Lista_ModReg();
    Aggiorna_Green_Fields();
    // Comes last, as it rebuilds the byte lists for the new frame and puts them on their first
    // item. What the step before selected was still based on the list of the previous frame.
    Aggiorna_Lista_Byte();
}

void Register_Map_Dialog::LB_Modbus_RegsClick() { Aggiorna_Green_Fields(); }

namespace {

// The lines of a list box, with no line current or selected and the list scrolled to its top, as
// after clearing and filling it. The items the list holds are given the new texts and only the
// missing ones are made, in one insertion: making an item per line, each inserted on its own,
// costs more than reading the lines from the documents.
void Fill_List(QListWidget* list, const std::vector<std::string>& lines) {
    // Without this the row handlers would run in the middle of the refill, with a list that is
    // half old and half new. The caller has to refresh whatever depends on the selection.
    const QSignalBlocker block(list);
    // With five items and three lines, two items are removed from the end; with three items and
    // five lines, two are added. takeItem() hands the item over, so it has to be deleted here.
    const int wanted = static_cast<int>(lines.size());
    while (list->count() > wanted) delete list->takeItem(list->count() - 1);
    for (int i = 0; i < list->count(); ++i) {
        const QString text = to_qt(lines[static_cast<std::size_t>(i)]);
        // An item whose text is the same is left alone, which spares the list an update for it.
        if (list->item(i)->text() != text) list->item(i)->setText(text);
    }
    QStringList missing;
    for (int i = list->count(); i < wanted; ++i) missing.append(to_qt(lines[static_cast<std::size_t>(i)]));
    list->addItems(missing);
    list->setCurrentRow(-1);
    list->clearSelection();
    list->scrollToTop();
}

}  // namespace

void Register_Map_Dialog::Aggiorna_Lista_Frame() { Fill_List(LB_NMEA2000_Frames, editor.Frame_Lines()); }

void Register_Map_Dialog::Aggiorna_Lista_ModReg() {
    Fill_List(LB_Modbus_Regs, editor.Register_Lines(Selected_Frame(), Texts()));
}

void Register_Map_Dialog::Aggiorna_Lista_Byte() {
    // Remembered because Select_Byte must know for which frame the lists were built, which can
    // differ from the selected frame while a change of frame is being handled.
    byte_list_frame_ = Selected_Frame();
    const std::vector<Byte_Item> items = editor.Byte_Items(byte_list_frame_, Texts());
    for (QComboBox* list : {CB_Byte_High_Part, CB_Byte_Low_Part}) {
        const QSignalBlocker block(list);
        list->clear();
        // The byte goes into the item's data. Select_Byte also counts on the items standing in
        // byte order from 0, so that row and byte agree.
        for (const Byte_Item& item : items) list->addItem(to_qt(item.text), item.byte);
        list->setCurrentIndex(0);
        // The open list is as wide as its longest item, the fields a byte holds included.
        list->view()->setMinimumWidth(list->view()->sizeHintForColumn(0) + 2 * Item_Padding +
                                      list->view()->verticalScrollBar()->sizeHint().width());
    }
    if (Transmit()) CB_SendJ1939_OnModWrite->setCurrentIndex(0);
}

// Selects the item of the byte; a byte beyond the frame's (a stored or pasted choice) is shown as an
// item of its own, "Byte 12 (frame has 8)", so the user sees it and can change it.
void Register_Map_Dialog::Select_Byte(QComboBox* list, int byte) {
    // A frame of 8 bytes has nine regular items, bytes 0 to 8. Rows from 9 on are left from an
    // earlier selection and go first, so no more than one extra item is shown.
    const int offered = editor.Num_Byte(byte_list_frame_) + 1;
    while (list->count() > offered) list->removeItem(list->count() - 1);
    // Byte 8 selects row 8, while byte 12 fails the test and gets an item of its own at row 9; a
    // negative byte goes the same way. The last condition covers a list that has not been filled
    // yet.
    if (byte >= 0 && byte < offered && byte < list->count()) {
        list->setCurrentIndex(byte);
        return;
    }
    const Byte_Item beyond = editor.Byte_Beyond(byte, byte_list_frame_, Texts());
    list->addItem(to_qt(beyond.text), beyond.byte);
    list->setCurrentIndex(list->count() - 1);
}

// The device sends on a write only for 1; any other stored value shows as "False", which a Modify stores.
void Register_Map_Dialog::Select_Write(int write) {
    if (Transmit()) CB_SendJ1939_OnModWrite->setCurrentIndex(write == 1 ? 1 : 0);
}

void Register_Map_Dialog::Aggiorna_Green_Fields() {
    const TMod_Reg* reg = editor.Register(Selected_Frame(), Selected_Register());
    // Without a register the fields are set from a default TMod_Reg, so both cases take the same
    // path.
    const TMod_Reg shown = reg != nullptr ? *reg : TMod_Reg{};
    E_Index_Modbus->setText(to_qt(shown.Ind_Mod));
    Select_Byte(CB_Byte_High_Part, shown.HiPart);
    Select_Byte(CB_Byte_Low_Part, shown.LoPart);
    // With no register selected the send-on-write choice is left as it stands.
    if (reg != nullptr) Select_Write(shown.Write);
}

// Collects what the fields show without checking it; the index stays the text as typed and a list
// without a selection gives -1. The editor judges the values when they are created or modified.
TMod_Reg Register_Map_Dialog::Green_Values() const {
    TMod_Reg r;
    r.Ind_Mod = from_qt(E_Index_Modbus->text());
    r.HiPart = Selected_Byte(CB_Byte_High_Part);
    r.LoPart = Selected_Byte(CB_Byte_Low_Part);
    r.Write = Transmit() ? CB_SendJ1939_OnModWrite->currentIndex() : 0;
    return r;
}

// The six command buttons made in Lay_Out arrive here; the export, preview, OK and Cancel buttons
// have connections of their own.
void Register_Map_Dialog::Btn_Click(QObject* Sender) {
    if (Sender == Btn_Create) {
        Add_Mod_Reg();
    } else if (Sender == Btn_Delete) {
        Delete_Mod_Reg();
    } else if (Sender == Btn_Modify) {
        Modify_Mod_Reg();
    } else if (Sender == Btn_Copy) {
        Copy_Mod_Reg();
    } else if (Sender == Btn_Paste) {
        Paste_Mod_Reg();
    } else if (Sender == Btn_Map_Field) {
        Btn_Map_FieldClick();
    }
}

void Register_Map_Dialog::Refuse(const Edit_Result& result) {
    // An edit can also end as neither done nor refused, and that case passes without a message.
    if (result.edit == Edit::refused) ctx_.boxes.Error(Text(result.text));
}

void Register_Map_Dialog::Add_Mod_Reg() {
    const Edit_Result r = editor.Add_Mod_Reg(Selected_Frame(), Green_Values());
    if (r.edit != Edit::done) return Refuse(r);
    // The refill leaves no register current, but since its signals are blocked the green fields
    // keep their values, so a similar register can be created by changing just a few of them.
    Aggiorna_Lista_ModReg();
    Show_Capacity();
}

// The capacity line is not refreshed, as changing an existing register adds none. The refill of
// the list also ends the selection, so a second Modify needs the register to be selected again.
void Register_Map_Dialog::Modify_Mod_Reg() {
    const Edit_Result r = editor.Modify_Mod_Reg(Selected_Frame(), Selected_Register(), Green_Values());
    if (r.edit != Edit::done) return Refuse(r);
    Aggiorna_Lista_ModReg();
}

void Register_Map_Dialog::Delete_Mod_Reg() {
    // Shows no message, whatever the reason for which the editor did not delete.
    if (editor.Delete_Mod_Reg(Selected_Frame(), Selected_Register()).edit != Edit::done) return;
    Aggiorna_Lista_ModReg();
    Show_Capacity();
}

void Register_Map_Dialog::Copy_Mod_Reg() { editor.Copy_Mod_Reg(Selected_Frame(), Selected_Register()); }

// Fills the green fields and nothing else; the map changes when Create or Modify is pressed. A
// copied byte that the current frame does not have appears as an extra item instead of being lost.
void Register_Map_Dialog::Paste_Mod_Reg() {
    const TMod_Reg pasted = editor.Paste_Mod_Reg();
    E_Index_Modbus->setText(to_qt(pasted.Ind_Mod));
    Select_Byte(CB_Byte_High_Part, pasted.HiPart);
    Select_Byte(CB_Byte_Low_Part, pasted.LoPart);
    Select_Write(pasted.Write);
}

bool Register_Map_Dialog::Check_Mod_Reg_in_Use(int ind_MR, int app_ind_J1939, int app_ind_MR) const {
    return editor.Check_Mod_Reg_in_Use(ind_MR, app_ind_J1939, app_ind_MR);
}

// Has to be called after each step that can change the number of registers, and after a change of
// language. The empty style takes the red away again once registers have been deleted.
void Register_Map_Dialog::Show_Capacity() {
    L_Registers_Used->setText(to_qt(editor.Capacity_Line(Texts())));
    // The line turns red where the next Create would be refused.
    L_Registers_Used->setStyleSheet(editor.Registers_Used() >= Register_Capacity ? "color: #c00000;" : "");
}

void Register_Map_Dialog::Btn_OKClick() {
    // The editor gives a question when there is something to confirm before saving; answering no
    // returns to the dialog with nothing written.
    if (const std::string question = editor.Save_Question(Texts()); !question.empty() && !ctx_.boxes.Question(question)) {
        return;
    }
    // Only the file with the registers is written, not the one with the frame definitions. If that
    // fails the dialog stays open, so the edits are still there for another attempt.
    const Result saved = editor.Save(Transmit() ? ctx_.comon.File_TInfoCob : ctx_.comon.File_RInfoCob);
    if (!saved) {
        ctx_.boxes.Error(saved.message());
        return;
    }
    accept();
}

void Register_Map_Dialog::Btn_PreviewClick() {
    // Passes the map as edited so far, with -1 for the frame when none is selected.
    if (Open_Preview) Open_Preview(editor.Map(), Selected_Frame());
}

// The list holds this editor's registers as they stand, unsaved changes included, and the other
// map's as they are on disk.
void Register_Map_Dialog::Btn_ExportClick() {
    const Comon& c = ctx_.comon;
    const std::string path = Ask_Export_File ? Ask_Export_File(join_path(c.Dir_Conf, c.Conf_Name + "_Modbus_Registers.csv"))
                                             : std::string();
    // An empty path means that the user cancelled, which needs no message.
    if (path.empty()) return;
    const Editor_Texts& t = editor.Texts();
    // Read from the files at this moment. If that fails nothing is exported, because the list
    // would lack the registers of one direction without saying so.
    const Register_Map other = Transmit()
                                   ? Load_Register_Map(Map_Direction::receive, c.File_RCobDef, c.File_RInfoCob)
                                   : Load_Register_Map(Map_Direction::transmit, c.File_TCobDef, c.File_TInfoCob);
    if (!other.status) {
        ctx_.boxes.Error(Text(t.Export_Failed) + other.status.message());
        return;
    }
    const catalogue::Catalogue* names = &ctx_.Catalogue();
    const auto lines =
        Transmit() ? Register_List(other, editor.Map(), names) : Register_List(editor.Map(), other, names);
    // The format follows from the path, so the suffix the file dialog adds matters here.
    const Result written = Export_Register_List(path, Export_Format_Of(path), lines, c.Conf_Name);
    if (!written) ctx_.boxes.Error(Text(t.Export_Failed) + written.message());
}

void Register_Map_Dialog::Btn_Map_FieldClick() {
    const int frame = Selected_Frame();
    if (frame < 0) return;
    const catalogue::Definition* d = editor.Definition_Of(frame);
    // A frame may be missing from the catalogue, or the catalogue itself may not have been read;
    // the fault is added to the message in the second case.
    if (d == nullptr) {
        std::string message = Text(cat_text::Frame_Not_Known);
        if (!ctx_.catalogue.Fault().empty()) message.append("\n").append(Text(cat_text::Unreadable)).append(ctx_.catalogue.Fault());
        ctx_.boxes.Error(message);
        return;
    }
    // The index typed in the green field is the starting value for the first register.
    Map_Field_Window->Offer(*d, from_qt(E_Index_Modbus->text()));
    // Set anew on each opening because it holds the frame. The mapping dialog is modal, so the
    // user cannot select another frame while it is open and the number stays right.
    Map_Field_Window->Take = [this, frame] { return Take_Map_Field(frame); };
    Map_Field_Window->exec();
}

// Runs on OK in the mapping dialog. A refused plan or a question answered with no returns false,
// which leaves that dialog open for another choice.
bool Register_Map_Dialog::Take_Map_Field(int frame) {
    const int field = Map_Field_Window->Field();
    // Planning comes before any change, so a refusal leaves the map as it was. The code below
    // relies on a plan for field -1 being refused, since the field is then used as an index.
    const Field_Plan plan = editor.Plan_Map_Field(frame, field, Map_Field_Window->First_Index(), Map_Field_Window->Order());
    if (plan.refused()) {
        ctx_.boxes.Error(plan.Refusal_Text(Texts()));
        return false;
    }
    // Not tested for null: Btn_Map_FieldClick opened the dialog for this same frame after finding
    // its definition.
    const catalogue::Definition* d = editor.Definition_Of(frame);
    const std::string question = plan.Bits_Question(d->fields[static_cast<std::size_t>(field)].name, Texts());
    if (!question.empty() && !ctx_.boxes.Question(question)) return false;
    // The map changes here, once the plan has been accepted and its question, if there was one,
    // answered with yes.
    editor.Map_Field(frame, plan);
    Aggiorna_Lista_ModReg();
    Show_Capacity();
    return true;
}

std::string Register_Map_Dialog::Export_File_Dialog(const std::string& suggested) {
    QFileDialog dialog(this, to_qt(Text(editor.Texts().Export_Hint)), to_qt(suggested));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt's own dialog is used where the native one is reported not to run.
    dialog.setOption(QFileDialog::DontUseNativeDialog, !Native_File_Dialog_Runs());
    const QString csv = "CSV (*.csv)";
    const QString html = "HTML (*.html *.htm)";
    dialog.setNameFilters({csv, html});
    dialog.setDefaultSuffix("csv");
    // Keeps the added suffix in step with the chosen filter: "list" typed under the HTML filter
    // becomes "list.html". Qt adds it just to names that have no suffix, so a typed "list.csv"
    // stays as it is.
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, html](const QString& filter) { dialog.setDefaultSuffix(filter == html ? "html" : "csv"); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // Qt gives '/' on Windows too; the path goes into messages as the user knows it.
    return from_qt(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

}  // namespace fw
