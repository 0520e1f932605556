/*
 * Runs the dialog that edits a frame table, receive or transmit, taking what differs from the kind
 * it is given. Showing it reads the document into Cells; edits come back as signals of the grid
 * model, which refresh the counters, the catalogue line and the suggestions; OK checks the cells,
 * asks its questions and writes the files. Cells and Origins share one row numbering, so a row
 * move must be applied to both: from Origins the save works out which registers would point at
 * another frame.
 */
#include "frame_table_dialog.h"

#include <map>
#include <utility>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "file_io.h"
#include "frame_grid.h"
#include "frame_suggestions.h"
#include "grid_rows.h"
#include "pgn_catalogue.h"
#include "pgn_picker.h"
#include "register_moves.h"
#include "ui_common.h"

namespace fw {

namespace {

// Layout in client pixels.
constexpr int Client_Width = 984;
constexpr int Client_Height = 337;
constexpr int Grid_Left = 8;
constexpr int Grid_Top = Title_Panel_Height + 8;
// The vertical layout is worked out from the bottom edge upwards: buttons, then the PGN line, and
// the grid takes what is left below the title panel. A taller button or line therefore shrinks the
// grid, not the window.
constexpr int Buttons_Top = Client_Height - Dialog_Margin - Dialog_Button_Height;
constexpr int Pgn_Line_Height = 18;
constexpr int Pgn_Line_Top = Buttons_Top - 6 - Pgn_Line_Height;
constexpr int Grid_Height = Pgn_Line_Top - 4 - Grid_Top;
constexpr int Row_Button_Width = 100;
constexpr int Counter_Width = 210;
constexpr int Gap = 8;

}  // namespace

Frame_Table_Dialog::Frame_Table_Dialog(App_Context& ctx, Frame_Table_Kind kind, QWidget* parent)
    : QDialog(parent), ctx_(ctx), kind_(std::move(kind)) {
    setObjectName(kind_.object_name);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Sized before Lay_Out, since the model made there refers to Cells and the view asks it for
    // its rows at once. Row 0 is counted in Grid_Rows.
    Cells = Grid(static_cast<std::size_t>(Grid_Rows), Grid_Row(static_cast<std::size_t>(kind_.shape.columns())));
    Lay_Out();
    L_SW_Code->setText(to_qt(SW_Code));
    setFixedSize(Client_Width, Client_Height);
    // Comes last because it writes into the labels and buttons that Lay_Out creates.
    Set_Lang();
}

// The grid goes before the cells it shows: QDialog's own destructor would still ask it for them.
Frame_Table_Dialog::~Frame_Table_Dialog() {
    // Deleting a child also takes it out of its parent's list, so the base class does not delete
    // the view or the model a second time. The view goes first, as it uses the model.
    delete sga;
    delete model_;
}

void Frame_Table_Dialog::Lay_Out() {
    const Title_Panel title = Make_Title_Panel(this, Client_Width);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    // The model gets the shape of the member kind_, not of the constructor's parameter, because it
    // keeps a reference for its whole life.
    model_ = new Frame_Grid_Model(Cells, kind_.shape, this);
    sga = new Frame_Grid_View(model_, this);
    sga->setObjectName("sga");
    sga->setGeometry(Grid_Left, Grid_Top, Client_Width - 2 * Grid_Left, Grid_Height);
    for (int c = 0; c < kind_.shape.columns(); ++c) {
        sga->setColumnHidden(c, !kind_.shape.visible(c));
        // A column with no entry in the widths keeps Qt's default width.
        if (static_cast<std::size_t>(c) < kind_.widths.size()) sga->setColumnWidth(c, kind_.widths[static_cast<std::size_t>(c)]);
    }

    Btn_DelRow = new QPushButton(this);
    Btn_DelRow->setGeometry(Grid_Left, Buttons_Top, Row_Button_Width, Dialog_Button_Height);
    Btn_InsRow = new QPushButton(this);
    Btn_InsRow->setGeometry(Grid_Left + Row_Button_Width + Gap, Buttons_Top, Row_Button_Width, Dialog_Button_Height);
    Btn_Pgn_Picker = new QPushButton(this);
    Btn_Pgn_Picker->setObjectName("Btn_Pgn_Picker");
    // Positions build on the widget to the left: the three row buttons stand at x 8, 116 and 224,
    // and the counters follow at 340 and 558. Changing one width moves everything after it.
    Btn_Pgn_Picker->setGeometry(Btn_InsRow->x() + Row_Button_Width + Gap, Buttons_Top, Row_Button_Width,
                                Dialog_Button_Height);
    L_Pgn_Line = Plain_Label(this, Grid_Left, Pgn_Line_Top, Client_Width - 2 * Grid_Left, Pgn_Line_Height);
    L_Pgn_Line->setObjectName("L_Pgn_Line");
    Picker = new Pgn_Picker(ctx_, this);
    L_Rows_Used = new QLabel(this);
    L_Rows_Used->setTextFormat(Qt::PlainText);
    L_Rows_Used->setGeometry(Btn_Pgn_Picker->x() + Row_Button_Width + 2 * Gap, Buttons_Top, Counter_Width,
                             Dialog_Button_Height);
    L_Bytes = new QLabel(this);
    L_Bytes->setTextFormat(Qt::PlainText);
    L_Bytes->setGeometry(L_Rows_Used->x() + Counter_Width + Gap, Buttons_Top, Counter_Width, Dialog_Button_Height);
    Btn_Cancel = new QPushButton(this);
    Btn_Cancel->setGeometry(Client_Width - Dialog_Margin - Dialog_Button_Width, Buttons_Top, Dialog_Button_Width,
                            Dialog_Button_Height);
    Btn_OK = new QPushButton(this);
    Btn_OK->setGeometry(Btn_Cancel->x() - Gap - Dialog_Button_Width, Buttons_Top, Dialog_Button_Width,
                        Dialog_Button_Height);
    Btn_OK->setDefault(true);

    // Tab order: the grid first, then the row buttons and the picker, then OK and Cancel.
    setTabOrder(sga, Btn_DelRow);
    setTabOrder(Btn_DelRow, Btn_InsRow);
    setTabOrder(Btn_InsRow, Btn_Pgn_Picker);
    setTabOrder(Btn_Pgn_Picker, Btn_OK);
    setTabOrder(Btn_OK, Btn_Cancel);

    // Edited follows any change of the cells, while Cell_Edited comes only from an edit through
    // the model's setData. Suggestions hang on the second, so pasting or reading a document does
    // not fill in rows.
    connect(model_, &Frame_Grid_Model::Edited, this, &Frame_Table_Dialog::Update_Counters);
    connect(model_, &Frame_Grid_Model::Edited, this, &Frame_Table_Dialog::Update_Pgn_Line);
    connect(model_, &Frame_Grid_Model::Cell_Edited, this, &Frame_Table_Dialog::Suggest);
    // The selection model belongs to the model the view was built with; setting another model on
    // the view would leave this connection on the old one.
    connect(sga->selectionModel(), &QItemSelectionModel::currentChanged, this, &Frame_Table_Dialog::Update_Pgn_Line);
    connect(sga, &Frame_Grid_View::Choice_Requested, this, [this](int row, int column) {
        if (column == kind_.pgn_column) Pick_Pgn(row);
    });
    connect(Btn_Pgn_Picker, &QPushButton::clicked, this, &Frame_Table_Dialog::Btn_Pgn_PickerClick);
    // Evaluated when the view asks for a tooltip, so it follows the cell's present text and the
    // present language.
    model_->Tool_Tip = [this](int row, int column) {
        if (column != kind_.pgn_column) return std::string();
        return Pgn_Tooltip(ctx_.Catalogue(), ctx_.catalogue.Fault(), Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)],
                           Transmit(), [this](int index) { return text(index); });
    };
    connect(Btn_DelRow, &QPushButton::clicked, this, &Frame_Table_Dialog::Btn_DelRowClick);
    connect(Btn_InsRow, &QPushButton::clicked, this, &Frame_Table_Dialog::Btn_InsRowClick);
    connect(Btn_OK, &QPushButton::clicked, this, &Frame_Table_Dialog::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &Frame_Table_Dialog::Btn_CancelClick);
}

std::string Frame_Table_Dialog::text(int index) const { return ctx_.lang.Text(index); }

// Adds up three parts: with a block that starts at 700, Rows_Used is text 700 + 40 + 0 = 740 and
// Registers_Removed is 700 + 40 + 10 = 750.
std::string Frame_Table_Dialog::added(int offset) const { return text(kind_.texts + dialog_text::Added + offset); }

// May be called again for a change of language: it rewrites texts only and leaves the cells below
// the header row alone.
void Frame_Table_Dialog::Set_Lang() {
    setWindowTitle(to_qt(text(kind_.texts + dialog_text::Caption)));
    L_SW_Desc->setText(to_qt(text(kind_.texts + dialog_text::Subtitle)));
    const auto label = [this](QPushButton* b, int index) {
        b->setText(to_qt(text(index)));
        b->setAccessibleName(b->text());
    };
    label(Btn_OK, kind_.texts + dialog_text::OK);
    label(Btn_Cancel, kind_.texts + dialog_text::Cancel);
    label(Btn_DelRow, kind_.texts + dialog_text::Delete_Row);
    label(Btn_InsRow, kind_.texts + dialog_text::Insert_Row);
    label(Btn_Pgn_Picker, cat_text::Picker_Button);
    Btn_Pgn_Picker->setToolTip(to_qt(text(cat_text::Picker_Hint)));
    Btn_Pgn_Picker->setAccessibleDescription(Btn_Pgn_Picker->toolTip());
    L_Pgn_Line->setAccessibleName(to_qt(text(cat_text::Pgn_Line_Name)));
    Picker->Set_Lang();
    // The column titles live in row 0 of the grid, where the model reads them. Writing them there
    // does not tell the view, hence the Headers_Changed call that follows.
    for (std::size_t c = 0; c < kind_.headers.size() && c < Cells[0].size(); ++c) Cells[0][c] = text(kind_.headers[c]);
    model_->Headers_Changed();
    sga->setAccessibleName(to_qt(text(kind_.texts + dialog_text::Caption)));
    // The counters and the PGN line contain language texts themselves, so they are built anew too.
    Update_Counters();
    Update_Pgn_Line();
}

// Read when the line is shown, so the catalogue is read at the first frame table opened, not at
// the program's start.
void Frame_Table_Dialog::Update_Pgn_Line() {
    const std::string& pgn = Cells[static_cast<std::size_t>(sga->Current_Row())][static_cast<std::size_t>(kind_.pgn_column)];
    // Text that is not a PGN the catalogue could hold clears the line and returns before the
    // catalogue is asked for.
    if (!Catalogue_Pgn(pgn)) {
        L_Pgn_Line->clear();
        L_Pgn_Line->setAccessibleDescription({});
        return;
    }
    const std::string line = Pgn_Line(ctx_.Catalogue(), ctx_.catalogue.Fault(), pgn, Transmit(),
                                      [this](int index) { return text(index); });
    L_Pgn_Line->setText(to_qt(line));
    L_Pgn_Line->setAccessibleDescription(L_Pgn_Line->text());
}

void Frame_Table_Dialog::Btn_Pgn_PickerClick() { Pick_Pgn(sga->Current_Row()); }

// Takes a grid row, hence row - 1 for the model index. The number goes in through setData rather
// than into Cells, so that Suggest runs as it does for typed text. Without a choice the cell is
// left alone, but the cursor still moves to it.
void Frame_Table_Dialog::Pick_Pgn(int row) {
    const std::string& now = Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(kind_.pgn_column)];
    const auto pgn = Picker->Pick(now);
    const QModelIndex cell = model_->index(row - 1, kind_.pgn_column);
    if (pgn) model_->setData(cell, QString::number(*pgn), Qt::EditRole);
    sga->setCurrentIndex(cell);
    sga->setFocus();
}

// Uses the first definition the catalogue gives for the PGN; an unreadable or unknown PGN changes
// nothing in the row.
void Frame_Table_Dialog::Suggest(int row, int column) {
    if (column != kind_.pgn_column) return;
    Grid_Row& cells = Cells[static_cast<std::size_t>(row)];
    const auto pgn = Catalogue_Pgn(cells[static_cast<std::size_t>(column)]);
    const catalogue::Definition* d = pgn ? ctx_.Catalogue().First(*pgn) : nullptr;
    if (d == nullptr) return;
    const bool filled = Transmit() ? Suggest_Transmit_Row(cells, *d) : Suggest_Receive_Row(cells, *d);
    // Reports the whole row, since the suggestion does not say which cells it filled.
    // Cells_Changed does not send Cell_Edited, so this cannot call Suggest again.
    if (filled) model_->Cells_Changed({row, row, 0, kind_.shape.columns() - 1});
}

void Frame_Table_Dialog::Update_Counters() {
    // Rows are counted to where the table ends, not to the last filled row, so filled rows below
    // that end are not in this number.
    const Table_End end = Find_Table_End(Cells, kind_.shape.end_column);
    L_Rows_Used->setText(to_qt(added(added_text::Rows_Used) + std::to_string(end.table_rows()) + " / " +
                               std::to_string(Table_Rows)));
    L_Bytes->setText(
        to_qt(added(added_text::Bytes) + std::to_string(kind_.bytes(Cells)) + " / " + std::to_string(Max_Total_Bytes)));
    L_Rows_Used->setAccessibleName(L_Rows_Used->text());
    L_Bytes->setAccessibleName(L_Bytes->text());
}

// FormShow runs just before the window and its grid become visible: a hidden view takes the new
// cells and its cursor without working out which of its parts to repaint, which it would do for
// every change made while it shows.
void Frame_Table_Dialog::setVisible(bool visible) {
    // The test for a window already visible keeps a second show call from reading the document
    // again over unsaved edits.
    if (visible && !isVisible()) FormShow();
    QDialog::setVisible(visible);
}

void Frame_Table_Dialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window placed with its top above 0, say at y = -20, is moved down to 0 so that its title
    // bar can be reached; x stays as it was.
    if (y() < 0) move(x(), 0);
}

// Starts each showing from the file: edits left from an earlier cancelled showing are overwritten,
// and Origins is rebuilt to match the rows just read. Both must be in place before Refilled, whose
// signal makes the counters read the grid.
void Frame_Table_Dialog::FormShow() {
    sga->Drop_Editor();
    const Table_Grid_Read read = kind_.read(ctx_.comon.*kind_.table_file, Cells);
    Rows_In_File = read.rows_in_file;
    Origins = Row_Origins(Rows_In_File);
    model_->Refilled();  // and the counters with it
    sga->Go_Home();
    sga->setFocus();
    // The grid shows what was read before a fault; OK would write just that.
    if (!read.status) ctx_.boxes.Error(read.status.message());
    // Independent of the read status, so a file that is both faulty and too long gives two
    // messages.
    if (Rows_In_File > Table_Rows) {
        ctx_.boxes.Error(added(added_text::File_Holds) + std::to_string(Rows_In_File) +
                         added(added_text::File_Holds_Rows));
    }
}

// Stops at the first failed check. Compose puts the message together from the language table, so
// the checks themselves need no texts.
bool Frame_Table_Dialog::Controllo_dati() {
    const std::optional<Table_Error> failed = kind_.check(Cells);
    if (!failed) return true;
    ctx_.boxes.Error(Compose(*failed, [this](int index) { return text(index); }));
    return false;
}

// With the table ending at row 12 and three filled rows below, the pieces read: "The table ends at
// row 12, whose PGN is empty: the filled rows below it are not saved (3 rows). Save anyway?"
bool Frame_Table_Dialog::Confirm_Dropped_Rows(const Table_End& end) {
    return ctx_.boxes.Question(added(added_text::Ends_At_Row) + std::to_string(end.end_row) +
                               added(added_text::Ends_Why) + std::to_string(end.filled_rows_dropped) +
                               added(added_text::Ends_Save_Anyway));
}

bool Frame_Table_Dialog::Confirm_Long_File() {
    return ctx_.boxes.Question(added(added_text::File_Holds) + std::to_string(Rows_In_File) +
                               added(added_text::File_Holds_Rows) + "\n" + added(added_text::Save_Anyway));
}

// Returns a map only when registers would end up at another frame and the user wants them moved.
// The empty answer covers the other cases, and the caller then saves the table alone.
std::optional<Register_Map> Frame_Table_Dialog::Registers_Following(int table_rows) {
    const std::string& map_path = ctx_.comon.*kind_.map_file;
    if (!file_exists(map_path)) return std::nullopt;
    const Register_Map map = Load_Register_Map(kind_.direction, ctx_.comon.*kind_.table_file, map_path);
    // A map that cannot be read whole, or has rows that name no frame, is left as it is: renumbering
    // would drop what it could not place.
    if (!map.status || !map.skipped.empty()) return std::nullopt;
    // Origins tells where each row of the table about to be saved stood in the document; passing
    // table_rows leaves out the rows below the table's end.
    Register_Moves moves = Follow_Frames(map, Origins.Of_Table(table_rows));
    if (moves.pointing_elsewhere == 0) return std::nullopt;

    std::string question = added(added_text::Registers_Elsewhere) + std::to_string(moves.pointing_elsewhere);
    if (!moves.removed.empty()) {
        // Grouped by frame: "PGN 127250: 40, 41; PGN 130306: 7".
        std::map<int, std::pair<std::string, std::string>> by_frame;
        // Appended piece by piece: GCC 12 at -O3 warns falsely on a literal joined to a string.
        for (const Register_Moves::Removed& r : moves.removed) {
            // The first register of a frame creates its entry, and later ones add to the index
            // list. Being an ordered map, it lists the frames by number in the question.
            auto& [pgn, indexes] = by_frame[r.frame];
            pgn = r.PGN;
            if (!indexes.empty()) indexes.append(", ");
            indexes.append(r.Ind_Mod);
        }
        const std::string& pgn_word = text(kind_.headers[static_cast<std::size_t>(kind_.pgn_column)]);
        question.append("\n").append(added(added_text::Registers_Removed));
        bool first = true;
        for (const auto& [frame, names] : by_frame) {
            if (!first) question.append("; ");
            first = false;
            question.append(pgn_word).append(" ").append(names.first).append(": ").append(names.second);
        }
    }
    question.append("\n").append(added(added_text::Keep_Registers));
    // No here does not cancel the save: the table is still written and the map stays as it is.
    if (!ctx_.boxes.Question(question)) return std::nullopt;
    return std::move(moves.renumbered);
}

// Goes from checks to questions to writing, so that up to the first write any return leaves both
// files untouched. Returning early also keeps the dialog open with the edits still in the grid.
void Frame_Table_Dialog::Btn_OKClick() {
    if (!Controllo_dati()) return;
    const Table_End end = Find_Table_End(Cells, kind_.shape.end_column);
    if (end.filled_rows_dropped > 0 && !Confirm_Dropped_Rows(end)) return;
    if (Rows_In_File > Table_Rows && !Confirm_Long_File()) return;
    // Asked before anything is written: the map is read against the frame table still on disk.
    const std::optional<Register_Map> renumbered = Registers_Following(end.table_rows());

    const std::string& table_path = ctx_.comon.*kind_.table_file;
    // The table and the renumbered map are saved both or neither: a table saved alone would leave
    // the map's registers pointing at the frames that moved into their rows.
    std::optional<File_Snapshot> table_before;
    if (renumbered) {
        // The old table has to be captured before it is overwritten. If that fails the save stops
        // here, since the table could not be put back later.
        Expected<File_Snapshot> taken = File_Snapshot::take(table_path);
        if (!taken) {
            ctx_.boxes.Error(taken.message());
            return;
        }
        table_before = std::move(taken.value());
    }
    const Result written = kind_.write(table_path, Cells);
    if (!written) {
        ctx_.boxes.Error(written.message());
        return;
    }
    if (renumbered) {
        const Result map_written = Save_Register_Map(ctx_.comon.*kind_.map_file, *renumbered);
        if (!map_written) {
            // Only the map's write failed, so the table just written is replaced by its earlier
            // contents. If that fails as well, both messages are shown together.
            const Result put_back = table_before->restore();
            ctx_.boxes.Error(put_back ? map_written.message() : map_written.message() + "\n" + put_back.message());
            return;
        }
    }
    accept();
}

void Frame_Table_Dialog::Btn_CancelClick() { reject(); }

// The row asked about is the current one, or row 1 when no cell is current.
void Frame_Table_Dialog::Btn_DelRowClick() {
    const int row = sga->Current_Row();
    if (!ctx_.boxes.Question(text(kind_.delete_question) + std::to_string(row))) return;
    Delete_Grid_Row(row, Cells);
    // Must mirror the change made to Cells; otherwise Registers_Following would match registers to
    // the wrong rows when saving.
    Origins.Delete_Row(row);
    // The rows below move as well, so the reported block runs from the deleted row to the last
    // one: deleting row 3 repaints from row 3 down, not just that row.
    model_->Cells_Changed({row, Table_Rows, 0, kind_.shape.columns() - 1});
}

// Works like Btn_DelRowClick but without a question. Cells and Origins again move together before
// the view and the counters are told.
void Frame_Table_Dialog::Btn_InsRowClick() {
    const int row = sga->Current_Row();
    Insert_Grid_Row(row, Cells);
    Origins.Insert_Row(row);
    model_->Cells_Changed({row, Table_Rows, 0, kind_.shape.columns() - 1});
}

}  // namespace fw
