/*
 * Shows what the gateway does with a register map, in one fixed-size dialog that serves both
 * directions. Prepare builds a bank image from the map, and each refresh runs a new Gateway_Engine
 * over that image, so the result depends only on the image and the input on screen. For a receive
 * map the pasted log or bytes fill the register table; for a transmit map the values typed into
 * the table make the frames listed below it. filling_ marks the time when the code itself fills
 * the table, so that this is not taken for typing.
 */
#include "preview_dialog.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <sstream>

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include "USaveBincc.h"
#include "candump.h"
#include "configuration_bank.h"
#include "gateway_engine.h"
#include "register_write.h"
#include "ui_common.h"

namespace fw {

namespace {

// Language texts of the panel.
constexpr int Caption_Text = 1102;
constexpr int Receive_Subtitle_Text = 1103;
constexpr int Transmit_Subtitle_Text = 1104;
constexpr int Input_Text = 1105;
constexpr int Registers_Text = 1106;
// Set_Lang puts these seven and then the two of Field_Column_Texts into the header, so their order
// must stay that of the columns Fill_Row fills.
constexpr int Column_Texts[] = {1107, 1108, 1109, 1110, 1111, 1112, 1113};  // Register .. Low Byte
constexpr int None_Text = 1114;
constexpr int Values_Text = 1115;
constexpr int Frames_Text = 1116;
constexpr int Close_Text = 1117;
constexpr int Build_Failed_Text = 1118;
constexpr int Frames_Read_Text = 1119;
constexpr int Lines_Not_Read_Text = 1120;
constexpr int First_Line_Text = 1121;
constexpr int Bad_Value_Text = 1122;
constexpr int No_Frame_Text = 1123;
constexpr int Field_Column_Texts[] = {1124, 1125};  // Field, Physical Value
constexpr int Not_Available_Text = 1126;

constexpr int Client_Width = 800;
constexpr int Client_Height = 496;
constexpr int Margin = 12;
constexpr int Inner_Width = Client_Width - 2 * Margin;
constexpr int Label_Height = 14;
constexpr int Top = Title_Panel_Height + 10;
constexpr int Bottom_Top = Client_Height - Margin - Dialog_Button_Height;
constexpr int Status_Top = Bottom_Top - Label_Height - 8;
constexpr int Input_Height = 110;
constexpr int Frames_Height = 110;
constexpr int Row_Height = 20;

// The item has no parent here; the table takes ownership in setItem and deletes the item it
// replaces.
QTableWidgetItem* cell(const QString& text, bool editable = false) {
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

// toUpper also turns the x of the prefix into X, which the replace puts back: 26 goes from 0x001a
// to 0X001A to 0x001A.
QString hex4(std::uint16_t v) { return QString("0x%1").arg(v, 4, 16, QChar('0')).toUpper().replace("0X", "0x"); }

// "00 70 17 D0" or "007017D0": the data bytes a person copies from a frame. None when the text is
// anything else.
std::optional<std::vector<std::uint8_t>> hex_bytes_of(const std::string& text) {
    // Separators are dropped before the digits are paired, so the grouping does not matter: "0 07
    // 0" also gives 00 70.
    std::string digits;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') continue;
        // The cast is needed because isxdigit is undefined for negative values, which a char of
        // non-ASCII text can have.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        digits += c;
    }
    // An odd count would leave half a byte, and text without digits is no message.
    if (digits.empty() || digits.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

Preview_Dialog::Preview_Dialog(App_Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("Preview_Dialog");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Must come before Set_Lang, which writes into the widgets made here. There is no image yet,
    // so Set_Lang does not refresh at this point.
    Lay_Out();
    setFixedSize(Client_Width, Client_Height);
    Set_Lang();
}

void Preview_Dialog::Lay_Out() {
    const Title_Panel title = Make_Title_Panel(this, Client_Width);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    // In the order Tab walks them.
    L_Input = Plain_Label(this);
    E_Candump = new QPlainTextEdit(this);
    // Without this the editor would take Tab as text and the keyboard could not move on to the
    // next field.
    E_Candump->setTabChangesFocus(true);
    E_Candump->setLineWrapMode(QPlainTextEdit::NoWrap);
    L_Input->setBuddy(E_Candump);
    L_Registers = Plain_Label(this);
    T_Registers = new QTableWidget(0, Column_Count, this);
    T_Registers->setTabKeyNavigation(false);  // Tab leaves the table; the arrows walk it
    T_Registers->verticalHeader()->hide();
    // The numbers take narrow columns, the field's name a wide one, and its value the rest: no
    // sideways scrolling to reach them.
    constexpr int Column_Widths[] = {62, 62, 80, 50, 64, 70, 70, 170};
    // The eight widths add up to 628 of the table's 776 pixels; the stretched last column gets the
    // rest, less the frame and any scroll bar.
    for (int i = 0; i < static_cast<int>(std::size(Column_Widths)); ++i) T_Registers->setColumnWidth(i, Column_Widths[i]);
    T_Registers->horizontalHeader()->setStretchLastSection(true);
    T_Registers->verticalHeader()->setDefaultSectionSize(Row_Height);
    T_Registers->setSelectionBehavior(QAbstractItemView::SelectItems);
    T_Registers->setSelectionMode(QAbstractItemView::SingleSelection);
    // The triggers work only on cells whose flags allow editing, so it is the flag passed to cell
    // that decides where a person can type.
    T_Registers->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed);
    L_Registers->setBuddy(T_Registers);
    L_Frames = Plain_Label(this);
    E_Frames = new QPlainTextEdit(this);
    E_Frames->setReadOnly(true);
    E_Frames->setTabChangesFocus(true);
    E_Frames->setLineWrapMode(QPlainTextEdit::NoWrap);
    L_Frames->setBuddy(E_Frames);
    L_Status = Plain_Label(this);
    L_Status->setGeometry(Margin, Status_Top, Inner_Width, Label_Height);
    Btn_Close = new QPushButton(this);
    Btn_Close->setDefault(true);
    Btn_Close->setGeometry(Client_Width - Margin - Dialog_Button_Width, Bottom_Top, Dialog_Button_Width,
                           Dialog_Button_Height);

    connect(E_Candump, &QPlainTextEdit::textChanged, this, [this] { Refresh(); });
    connect(T_Registers, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Setting an item from code raises itemChanged as well. Without the filling_ test, a
        // refresh would start another refresh from within itself.
        if (!filling_ && item->column() == Col_Value) Value_Typed(item->row());
    });
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    Place_For_Direction();
}

void Preview_Dialog::Place_For_Direction() {
    const bool receive = direction_ == Map_Direction::receive;
    L_Input->setVisible(receive);
    E_Candump->setVisible(receive);
    L_Frames->setVisible(!receive);
    E_Frames->setVisible(!receive);
    int y = Top;
    if (receive) {
        L_Input->setGeometry(Margin, y, Inner_Width, Label_Height);
        E_Candump->setGeometry(Margin, y + Label_Height + 2, Inner_Width, Input_Height);
        y += Label_Height + 2 + Input_Height + 8;
        L_Registers->setGeometry(Margin, y, Inner_Width, Label_Height);
        T_Registers->setGeometry(Margin, y + Label_Height + 2, Inner_Width, Status_Top - 8 - (y + Label_Height + 2));
    } else {
        // Counted up from the status line: a gap of 8, the box of 110, then 2 and 14 for its
        // label, 134 pixels in all. The table fills the space between this point and the top.
        const int frames_top = Status_Top - 8 - Frames_Height - Label_Height - 2;
        L_Registers->setGeometry(Margin, y, Inner_Width, Label_Height);
        T_Registers->setGeometry(Margin, y + Label_Height + 2, Inner_Width, frames_top - 8 - (y + Label_Height + 2));
        L_Frames->setGeometry(Margin, frames_top, Inner_Width, Label_Height);
        E_Frames->setGeometry(Margin, frames_top + Label_Height + 2, Inner_Width, Frames_Height);
    }
}

std::string Preview_Dialog::Text(int index) const { return ctx_.lang.Text(index); }

void Preview_Dialog::Set_Lang() {
    const auto text = [this](int index) { return to_qt(Text(index)); };
    const bool receive = direction_ == Map_Direction::receive;
    setWindowTitle(text(Caption_Text));
    L_SW_Desc->setText(text(receive ? Receive_Subtitle_Text : Transmit_Subtitle_Text));
    L_Input->setText(text(Input_Text));
    L_Registers->setText(text(receive ? Registers_Text : Values_Text));
    L_Frames->setText(text(Frames_Text));
    Btn_Close->setText(text(Close_Text));
    QStringList headers;
    for (int t : Column_Texts) headers << text(t);
    for (int t : Field_Column_Texts) headers << text(t);
    T_Registers->setHorizontalHeaderLabels(headers);
    // Screen readers name the fields by the labels above them.
    E_Candump->setAccessibleName(text(Input_Text));
    T_Registers->setAccessibleName(text(receive ? Registers_Text : Values_Text));
    E_Frames->setAccessibleName(text(Frames_Text));
    // The status line and some cells hold language texts too, so what is shown has to be made
    // again. Before the first Prepare there is nothing to show.
    if (image_) Refresh();
}

bool Preview_Dialog::Prepare(const Register_Map& map, int selected_frame) {
    const Comon& c = ctx_.comon;
    direction_ = map.direction;
    selected_frame_ = selected_frame;
    // Dropped before the build, so that after a failure Refresh finds no image and does not work
    // on the previous map's.
    image_.reset();
    const auto text = Register_Map_Text(map);
    if (!text) {
        ctx_.boxes.Error(Text(Build_Failed_Text) + text.message());
        return false;
    }
    const Configuration_Files& documents = c;
    // The map's text is handed to build_bank under the path of the file for its direction, beside
    // the documents held in Comon.
    const std::string& map_path = map.direction == Map_Direction::receive ? c.File_RInfoCob : c.File_TInfoCob;
    auto built = gateway::build_bank(documents, {{map_path, text.value()}});
    if (!built) {
        ctx_.boxes.Error(Text(Build_Failed_Text) + built.message());
        return false;
    }
    image_ = std::move(built.value());
    // Typed values are tied to row numbers. Kept over a change of map, they would be written to
    // whichever registers now stand in those rows.
    typed_.clear();
    {
        // Clearing raises textChanged, which would refresh before the layout and labels follow the
        // new direction. The block ends with this scope, so later typing is noticed again.
        const QSignalBlocker block(E_Candump);
        E_Candump->clear();
    }
    E_Frames->clear();
    Place_For_Direction();
    Set_Lang();  // the subtitle and the table's label follow the direction; refreshes too
    return true;
}

void Preview_Dialog::Show_For(const Register_Map& map, int selected_frame) {
    // Prepare has already shown the error by then, so the dialog is simply not opened.
    if (!Prepare(map, selected_frame)) return;
    (direction_ == Map_Direction::receive ? static_cast<QWidget*>(E_Candump) : T_Registers)->setFocus();
    exec();
}

void Preview_Dialog::Refresh() {
    if (!image_) return;
    if (direction_ == Map_Direction::receive) {
        Refresh_Receive();
    } else {
        Refresh_Transmit();
    }
}

void Preview_Dialog::Fill_Row(int row, const gateway::Register_View& v, bool editable_value, const QString& value_text,
                              const std::optional<gateway::Field_Value>& field) {
    const QString none = to_qt(Text(None_Text));
    QTableWidget* t = T_Registers;
    t->setItem(row, Col_Register, cell(QString::number(v.index)));
    // Value takes the text as the caller gives it, which on a transmit row may be empty or not a
    // number; Hex beside it shows the engine's own value.
    t->setItem(row, Col_Value, cell(value_text, editable_value));
    t->setItem(row, Col_Hex, cell(hex4(v.value)));
    // Records count from 0 in the engine and from 1 on screen.
    t->setItem(row, Col_Frame, cell(QString::number(v.frame + 1)));
    t->setItem(row, Col_Pgn, cell(QString::number(v.pgn)));
    t->setItem(row, Col_High, cell(v.high_byte ? QString::number(*v.high_byte) : none));
    t->setItem(row, Col_Low, cell(v.low_byte ? QString::number(*v.low_byte) : none));
    t->setItem(row, Col_Field, cell(field ? to_qt(field->field) : QString()));
    // A transmit register nobody typed a value for has put nothing into its frame yet.
    const bool shown = field && !value_text.isEmpty();
    t->setItem(row, Col_Physical, cell(shown ? to_qt(gateway::Field_Value_Text(*field, Text(Not_Available_Text))) : QString()));
}

void Preview_Dialog::Refresh_Receive() {
    // Starts from an engine that has received nothing, so a line changed or deleted in the input
    // leaves no trace in the registers.
    auto engine = std::make_unique<gateway::Gateway_Engine>(*image_);
    const std::string input = from_qt(E_Candump->toPlainText());
    const gateway::Candump_Text log = gateway::read_candump_text(input);
    QString status;
    // The input is tried as a log first; only when no line of it reads as a frame is the whole
    // text tried as plain hex bytes.
    const auto bytes = log.frames.empty() ? hex_bytes_of(input) : std::nullopt;
    if (bytes) {
        // Bare bytes do not say which record they belong to, so they go to the selected frame. A
        // negative number means there is none, and the test has to precede the cast to an unsigned
        // type.
        if (selected_frame_ >= 0) {
            engine->receive_message(static_cast<std::size_t>(selected_frame_), *bytes);
        } else {
            status = to_qt(Text(No_Frame_Text));
        }
    } else {
        for (const gateway::Log_Frame& f : log.frames) engine->receive(f.frame);
        // Empty input comes here as well and shows a count of 0.
        status = to_qt(Text(Frames_Read_Text)) + QString::number(log.frames.size());
        if (log.error_count > 0) {
            // The first error's line number is what a person needs to find it.
            status += "   " + to_qt(Text(Lines_Not_Read_Text)) + QString::number(log.error_count) +
                      to_qt(Text(First_Line_Text)) + QString::number(log.first_error_line);
        }
    }
    L_Status->setText(status);

    const auto registers = engine->receive_registers();
    const catalogue::Catalogue& fields = ctx_.Catalogue();
    // Set around both the row count and the filling, and taken back only after the last cell.
    filling_ = true;
    T_Registers->setRowCount(static_cast<int>(registers.size()));
    for (std::size_t i = 0; i < registers.size(); ++i) {
        const gateway::Register_View& v = registers[i];
        Fill_Row(static_cast<int>(i), v, false, QString::number(v.value), gateway::Receive_Register_Field(fields, *engine, v));
    }
    filling_ = false;
}

void Preview_Dialog::Value_Typed(int row) {
    // typed_ gets its size in Refresh_Transmit; a row outside it has no register to take the
    // value.
    if (row < 0 || static_cast<std::size_t>(row) >= typed_.size()) return;
    // The text is stored as typed and checked only in the refresh. Emptying the cell stores an
    // empty string, which takes the row out of the values written.
    typed_[static_cast<std::size_t>(row)] = from_qt(T_Registers->item(row, Col_Value)->text().trimmed());
    Refresh();
}

void Preview_Dialog::Refresh_Transmit() {
    auto engine = std::make_unique<gateway::Gateway_Engine>(*image_);
    // Row i of the table, typed_[i] and entry i of this list stand for the same register, so the
    // three must keep one order.
    const auto registers = engine->transmit_registers();
    // Keeps what was typed earlier; entries that are added start empty and are skipped below.
    typed_.resize(registers.size());
    QString status;
    std::vector<std::size_t> frames;
    for (std::size_t i = 0; i < registers.size(); ++i) {
        if (typed_[i].empty()) continue;
        const auto value = gateway::parse_register_number(typed_[i]);
        if (!value) {
            // Only the first bad value is named. Its row writes nothing, while the other rows
            // still go into their frames.
            if (status.isEmpty()) status = to_qt(Text(Bad_Value_Text)) + QString::number(registers[i].index);
            continue;
        }
        // Rows are written from top to bottom. As write_register reaches every register with the
        // index, the lower of two rows sharing an index decides the bytes of both.
        const auto written = engine->write_register(registers[i].index, *value);
        frames.insert(frames.end(), written.begin(), written.end());
    }
    std::sort(frames.begin(), frames.end());
    // Several registers can feed one record, so repeats are removed to list its frames once:
    // records 2, 0, 2 become 0, 2.
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    QString lines;
    for (std::size_t n : frames) {
        // Leaves the sequence counter at its default, so the same values give the same lines at
        // each refresh.
        for (const gateway::Can_Frame& f : engine->transmit_frames(n)) lines += to_qt(gateway::candump_line(f, {})) + "\n";
    }
    E_Frames->setPlainText(lines);
    L_Status->setText(status);

    // Read again because the first list was taken before the writes and still holds the old
    // values.
    const auto shown = engine->transmit_registers();
    const catalogue::Catalogue& fields = ctx_.Catalogue();
    filling_ = true;
    T_Registers->setRowCount(static_cast<int>(shown.size()));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // The typed text goes back into its cell unchanged, so a bad entry stays there to be
        // corrected.
        Fill_Row(static_cast<int>(i), shown[i], true, to_qt(typed_[i]), gateway::Transmit_Register_Field(fields, shown[i]));
    }
    filling_ = false;
}

}  // namespace fw
