/*
 * Runs the options dialog on working copies of the remembered settings: showing it loads them from
 * the shared Comon, and OK writes them back. The constructor builds the widgets first and captions
 * them second, because the captions come from the language table and are set again on a language
 * change. The language pages are drawn from SL_Languages and Show_Page, so a clicked slot leads to
 * a file only together with the page. The update check waits for the server in a local event loop;
 * checking_ and newer_version_ let overlapping calls share one request and one answer.
 */
#include "USoftOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include "clickable_label.h"
#include "language_list.h"
#include "ui_common.h"
#include "version_check.h"
#include "web_links.h"

namespace fw {

namespace {

// Language texts of this dialog.
constexpr int Text_Caption = 300;
constexpr int Text_Subtitle = 301;
constexpr int Text_Tab_Language = 302;
constexpr int Text_Tab_Connection = 303;
constexpr int Text_Selected_Language = 304;
// The page line is joined as this text, the page number, Text_Page_Of and the page count. The code
// adds no blanks, so the language entries must bring their own.
constexpr int Text_Page = 305;
constexpr int Text_Page_Of = 306;
constexpr int Text_Previous = 307;
constexpr int Text_Next = 308;
constexpr int Text_Enable_Internet = 309;
constexpr int Text_Check_At_Start = 310;
constexpr int Text_Check_Now = 311;
constexpr int Text_OK = 312;
constexpr int Text_Cancel = 313;
constexpr int Text_New_Version = 314;
constexpr int Text_No_Update = 315;
// The question of LangClick is this text, the language in use, Text_Change_To, the new language
// and Text_Change_End, again joined without added blanks.
constexpr int Text_Change_From = 316;
constexpr int Text_Change_To = 317;
constexpr int Text_Change_End = 318;
constexpr int Text_Tab_Settings = 319;
constexpr int Text_Jump_Field = 320;
constexpr int Text_Auto_Size = 321;

constexpr int Client_Width = 509;
constexpr int Client_Height = 373;
constexpr int Flag_Size = 48;
// The six slots: two columns of three, the name beside its flag.
constexpr int Slot_Left[2] = {16, 250};
constexpr int Slot_Top[3] = {32, 86, 140};
// A name starts at the slot's left edge + 48 + 8. In the first column that is 72, and with a width
// of 170 it ends at 242, just short of the second column at 250.
constexpr int Slot_Name_Gap = 8;
constexpr int Slot_Name_Width = 170;

}  // namespace

// Lay_Out has to come before Set_Lang, which writes into the widgets through pointers that are
// null until then.
TFSoftOptions::TFSoftOptions(App_Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TFSoftOptions");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Lay_Out();
    L_SW_Code->setText(to_qt(SW_Code));
    Set_Lang();
}

void TFSoftOptions::Lay_Out() {
    setFixedSize(Client_Width, Client_Height);
    const Title_Panel title = Make_Title_Panel(this, Client_Width);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    PC_Options = new QTabWidget(this);
    PC_Options->setGeometry(8, Title_Panel_Height + 8, Client_Width - 16, 252);

    TS_Language = new QWidget;
    // The tabs start without captions. Set_Lang finds each one by its page widget, so the order of
    // the tabs can change without touching it.
    PC_Options->addTab(TS_Language, QString());
    L_Sel_Lang = Plain_Label(TS_Language);
    L_Sel_Lang->setGeometry(12, 8, 460, 16);
    // Fills the first column from top to bottom, then the second: k = 4 gives column 4 / 3 = 1 and
    // row 4 % 3 = 1, so the flag stands at (250, 86).
    for (std::size_t k = 0; k < I_L.size(); ++k) {
        const int left = Slot_Left[k / 3];
        const int top = Slot_Top[k % 3];
        // The name is the keyboard's and the screen reader's way to a language; the flag beside it
        // is for the mouse.
        I_L[k] = new Clickable_Label(TS_Language, Clickable_Label::Keyboard::mouse_only);
        I_L[k]->setGeometry(left, top, Flag_Size, Flag_Size);
        I_L[k]->setAlignment(Qt::AlignCenter);
        L_L[k] = new Clickable_Label(TS_Language);
        // The names come from file names, so they are shown literally and never read as markup.
        L_L[k]->setTextFormat(Qt::PlainText);
        L_L[k]->setGeometry(left + Flag_Size + Slot_Name_Gap, top + 16, Slot_Name_Width, 16);
        // Slots count from 1, as LangClick expects. The number is captured by value because k is
        // gone when the click comes.
        const int slot = static_cast<int>(k) + 1;
        connect(I_L[k], &Clickable_Label::clicked, this, [this, slot] { LangClick(slot); });
        connect(L_L[k], &Clickable_Label::clicked, this, [this, slot] { LangClick(slot); });
    }
    L_Page_Lang = Plain_Label(TS_Language);
    L_Page_Lang->setGeometry(12, 198, 200, 16);
    Btn_Prev = new QPushButton(TS_Language);
    Btn_Prev->setGeometry(296, 192, Dialog_Button_Width, Dialog_Button_Height);
    Btn_Next = new QPushButton(TS_Language);
    Btn_Next->setGeometry(384, 192, Dialog_Button_Width, Dialog_Button_Height);
    connect(Btn_Prev, &QPushButton::clicked, this, [this] { Btn_NextClick(Btn_Prev); });
    connect(Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(Btn_Next); });

    TS_Con_Options = new QWidget;
    PC_Options->addTab(TS_Con_Options, QString());
    CB_En_Con = new QCheckBox(TS_Con_Options);
    CB_En_Con->setGeometry(16, 16, 460, 20);
    CB_Update = new QCheckBox(TS_Con_Options);
    CB_Update->setGeometry(16, 44, 460, 20);
    Btn_Check_Update = new QPushButton(TS_Con_Options);
    Btn_Check_Update->setGeometry(16, 80, 240, Dialog_Button_Height);
    LL_Check_Update = new QLabel(TS_Con_Options);
    LL_Check_Update->setGeometry(16, 118, 460, 20);
    // With this off, a click on the link raises linkActivated and so reaches
    // LL_Check_UpdateLinkClick.
    LL_Check_Update->setOpenExternalLinks(false);
    LL_Check_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    LL_Check_Update->hide();
    connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
    connect(LL_Check_Update, &QLabel::linkActivated, this, &TFSoftOptions::LL_Check_UpdateLinkClick);

    TS_Soft_Settings = new QWidget;
    PC_Options->addTab(TS_Soft_Settings, QString());
    CB_Soft_Set_Jump_Table = new QCheckBox(TS_Soft_Settings);
    CB_Soft_Set_Jump_Table->setGeometry(16, 16, 460, 20);
    CB_DoubleClick_Auto_Size = new QCheckBox(TS_Soft_Settings);
    CB_DoubleClick_Auto_Size->setGeometry(16, 44, 460, 20);

    // Every tick, also one set from the settings, brings the enabled states in line.
    for (QCheckBox* box : {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size}) {
        connect(box, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);
    }

    // Made in the order they stand, which is the order Tab takes.
    const int button_top = Client_Height - Dialog_Margin - Dialog_Button_Height;
    Btn_OK = new QPushButton(this);
    Btn_OK->setGeometry(Client_Width - Dialog_Margin - 2 * Dialog_Button_Width - 8, button_top, Dialog_Button_Width,
                        Dialog_Button_Height);
    Btn_Cancel = new QPushButton(this);
    Btn_Cancel->setGeometry(Client_Width - Dialog_Margin - Dialog_Button_Width, button_top, Dialog_Button_Width,
                            Dialog_Button_Height);
    Btn_OK->setDefault(true);
    connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFSoftOptions::text(int index) const { return to_qt(ctx_.lang.Text(index)); }

// Can be called at any time after Lay_Out, also while the dialog is open: it changes captions only
// and leaves ticks, page and chosen language as they are.
void TFSoftOptions::Set_Lang() {
    setWindowTitle(text(Text_Caption));
    L_SW_Desc->setText(text(Text_Subtitle));
    PC_Options->setTabText(PC_Options->indexOf(TS_Language), text(Text_Tab_Language));
    PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), text(Text_Tab_Connection));
    PC_Options->setTabText(PC_Options->indexOf(TS_Soft_Settings), text(Text_Tab_Settings));
    Btn_Prev->setText(text(Text_Previous));
    Btn_Next->setText(text(Text_Next));
    CB_En_Con->setText(text(Text_Enable_Internet));
    CB_Update->setText(text(Text_Check_At_Start));
    Btn_Check_Update->setText(text(Text_Check_Now));
    Btn_OK->setText(text(Text_OK));
    Btn_Cancel->setText(text(Text_Cancel));
    CB_Soft_Set_Jump_Table->setText(text(Text_Jump_Field));
    CB_DoubleClick_Auto_Size->setText(text(Text_Auto_Size));
    // A language change while a page other than the first is shown must not reset the page
    // indicator to "1 / 1": it is rebuilt for the page on screen.
    Update_Lang_Page(Show_Page);
    // The result line is built from the table as well, so it is written anew from check_state_
    // without asking the server again.
    Show_Check_Result();
}

void TFSoftOptions::showEvent(QShowEvent* event) {
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored. Loading the settings then would throw away ticks the user has not confirmed
    // yet.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFSoftOptions::FormShow() {
    // Must be set before Create_Lang_List, which prints it in the line of the selected language.
    Language_In_Use = ctx_.comon.Language_Name;
    Create_Lang_List();
    Update_CheckBox();
    check_state_ = Check_State::none;
    Show_Check_Result();
    PC_Options->setCurrentWidget(TS_Language);
    CB_En_Con->setChecked(ctx_.comon.Enable_Internet);
    CB_Update->setChecked(ctx_.comon.Enable_Update);
    CB_Soft_Set_Jump_Table->setChecked(ctx_.comon.Enable_Jump_Field_Tables);
    CB_DoubleClick_Auto_Size->setChecked(ctx_.comon.Enable_Double_Click_Auto_Size);
    // setChecked emits toggled only when the tick really changes. This call sets the enabled
    // states also when the stored values equal those already shown.
    Update_CheckBox();
}

// Reads the folder anew at each showing, so added or removed language files are noticed. The page
// goes back to 1 because the old number may lie beyond the new list.
void TFSoftOptions::Create_Lang_List() {
    SL_Languages = Language_Files(ctx_.comon.Dir_Language);
    Show_Page = 1;
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::Update_Lang_Page(int Num_Page) {
    L_Sel_Lang->setText(text(Text_Selected_Language) + to_qt(Language_In_Use));
    const Lang_Page page = Lang_Page_Of(Num_Page, static_cast<int>(SL_Languages.size()));
    L_Page_Lang->setText(text(Text_Page) + QString::number(Num_Page) + text(Text_Page_Of) +
                         QString::number(page.pages));
    Btn_Prev->setVisible(page.prev_visible);
    Btn_Next->setVisible(page.next_visible);
    for (int k = 0; k < Lang_Slots_Per_Page; ++k) {
        Clickable_Label* flag = I_L[static_cast<std::size_t>(k)];
        Clickable_Label* name = L_L[static_cast<std::size_t>(k)];
        // Slots past the end of a partly filled last page are hidden, which also keeps the index
        // below inside SL_Languages.
        if (k >= page.count) {
            flag->hide();
            name->hide();
            continue;
        }
        const std::string language = Language_Of_File(SL_Languages[static_cast<std::size_t>(page.first + k)]);
        name->setText(to_qt(language));
        name->show();
        flag->setAccessibleName(to_qt(language));
        const std::string picture_file = Flag_File(ctx_.comon.Dir_Language, language);
        const QPixmap picture(to_qt(picture_file));
        // A missing or unreadable picture hides only the flag; the name stays and can still be
        // clicked. The old pixmap is cleared so that the flag of an earlier page does not linger.
        if (picture_file.empty() || picture.isNull()) {
            flag->clear();
            flag->hide();
        } else {
            // The longer side becomes 48 and the other follows: a 96 x 64 picture is shown as 48 x
            // 32, centred by the label's alignment.
            flag->setPixmap(picture.scaled(Flag_Size, Flag_Size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            flag->show();
        }
    }
}

// Serves both buttons and tells them apart by Sender. The limits are checked here too, so
// Show_Page stays between 1 and the page count whatever the buttons' visibility.
void TFSoftOptions::Btn_NextClick(QPushButton* Sender) {
    const int pages = Lang_Page_Of(Show_Page, static_cast<int>(SL_Languages.size())).pages;
    if (Sender == Btn_Next && Show_Page < pages) ++Show_Page;
    if (Sender == Btn_Prev && Show_Page > 1) --Show_Page;
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(int slot) {
    // With six slots a page, slot 3 on page 2 is entry (2 - 1) * 6 + 2 = 8, the ninth file.
    const std::size_t entry = static_cast<std::size_t>((Show_Page - 1) * Lang_Slots_Per_Page + (slot - 1));
    // Slot 0 needs its own test: on page 2 it would give entry 5, a valid entry of the page
    // before. The second test catches slots beyond the last file.
    if (slot < 1 || entry >= SL_Languages.size()) return;
    const std::string name = Language_Of_File(SL_Languages[entry]);
    const std::string question = ctx_.lang.Text(Text_Change_From) + Language_In_Use + ctx_.lang.Text(Text_Change_To) +
                                 name + ctx_.lang.Text(Text_Change_End);
    if (!ctx_.boxes.Question(question)) return;
    Language_In_Use = name;
    // The remembered language changes only on OK; the table follows the choice at once.
    std::string loading = name;
    // Select_Language may replace the name it is given by "English", so it works on a copy and
    // Language_In_Use keeps the name the user picked.
    const Result loaded = Select_Language(ctx_.lang, loading, ctx_.comon.Dir_Language);
    // Change_Language relabels every dialog, this one included. Where it is not set, this dialog
    // at least relabels itself.
    if (ctx_.Change_Language) {
        ctx_.Change_Language();
    } else {
        Set_Lang();
    }
    L_Sel_Lang->setText(text(Text_Selected_Language) + to_qt(Language_In_Use));
    // Shown last, so the windows already match the table while the box is open.
    if (!loaded) ctx_.boxes.Error(loaded.message());
}

// The order matters: the button's state is read from CB_Update after that box has been enabled or
// disabled. Disabling does not clear the tick, so Enable_Update keeps its value while the internet
// is switched off.
void TFSoftOptions::Update_CheckBox() {
    CB_Update->setEnabled(CB_En_Con->isChecked());
    Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked());
}

void TFSoftOptions::Btn_Check_UpdateClick() {
    // Override cursors are stacked for the whole application, so each one set needs exactly one
    // restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool newer = Check_Version();
    QApplication::restoreOverrideCursor();
    check_state_ = newer ? Check_State::newer : Check_State::up_to_date;
    Show_Check_Result();
}

void TFSoftOptions::Show_Check_Result() {
    switch (check_state_) {
        case Check_State::none:
            LL_Check_Update->hide();
            return;
        case Check_State::newer:
            // The link needs rich text; the plain message below switches back, so its text is not
            // read as markup.
            LL_Check_Update->setTextFormat(Qt::RichText);
            LL_Check_Update->setText(
                Link_Html(to_qt(Download_Page_URL(ctx_.comon.Web_Server)), text(Text_New_Version)));
            break;
        case Check_State::up_to_date:
            LL_Check_Update->setTextFormat(Qt::PlainText);
            LL_Check_Update->setText(text(Text_No_Update));
            break;
    }
    LL_Check_Update->show();
}

void TFSoftOptions::LL_Check_UpdateLinkClick(const QString& Link) { QDesktopServices::openUrl(QUrl(Link)); }

// Copies the choices into the shared settings before accept(), so whoever reacts to the dialog's
// closing finds them in place. Cancel goes to reject() and skips this.
void TFSoftOptions::Btn_OKClick() {
    Comon& c = ctx_.comon;
    c.Language_Name = Language_In_Use;
    c.Enable_Internet = CB_En_Con->isChecked();
    c.Enable_Update = CB_Update->isChecked();
    c.Enable_Jump_Field_Tables = CB_Soft_Set_Jump_Table->isChecked();
    c.Enable_Double_Click_Auto_Size = CB_DoubleClick_Auto_Size->isChecked();
    accept();
}

bool TFSoftOptions::Check_Version() {
    if (checking_) {
        // Asked while another check waits for its answer (the timer's during a manual one: timers
        // run on meanwhile): wait for that answer and take it. Giving up would read as "no newer
        // version" and hide the notice until the next check, two hours later.
        QEventLoop wait;
        // take_answer emits this signal after storing the answer, so newer_version_ is current
        // once the wait ends.
        connect(this, &TFSoftOptions::version_answered, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        return newer_version_;
    }
    // Set before any event can run, so a call arriving during the wait takes the branch above and
    // sends no second request.
    checking_ = true;

    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(to_qt(Version_Url(ctx_.comon.Web_Server))));
    // One short plain request: no HTTP/2, no kept connection, no cookies, nothing from a cache.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Connection", "close");

    QNetworkReply* reply = manager.get(request);
    // Being the context of the connection below, the loop takes that connection with it when it is
    // destroyed, so the lambda cannot run on a dead loop.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // abort() finishes the reply with an error, so a timeout takes the same path as any other
    // failure and yields an empty answer.
    connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    // The answer is taken where it arrives, so a check waiting inside this one's loop gets it.
    connect(reply, &QNetworkReply::finished, &loop, [this, reply, &loop] {
        take_answer(reply);
        loop.quit();
    });
    deadline.start(Version_Timeout_Ms);
    // If the reply has already finished, no further signal would end the loop, so it is not
    // entered. Holding back user input keeps a click from closing the dialog or starting another
    // check meanwhile.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Covers the reply that finished without the loop; otherwise the call returns at once.
    take_answer(reply);
    reply->deleteLater();
    return newer_version_;
}

void TFSoftOptions::take_answer(QNetworkReply* reply) {
    // Only the first call for a request counts. readAll empties the reply, so a second pass would
    // replace the real answer by one made from an empty text.
    if (!checking_) return;
    const std::string answer = reply->error() == QNetworkReply::NoError ? reply->readAll().toStdString() : std::string();
    newer_version_ = Is_Newer_Version(answer);
    // Cleared before the signal, so that a slot may start a new check.
    checking_ = false;
    emit version_answered();
}

}  // namespace fw
