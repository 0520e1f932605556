#pragma once
// The grid `sga` of the frame table dialogs: a table model over the core's plain grid (model row
// i is grid row i + 1, model column c is grid column c, hidden columns included) and a table view
// that edits it by keyboard as a spreadsheet does.
#include <functional>
#include <string>

#include <QAbstractTableModel>
#include <QTableView>

#include "frame_rows.h"
#include "grid_editing.h"

namespace fw {

class Frame_Grid_Model : public QAbstractTableModel {
    Q_OBJECT
public:
    // The grid and shape must outlive the model; row 0 of the grid holds the column headers.
    Frame_Grid_Model(Grid& grid, const Grid_Shape& shape, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static int grid_row(const QModelIndex& index) { return index.row() + 1; }
    Grid& grid() const { return grid_; }
    const Grid_Shape& shape() const { return shape_; }

    // Every cell below the headers was written anew (the grid keeps its size). Told as a change of
    // the cells rather than a reset: a reset makes the view and its headers lay out every section
    // again, which costs about as much as reading the document.
    void Refilled();
    // Cells of the block (grid numbering) changed outside setData, or the headers (row 0) did.
    void Cells_Changed(const Cell_Block& block);
    void Headers_Changed();

    // The tooltip of a cell (grid numbering); none when unset or empty.
    std::function<std::string(int row, int column)> Tool_Tip;

signals:
    // Any cell changed, through the view or one of the calls above.
    void Edited();
    // The user changed one cell through the view (grid numbering).
    void Cell_Edited(int row, int column);

private:
    Grid& grid_;
    const Grid_Shape& shape_;
};

class Frame_Grid_View : public QTableView {
    Q_OBJECT
public:
    Frame_Grid_View(Frame_Grid_Model* model, QWidget* parent);

    Frame_Grid_Model* grid_model() const { return model_; }
    // The current grid row (1 when no cell is current, as a new grid starts there).
    int Current_Row() const;
    // The block spanning the selected cells (grid numbering); empty without a selection.
    Cell_Block Selected_Block() const;
    void Copy_Selection();
    void Paste_At_Current();
    void Clear_Selected_Text();
    // Makes the first editable cell of the top row current.
    void Go_Home();
    // Closes an open cell editor without taking its text, as a reset of the model would.
    void Drop_Editor();

signals:
    // F4 on a cell that is not being edited: the dialog offers a choice for the cell.
    void Choice_Requested(int row, int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void Move_Down();

    Frame_Grid_Model* model_;
};

}  // namespace fw
