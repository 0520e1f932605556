#pragma once
// Unit USoftOptions, form TFSoftOptions: the product's names for the Options dialog.
// Software options: the language (from the language files present, on pages of six), the
// internet connection and the update check, two table-editing preferences. Also owns
// Check_Version, which the main window's timer runs too.
#include <array>
#include <string>
#include <vector>

#include <QDialog>

#include "app_context.h"

class QCheckBox;
class QLabel;
class QNetworkReply;
class QPushButton;
class QTabWidget;
class QWidget;

namespace fw {

class Clickable_Label;

class TFSoftOptions : public QDialog {
    Q_OBJECT
public:
    TFSoftOptions(App_Context& ctx, QWidget* parent);

    void Set_Lang();
    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    void Btn_NextClick(QPushButton* Sender);
    void LangClick(int slot);  // slot 1 to 6
    void Update_CheckBox();
    void Btn_Check_UpdateClick();
    void LL_Check_UpdateLinkClick(const QString& Link);
    void Btn_OKClick();

    // True when the maker's web server announces a newer version. Every failure (no connection,
    // an error status, no answer within Version_Timeout_Ms) reads as no newer version. The
    // windows keep painting while it waits, but take no input. A check asked for while one is
    // waiting takes that one's answer.
    bool Check_Version();
    int Version_Timeout_Ms = 5000;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QTabWidget* PC_Options = nullptr;
    QWidget* TS_Language = nullptr;
    QLabel* L_Sel_Lang = nullptr;
    std::array<Clickable_Label*, 6> I_L{};
    std::array<Clickable_Label*, 6> L_L{};
    QLabel* L_Page_Lang = nullptr;
    QPushButton* Btn_Prev = nullptr;
    QPushButton* Btn_Next = nullptr;
    QWidget* TS_Con_Options = nullptr;
    QCheckBox* CB_En_Con = nullptr;
    QCheckBox* CB_Update = nullptr;
    QPushButton* Btn_Check_Update = nullptr;
    QLabel* LL_Check_Update = nullptr;
    QWidget* TS_Soft_Settings = nullptr;
    QCheckBox* CB_Soft_Set_Jump_Table = nullptr;
    QCheckBox* CB_DoubleClick_Auto_Size = nullptr;

    std::vector<std::string> SL_Languages;
    int Show_Page = 1;
    std::string Language_In_Use;

signals:
    // A version check has its answer.
    void version_answered();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Lay_Out();
    void Show_Check_Result();
    void take_answer(QNetworkReply* reply);
    QString text(int index) const;

    App_Context& ctx_;
    // The result of the last check, so a language change can relabel it.
    enum class Check_State { none, newer, up_to_date } check_state_ = Check_State::none;
    bool checking_ = false;
    bool newer_version_ = false;  // the answer of the last check
};

}  // namespace fw
