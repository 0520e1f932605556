#pragma once
// The PGN picker of the frame tables: a search field (a number, or words of the name) over the
// NMEA 2000 catalogue and the list of what it finds. Enter takes the current line; Down and Up in
// the search field walk the list, so the picker is used without leaving the keyboard.
#include <cstdint>
#include <optional>
#include <vector>

#include <QDialog>

#include "app_context.h"
#include "catalogue.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace fw {

class Pgn_Picker : public QDialog {
    Q_OBJECT
public:
    Pgn_Picker(App_Context& ctx, QWidget* parent);

    void Set_Lang();
    // Shows the picker modally, searching `start` first; the PGN chosen, nullopt on Cancel.
    std::optional<std::uint32_t> Pick(const std::string& start);

    QLabel* L_Search = nullptr;
    QLineEdit* E_Search = nullptr;
    QListWidget* LB_Found = nullptr;
    QDialogButtonBox* Buttons = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Search();

    App_Context& ctx_;
    std::vector<std::uint32_t> found_;
};

// What a search finds: a number as the frame tables read it (hexadecimal too) that names a PGN
// first, then what the catalogue's search finds, each PGN once.
std::vector<std::uint32_t> Picker_Results(const catalogue::Catalogue& c, const std::string& query);

}  // namespace fw
