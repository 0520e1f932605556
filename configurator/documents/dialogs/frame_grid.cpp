/*
 * Shows the grid of a frame table through Qt's model and view classes and lets it be edited by
 * keyboard. The model keeps no cells of its own: it reads and writes the caller's grid by
 * reference, one row further down because row 0 holds the headers. An edit in a cell arrives at
 * setData, while paste and clear change the grid directly and then call Cells_Changed, without
 * which the view would go on showing the old text. Both routes end in Edited, but only setData
 * also sends Cell_Edited.
 */
#include "frame_grid.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>

#include "ui_common.h"

namespace fw {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Row height of the grid: one line of the application's font with a little air.
constexpr int Row_Height = 20;
// Header height: two lines of a wrapped header.
constexpr int Header_Height = 34;

// A column header of fixed height. Qt's own size hint lays out every header's wrapped text again
// after each reset of the model, which is most of what showing the dialog costs.
class Fixed_Height_Header : public QHeaderView {
public:
    explicit Fixed_Height_Header(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setFixedHeight(Header_Height);
        setSectionsClickable(true);  // a click selects the column, as on QTableView's own header
    }
    QSize sizeHint() const override { return {length(), Header_Height}; }
};

}  // namespace

Frame_Grid_Model::Frame_Grid_Model(Grid& grid, const Grid_Shape& shape, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), shape_(shape) {}

// The header row is not counted, so a grid of 251 rows shows 250, and an empty grid gives 0 rather
// than -1. A valid parent gives 0 because the cells of a table have no children.
int Frame_Grid_Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(0, static_cast<int>(grid_.size()) - 1);
}

int Frame_Grid_Model::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shape_.columns(); }

QVariant Frame_Grid_Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int column = index.column();
    if (role == Qt::ToolTipRole) return Tool_Tip ? to_qt(Tool_Tip(grid_row(index), column)) : QVariant();
    const Grid_Row& cells = grid_[at(grid_row(index))];
    // A row shorter than the column reads as empty text. The conditional yields a string of its
    // own, which the reference keeps alive until the function returns.
    const std::string& cell = at(column) < cells.size() ? cells[at(column)] : std::string();
    const Cell_Kind kind = shape_.kind(column);
    if (kind == Cell_Kind::check) {
        if (role == Qt::CheckStateRole) return Shows_Checked(shape_, column, cell) ? Qt::Checked : Qt::Unchecked;
        // A text the box does not stand for (read from a document) stays in sight beside it.
        const bool plain = cell.empty() || cell == "Y" || cell == "N";
        if (role == Qt::DisplayRole && !plain) return to_qt(cell);
        if (role == Qt::AccessibleTextRole) return to_qt(cell);
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole) return to_qt(cell);
    if (kind == Cell_Kind::fixed) {
        if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
        // Taken from the application's palette at each request, so fixed cells follow a change of
        // the desktop's colours.
        if (role == Qt::BackgroundRole) return QApplication::palette().brush(QPalette::Button);
        if (role == Qt::ForegroundRole) return QApplication::palette().brush(QPalette::Active, QPalette::ButtonText);
    }
    return {};
}

// Writes straight into the caller's grid. A role that does not suit the column's kind is refused
// and sends no signal, so a check cell cannot be given free text.
bool Frame_Grid_Model::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    const int column = index.column();
    std::string& cell = grid_[at(grid_row(index))][at(column)];
    const Cell_Kind kind = shape_.kind(column);
    if (kind == Cell_Kind::text && role == Qt::EditRole) {
        cell = from_qt(value.toString());
    } else if (kind == Cell_Kind::check && role == Qt::CheckStateRole) {
        // One character assigned, not a literal: GCC 12 at -O3 warns falsely on the literal's copy.
        cell.assign(1, value.toInt() == Qt::Checked ? 'Y' : 'N');
    } else {
        return false;
    }
    emit dataChanged(index, index);
    // Sent before Edited, so a listener that fills in more of the row has done so by the time the
    // listeners of Edited look at the grid.
    emit Cell_Edited(grid_row(index), column);
    emit Edited();
    return true;
}

// Headers are read from the grid itself: column titles from row 0, row titles from column 0.
// Vertical section 0 therefore shows the text of grid row 1, and a section beyond the grid gets no
// text.
QVariant Frame_Grid_Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section >= 0 && at(section + 1) < grid_.size()) return to_qt(grid_[at(section + 1)][0]);
        return {};
    }
    if (role == Qt::DisplayRole && !grid_.empty() && section >= 0 && at(section) < grid_[0].size()) {
        return to_qt(grid_[0][at(section)]);
    }
    return {};
}

Qt::ItemFlags Frame_Grid_Model::flags(const QModelIndex& index) const {
    switch (shape_.kind(index.column())) {
    case Cell_Kind::text:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    case Cell_Kind::check:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    case Cell_Kind::fixed:
    case Cell_Kind::hidden:
        break;
    }
    // Not enabled: the cursor passes over the fixed row numbers as over a header.
    return Qt::NoItemFlags;
}

// For a grid of 251 rows the block covers grid rows 1 to 250, which Cells_Changed turns into model
// rows 0 to 249.
void Frame_Grid_Model::Refilled() {
    Cells_Changed({1, rowCount(), 0, columnCount() - 1});
    emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

// Converts grid rows to model rows: grid rows 3 to 5 become model rows 2 to 4. A block that starts
// at the header row is cut to begin at the first model row, and an empty block sends neither
// signal.
void Frame_Grid_Model::Cells_Changed(const Cell_Block& block) {
    if (block.empty()) return;
    emit dataChanged(index(std::max(block.first_row, 1) - 1, block.first_column),
                     index(block.last_row - 1, block.last_column));
    // Cell_Edited is left out on purpose of the contract: a listener of that signal may call back
    // into Cells_Changed without starting itself again.
    emit Edited();
}

void Frame_Grid_Model::Headers_Changed() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

Frame_Grid_View::Frame_Grid_View(Frame_Grid_Model* model, QWidget* parent) : QTableView(parent), model_(model) {
    setHorizontalHeader(new Fixed_Height_Header(this));
    setModel(model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // A single click only moves the cursor; typing, the edit key or a double click opens the
    // editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    verticalHeader()->hide();
    // The hidden vertical header still sets the row heights. Fixed mode gives the rows the default
    // height without measuring their contents.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(Row_Height);
    // Long headers wrap onto a second line rather than widening the columns.
    horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
}

int Frame_Grid_View::Current_Row() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? Frame_Grid_Model::grid_row(current) : 1;
}

// Takes the smallest rectangle around the selection, so cells between scattered ones are included:
// selecting row 2, column 3 and row 5, column 1 gives rows 2 to 5, columns 1 to 3.
Cell_Block Frame_Grid_View::Selected_Block() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return {};
    // The extreme start values make the first selected cell replace all four bounds.
    Cell_Block block{INT_MAX, INT_MIN, INT_MAX, INT_MIN};
    for (const QModelIndex& i : selected) {
        block.first_row = std::min(block.first_row, Frame_Grid_Model::grid_row(i));
        block.last_row = std::max(block.last_row, Frame_Grid_Model::grid_row(i));
        block.first_column = std::min(block.first_column, i.column());
        block.last_column = std::max(block.last_column, i.column());
    }
    return block;
}

// Without a selection the current cell alone is copied; without a current cell either, the
// clipboard keeps what it had.
void Frame_Grid_View::Copy_Selection() {
    Cell_Block block = Selected_Block();
    if (block.empty() && currentIndex().isValid()) {
        const int r = Current_Row();
        block = {r, r, currentIndex().column(), currentIndex().column()};
    }
    if (block.empty()) return;
    QApplication::clipboard()->setText(to_qt(Copy_Cells(model_->grid(), model_->shape(), block)));
}

// The pasted text starts at the current cell, not at the top left of the selection. Paste_Cells
// writes into the grid behind the model's back, so the block it returns is passed on to the view.
void Frame_Grid_View::Paste_At_Current() {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    const std::string text = from_qt(QApplication::clipboard()->text());
    model_->Cells_Changed(Paste_Cells(model_->grid(), model_->shape(), Frame_Grid_Model::grid_row(current), current.column(), text));
}

// Works cell by cell rather than on Selected_Block, so unselected cells lying between selected
// ones keep their text.
void Frame_Grid_View::Clear_Selected_Text() {
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
        const int r = Frame_Grid_Model::grid_row(i);
        const Cell_Block cell{r, r, i.column(), i.column()};
        if (Clear_Text_Cells(model_->grid(), model_->shape(), cell)) model_->Cells_Changed(cell);
    }
}

// Looks for the first column the shape calls editable; with none, the cursor stays where it was.
void Frame_Grid_View::Go_Home() {
    for (int c = 0; c < model_->shape().columns(); ++c) {
        if (model_->shape().editable(c)) {
            setCurrentIndex(model_->index(0, c));  // scrolls there too
            break;
        }
    }
}

// Used before the cells are read again, so that half-typed text does not land in the new contents.
// The revert hint closes the editor without committing it.
void Frame_Grid_View::Drop_Editor() {
    if (state() != EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

// On the last row the cursor stays put rather than wrapping to the top.
void Frame_Grid_View::Move_Down() {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.row() + 1 >= model_->rowCount()) return;
    setCurrentIndex(model_->index(current.row() + 1, current.column()));
}

void Frame_Grid_View::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    if (event->matches(QKeySequence::Copy)) {
        Copy_Selection();
    } else if (event->matches(QKeySequence::Paste)) {
        Paste_At_Current();
    } else if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        Clear_Selected_Text();
    } else if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier && state() != EditingState &&
               currentIndex().isValid()) {
        emit Choice_Requested(Frame_Grid_Model::grid_row(currentIndex()), currentIndex().column());
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter moves down a row, as in a spreadsheet; an open editor moves there once it closes.
        if (state() != EditingState) Move_Down();
    } else if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        // Tab walks the cells; Ctrl+Tab leaves the grid for the dialog's buttons.
        const bool forward = event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier) == 0;
        // Called on QWidget by name because the item view's own version would turn the request
        // back into a Tab key and walk the cells.
        QWidget::focusNextPrevChild(forward);
    } else {
        // Keys not handled above go to Qt's view, which decides itself whether to accept the
        // event.
        QTableView::keyPressEvent(event);
        return;
    }
    // Accepting matters most for Enter: passed on to the dialog, it would press the default
    // button, even when the cursor is already on the last row.
    event->accept();
}

void Frame_Grid_View::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The editor is closed first, so the view has left its editing state before Move_Down changes
    // the current cell.
    QTableView::closeEditor(editor, hint);
    // Only Enter closes an editor with this hint (Tab asks for the next item, a click for nothing).
    if (hint == QAbstractItemDelegate::SubmitModelCache) Move_Down();
}

}  // namespace fw
