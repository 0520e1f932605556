/*
 * Builds the main window, restores the last configuration and sends button clicks to dialogs that
 * are created once and reused. The constructor works in a fixed order: widgets, folders, settings,
 * language, remembered configuration, texts, then dialogs, since later stages read what earlier
 * ones stored. The shared state is the Comon record in the context, where an empty Dir_Conf means
 * that no configuration is open, and Btn_Click refuses the workflow steps while that holds. A
 * timer runs the version check apart from the clicks, and closing the window writes the settings
 * back.
 */
#include "UFramewrightFirmWare.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "UAbout.h"
#include "UBoot.h"
#include "UDefineRecNMEA2000.h"
#include "UDefineTransNMEA2000.h"
#include "UNew_Project.h"
#include "read_device_dialog.h"
#include "UOpenConf.h"
#include "UParGen.h"
#include "UReceive_NMEA2000_Frame.h"
#include "UTransmit_NMEA2000_Frame.h"
#include "USaveBincc.h"
#include "USoftOptions.h"
#include "configurations.h"
#include "file_io.h"
#include "keyboard_access.h"
#include "preview_dialog.h"
#include "settings_file.h"
#include "ui_common.h"
#include "web_links.h"

namespace fw {

namespace {

// Language texts of the main window.
constexpr int Text_Begin = 0;
// A zero-based loop adds its counter to this base: counter 4 gives index 5, "Step 5".
constexpr int Text_Step_1 = 1;  // 1 to 8: "Step 1" to "Step 8"
constexpr int Text_No_Configuration = 9;
constexpr int Text_No_Configuration_Hint = 10;
constexpr int Text_Configuration_Open = 11;
constexpr int Text_Information = 12;
constexpr int Text_Options = 13;
constexpr int Text_Close = 14;
constexpr int Text_New = 15;
constexpr int Text_Open = 16;
constexpr int Text_Project_Not_Valid = 18;
constexpr int Text_New_Version = 19;
constexpr int Text_Set_Communication = 20;
constexpr int Text_Receive = 21;
constexpr int Text_Transmit = 22;
constexpr int Text_Receive_Map = 23;
constexpr int Text_Transmit_Map = 24;
constexpr int Text_Update_Device = 28;
constexpr int Text_Read_Device = 1150;       // "Read Configuration from Device..."
constexpr int Text_Read_Device_Hint = 1151;

// Layout in client pixels. Rows are 44 apart; a button's top is 16 above its row label's top.
constexpr int Client_Width = 694;
constexpr int Row_Label_Left = 16;
constexpr int Left_Column = 80;
constexpr int Right_Column = 258;
// The third button of step 1 runs to the right edge of the configuration box above it.
constexpr int Third_Column = 436;
constexpr int Third_Button_Width = 246;
constexpr int Step_Button_Width = 170;
constexpr int Step_Button_Height = 36;
constexpr int Picture_Button_Size = 50;
constexpr int Row_Pitch = 44;
constexpr int Begin_Label_Top = 84;
constexpr int Step_1_Label_Top = 128;
constexpr int Button_Above_Label = 16;
// Must stay equal to step_button_top(5), which places the update button itself: 128 + 4 * 44 - 16
// = 288. The window height and the line under the button are measured from this constant.
constexpr int Update_Button_Top = 288;
constexpr int Client_Height = Update_Button_Top + 152;
constexpr int Row_Label_Width = 62;
constexpr int Row_Label_Height = 14;
// Lay_Out puts the remaining 8 - 5 = 3 labels into unused_step_labels_, which has exactly three
// places, so a lower value here would index past its end.
constexpr int Shown_Steps = 5;
// The box of the two configuration labels reaches the right edge of the picture buttons: the
// translated "use Step 1" text and long configuration names need the room.
constexpr int Picture_Buttons_Right = 632 + Picture_Button_Size;
constexpr int Shape2_Left = Left_Column;
constexpr int Shape2_Width = Picture_Buttons_Right - Shape2_Left;
constexpr int Name_Conf_Left = 87;
// Leaves 7 pixels free on both sides inside the box: it spans 80 to 682, so the labels start at 87
// and are 80 + 602 - 7 - 87 = 588 wide.
constexpr int Name_Conf_Width = Shape2_Left + Shape2_Width - 7 - Name_Conf_Left;

// Steps count from 1: step 3 has its label at 128 + 2 * 44 = 216 and its buttons at 200.
int step_label_top(int step) { return Step_1_Label_Top + (step - 1) * Row_Pitch; }
int step_button_top(int step) { return step_label_top(step) - Button_Above_Label; }

}  // namespace

TFFramewrightFirmWare::TFFramewrightFirmWare(App_Context& ctx, const std::string& dir_app, QWidget* parent)
    : QWidget(parent), ctx_(ctx), bank_builder_(std::make_unique<bank::Bank_Builder>()) {
    setObjectName("TFFramewrightFirmWare");
    // Lets code that holds only the context relabel the window and its dialogs. The hook captures
    // this, so it must not outlive the window.
    ctx_.Change_Language = [this] { Change_Language(); };
    ctx_.lang = Language_Table{};

    // Comes before anything that touches a widget: the title texts, Set_Lang and the keys of
    // Step_Actions all use pointers that are null until this has run.
    Lay_Out();

    Comon& c = ctx_.comon;
    Setup_Folders(c, dir_app);
    c.Conf_Name.clear();
    // Assigns only the Settings part of the record, so what Setup_Folders has put in Comon's own
    // members survives the read.
    static_cast<Settings&>(c) = Read_Settings(c.settings_file());

    Timer_Update = new QTimer(this);
    Timer_Update->setInterval(Update_First_Interval_ms);
    connect(Timer_Update, &QTimer::timeout, this, &TFFramewrightFirmWare::Timer_UpdateTimer);
    // Needs both the timer and the settings just read, so it cannot move above either.
    Update_Timer_State();

    setWindowTitle(to_qt(SW_Title));
    L_SW_Code->setText(to_qt(SW_Code));
    L_SW_Desc->setText(to_qt(SW_Desc));

    // The result is kept and shown at the very end, so a language that fails to load does not stop
    // the start-up.
    const Result language = Select_Language(ctx_.lang, c.Language_Name, c.Dir_Language);

    // A remembered name must pass the rule of a new configuration's name, so it stays one folder
    // inside PROJECTS; any other counts as no configuration.
    if (!Is_Valid_Configuration_Name(c.Conf_Name)) c.Conf_Name.clear();
    // A remembered configuration whose folder is gone is not opened, but its name stays and is
    // written back, so it is tried again at the next start.
    const std::string remembered = c.Conf_Name.empty() ? std::string() : join_path(c.Dir_Projects, c.Conf_Name);
    // With the remembered name "Pump", Dir_Conf becomes the Pump folder below Dir_Projects if that
    // exists. If not, Dir_Conf is empty while Conf_Name still says "Pump", so test Dir_Conf, not
    // Conf_Name, to learn whether a configuration is open.
    c.Dir_Conf = (!remembered.empty() && folder_exists(remembered)) ? remembered : std::string();

    Set_Lang();
    Set_Files();
    // The dialogs label themselves as they are made, so the language table has to be filled by
    // now.
    Create_Dialogs();

    if (!language) ctx_.boxes.Error(language.message());
}

// In main the context is created before the window and outlives it; a hook left in place would
// call into a destroyed object.
TFFramewrightFirmWare::~TFFramewrightFirmWare() { ctx_.Change_Language = nullptr; }

// The window is the Qt parent and deletes the dialog, so the returned pointer does not own it.
// Whether the type has a Set_Lang is decided at compile time: with one, the entry holds a call to
// it; without one it holds an empty function, which Change_Language skips.
template <class Dialog>
Dialog* TFFramewrightFirmWare::Create_Dialog() {
    auto* d = new Dialog(ctx_, this);
    d->setWindowModality(Qt::ApplicationModal);
    if constexpr (requires { d->Set_Lang(); }) {
        dialogs_.push_back({d, [d] { d->Set_Lang(); }});
    } else {
        dialogs_.push_back({d, {}});
    }
    return d;
}

// Every dialog once, in this order; each applies the language table to itself as it is made.
void TFFramewrightFirmWare::Create_Dialogs() {
    FNew_Project = Create_Dialog<TFNew_Project>();
    FOpenConf = Create_Dialog<TFOpenConf>();
    FAbout = Create_Dialog<TFAbout>();
    FSoftOptions = Create_Dialog<TFSoftOptions>();
    FParGen = Create_Dialog<TFParGen>();
    FReceive_NMEA2000_Frame = Create_Dialog<TFReceive_NMEA2000_Frame>();
    FTransmit_NMEA2000_Frame = Create_Dialog<TFTransmit_NMEA2000_Frame>();
    FDefineRecNMEA2000 = Create_Dialog<TFDefineRecNMEA2000>();
    FDefineTransNMEA2000 = Create_Dialog<TFDefineTransNMEA2000>();
    // Not one of the product's own dialogs: after them, so their order stays as it is.
    FRead_Device = Create_Dialog<Read_Device_Dialog>();

    Check_Version = [this] { return FSoftOptions->Check_Version(); };
    // The main window does nothing with a step dialog's result: each saves its own document.
    Step_Actions[Btn_Prm_Gen] = [this] { FParGen->exec(); };
    // The map is keyed by the button's address, so the buttons must exist already. A button
    // missing from the map does nothing when it is clicked with a configuration open.
    Step_Actions[Btn_Receive_NMEA] = [this] { FReceive_NMEA2000_Frame->exec(); };
    Step_Actions[Btn_Transmit_NMEA] = [this] { FTransmit_NMEA2000_Frame->exec(); };
    FPreview = Create_Dialog<Preview_Dialog>();
    for (Register_Map_Dialog* editor : {static_cast<Register_Map_Dialog*>(FDefineRecNMEA2000),
                                        static_cast<Register_Map_Dialog*>(FDefineTransNMEA2000)}) {
        // Both register map editors share one preview dialog, which gets the map and frame of the
        // calling editor at the moment of the call.
        editor->Open_Preview = [this](const Register_Map& map, int frame) { FPreview->Show_For(map, frame); };
    }
    Step_Actions[Btn_Def_Rec_NMEA] = [this] { FDefineRecNMEA2000->exec(); };
    Step_Actions[Btn_Def_Tra_NMEA] = [this] { FDefineTransNMEA2000->exec(); };

    FBoot = Create_Dialog<TFBoot>();
    // Lends the update dialog the window's own Start_Program, so that input is blocked and a stop
    // request is put off while the program runs.
    FBoot->Start_Program = [this](const std::string& program, const std::vector<std::string>& arguments) {
        return Start_Program(program, arguments);
    };
    Step_Actions[Btn_CreateBin2] = [this] { Update_Device(2); };
}

void TFFramewrightFirmWare::Lay_Out() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The children stand at fixed pixel positions with no layout object to move them, so the
    // window must not be resized.
    setFixedSize(Client_Width, Client_Height);

    const Title_Panel title = Make_Title_Panel(this, Client_Width);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;
    L_SW_Code->setGeometry(Row_Label_Left, 8, 180, 30);
    L_SW_Desc->setGeometry(Row_Label_Left, 42, 400, 16);

    LL_Update = new QLabel(this);
    // Centred where a one-line notice stands; a longer translation wraps upwards, clear of the
    // subtitle below.
    LL_Update->setGeometry(208, 8, 304, 32);
    LL_Update->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LL_Update->setWordWrap(true);
    LL_Update->setTextFormat(Qt::RichText);
    LL_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    LL_Update->hide();
    // A QLabel opens links itself only when told to; by default it emits linkActivated, and the
    // slot opens the page.
    connect(LL_Update, &QLabel::linkActivated, this, &TFFramewrightFirmWare::LL_UpdateLinkClick);

    auto picture_button = [this](int left, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(this);
        b->setGeometry(left, 8, Picture_Button_Size, Picture_Button_Size);
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(32, 32));
        b->setAutoRaise(true);
        Enter_Clicks(b);
        return b;
    };
    // The left edges 516, 574 and 632 are 58 apart, a button of 50 and a gap of 8. The notice
    // label ends at 208 + 304 = 512, just clear of the first button.
    Btn_Info = picture_button(516, QStyle::SP_MessageBoxInformation);
    Btn_Opz = picture_button(574, QStyle::SP_FileDialogDetailedView);
    Btn_Close = picture_button(632, QStyle::SP_DialogCloseButton);
    // The keys such buttons have elsewhere: F1 for information, Ctrl+, for options, Ctrl+Q to quit
    // (Alt+F4 closes the window as well).
    Btn_Info->setShortcut(QKeySequence(Qt::Key_F1));
    Btn_Opz->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    Btn_Close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    auto row_label = [this](int top) {
        auto* l = new QLabel(this);
        l->setGeometry(Row_Label_Left, top, Row_Label_Width, Row_Label_Height);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    L_Begin = row_label(Begin_Label_Top);

    Shape2 = new QFrame(this);
    Shape2->setFrameShape(QFrame::Box);
    Shape2->setStyleSheet("color: #a0a0a0;");
    Shape2->setGeometry(Shape2_Left, 70, Shape2_Width, 37);
    L_Name_Conf = new QLabel(this);
    L_Name_Conf->setGeometry(Name_Conf_Left, 75, Name_Conf_Width, 13);
    L_Name_Conf_L2 = new QLabel(this);
    L_Name_Conf_L2->setGeometry(Name_Conf_Left, 88, Name_Conf_Width, 15);
    L_Name_Conf_L2->setTextFormat(Qt::PlainText);
    QFont name_font = L_Name_Conf_L2->font();
    name_font.setBold(true);
    L_Name_Conf_L2->setFont(name_font);

    for (int step = 1; step <= Shown_Steps; ++step) L_Step[step - 1] = row_label(step_label_top(step));
    for (int step = Shown_Steps + 1; step <= 8; ++step) {
        // Set_Lang writes to eight labels without a null test, so steps 6 to 8 need real ones too.
        // Step 6 takes place 0 and step 8 place 2. They have no Qt parent, so the unique_ptr owns
        // them.
        auto& unused = unused_step_labels_[step - Shown_Steps - 1];
        unused = std::make_unique<QLabel>();
        L_Step[step - 1] = unused.get();
    }

    auto step_button = [this](int left, int step) {
        auto* b = new QPushButton(this);
        b->setGeometry(left, step_button_top(step), Step_Button_Width, Step_Button_Height);
        // Outside a dialog a push button takes Space only; a focused step answers Enter as well.
        b->setAutoDefault(true);
        return b;
    };
    Btn_New = step_button(Left_Column, 1);
    Btn_Open = step_button(Right_Column, 1);
    Btn_Read_Device = step_button(Third_Column, 1);
    // Replaces the 170 pixels that step_button has just set; position and height stay.
    Btn_Read_Device->setFixedWidth(Third_Button_Width);
    Btn_Prm_Gen = step_button(Left_Column, 2);
    Btn_Receive_NMEA = step_button(Left_Column, 3);
    Btn_Def_Rec_NMEA = step_button(Right_Column, 3);
    Btn_Transmit_NMEA = step_button(Left_Column, 4);
    Btn_Def_Tra_NMEA = step_button(Right_Column, 4);
    Btn_CreateBin2 = step_button(Left_Column, 5);

    L_Velmora = new QLabel(this);
    L_Velmora->setGeometry(565, step_label_top(5), Client_Width - 565 - 8, Row_Label_Height);
    L_Velmora->setTextFormat(Qt::RichText);
    L_Velmora->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(L_Velmora, &QLabel::linkActivated, this, [this] { L_VelmoraClick(); });

    Shape1 = new QFrame(this);
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setStyleSheet("color: #a0a0a0;");
    Shape1->setGeometry(10, Update_Button_Top + 51, 674, 1);

    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             Btn_Info, Btn_Opz, Btn_Close, Btn_New, Btn_Open, Btn_Read_Device, Btn_Prm_Gen, Btn_Receive_NMEA, Btn_Def_Rec_NMEA,
             Btn_Transmit_NMEA, Btn_Def_Tra_NMEA, Btn_CreateBin2}) {
        // Each connection captures its own button, because Btn_Click tells the buttons apart by
        // pointer. A new button has to join this list as well, or its clicks go nowhere.
        connect(b, &QAbstractButton::clicked, this, [this, b] { Btn_Click(b); });
    }

    // Puts the middle of the window on the middle of the usable screen area. With 1920 by 1040
    // pixels available from the origin, the centres are (959, 519) and (346, 219), so the window
    // moves to (613, 300).
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

// Touches widgets of this window only; the dialogs follow in Change_Language. The constructor
// relies on that, as it calls this before the dialogs exist.
void TFFramewrightFirmWare::Set_Lang() {
    const Language_Table& t = ctx_.lang;
    L_Begin->setText(to_qt(t[Text_Begin]));
    for (int step = 0; step < 8; ++step) L_Step[step]->setText(to_qt(t[Text_Step_1 + step]));
    Name_By_Hint(Btn_Info, to_qt(t[Text_Information]));
    Name_By_Hint(Btn_Opz, to_qt(t[Text_Options]));
    Name_By_Hint(Btn_Close, to_qt(t[Text_Close]));
    Btn_New->setText(to_qt(t[Text_New]));
    Btn_Open->setText(to_qt(t[Text_Open]));
    Btn_Read_Device->setText(to_qt(t[Text_Read_Device]));
    Btn_Read_Device->setToolTip(to_qt(t[Text_Read_Device_Hint]));
    Btn_Prm_Gen->setText(to_qt(t[Text_Set_Communication]));
    Btn_Receive_NMEA->setText(to_qt(t[Text_Receive]));
    Btn_Transmit_NMEA->setText(to_qt(t[Text_Transmit]));
    Btn_Def_Rec_NMEA->setText(to_qt(t[Text_Receive_Map]));
    Btn_Def_Tra_NMEA->setText(to_qt(t[Text_Transmit_Map]));
    Btn_CreateBin2->setText(to_qt(t[Text_Update_Device]));
    L_Velmora->setText(Link_Html("home", to_qt(ctx_.comon.Web_Server)));
    Show_Configuration_State();
    // Show_Update_Notice also makes the label visible, so without this test a change of language
    // would announce a version that no check has found.
    if (newer_version_) Show_Update_Notice();
}

void TFFramewrightFirmWare::Show_Configuration_State() {
    const Comon& c = ctx_.comon;
    if (c.Dir_Conf.empty()) {
        L_Name_Conf->setText(to_qt(ctx_.lang[Text_No_Configuration]));
        Show_Configuration_Name(to_qt(ctx_.lang[Text_No_Configuration_Hint]), false);
    } else {
        L_Name_Conf->setText(to_qt(ctx_.lang[Text_Configuration_Open]));
        Show_Configuration_Name(to_qt(c.Conf_Name), true);
    }
}

void TFFramewrightFirmWare::Show_Configuration_Name(const QString& text, bool elide) {
    // A configuration name longer than the box ends in an ellipsis; the tooltip and screen readers
    // have it whole. The box is wide enough for the fixed texts.
    const QString shown =
        elide ? L_Name_Conf_L2->fontMetrics().elidedText(text, Qt::ElideRight, L_Name_Conf_L2->width()) : text;
    L_Name_Conf_L2->setText(shown);
    // Clearing both when the text fits matters as much as setting them: otherwise the full form of
    // a longer name shown earlier would stay behind.
    L_Name_Conf_L2->setToolTip(shown == text ? QString() : text);
    L_Name_Conf_L2->setAccessibleName(shown == text ? QString() : text);
}

void TFFramewrightFirmWare::Change_Language() {
    Set_Lang();
    for (const Dialog_Entry& d : dialogs_) {
        // Empty for a dialog type without a Set_Lang, and calling an empty std::function throws.
        if (d.Set_Lang) d.Set_Lang();
    }
}

// The fw:: prefix is needed: inside the class the plain name finds this member, which takes no
// argument.
void TFFramewrightFirmWare::Set_Files() { fw::Set_Files(ctx_.comon); }

// The order of the tests forms the guard. New, Open, Read Device, Close, Information and Options
// are matched first and work without a configuration; any other sender must pass the Dir_Conf test
// before Step_Actions is searched. An action that needs an open configuration therefore belongs in
// the map, not in the chain above that test.
void TFFramewrightFirmWare::Btn_Click(QObject* Sender) {
    if (Sender == Btn_New) {
        Create_New_Project();
    } else if (Sender == Btn_Open) {
        Open_Project();
    } else if (Sender == Btn_Read_Device) {
        // The dialog has set Conf_Name, Dir_Conf and the document paths of the configuration read.
        if (FRead_Device->exec() == QDialog::Accepted) Show_Configuration_State();
    } else if (Sender == Btn_Close) {
        close();
    } else if (Sender == Btn_Info) {
        FAbout->exec();
    } else if (Sender == Btn_Opz) {
        if (FSoftOptions->exec() == QDialog::Accepted) Options_Accepted();
    } else if (ctx_.comon.Dir_Conf.empty()) {
        ctx_.boxes.Error(ctx_.lang[Text_Project_Not_Valid]);
    } else if (const auto step = Step_Actions.find(Sender); step != Step_Actions.end() && step->second) {
        step->second();
    }
}

void TFFramewrightFirmWare::Create_New_Project() {
    if (FNew_Project->exec() != QDialog::Accepted) return;
    // The dialog has set Conf_Name, Dir_Conf and the document paths.
    Show_Configuration_State();
}

void TFFramewrightFirmWare::Open_Project() {
    if (FOpenConf->exec() != QDialog::Accepted) return;
    Comon& c = ctx_.comon;
    c.Conf_Name = FOpenConf->Name_Conf;
    // An empty name gives an empty Dir_Conf rather than the projects folder itself, so the
    // workflow steps stay refused.
    c.Dir_Conf = c.Conf_Name.empty() ? std::string() : join_path(c.Dir_Projects, c.Conf_Name);
    Show_Configuration_State();
    Set_Files();
}

void TFFramewrightFirmWare::Update_Device(int /*index*/) {
    const Comon& c = ctx_.comon;
    Result done = bank_builder_->Build_Bank(c);
    // Saving is tried only after a good build, and its result replaces the first one, so a single
    // test below covers both failures.
    if (done) done = bank_builder_->Save_Bank(c.Dir_Conf);
    if (!done) {
        ctx_.boxes.Error(done.message());
        return;
    }
    // Set ahead of each exec, because the same dialog object is shown again on later updates.
    FBoot->Form_Type = TFBoot::Serial_Mode;
    FBoot->exec();
}

void TFFramewrightFirmWare::Options_Accepted() {
    Save_Setting();
    // The timer follows the settings in memory, so it is adjusted even if the write has just
    // failed.
    Update_Timer_State();
}

void TFFramewrightFirmWare::Update_Timer_State() {
    // Both options must be on. If they stay on when the options are accepted 90 minutes into a
    // two-hour wait, the check still comes 30 minutes later; switching one off, accepting, and
    // switching it on again starts a whole interval.
    const bool wanted = ctx_.comon.Enable_Internet && ctx_.comon.Enable_Update;
    // Enabling a running timer does not restart its interval.
    if (!wanted) {
        Timer_Update->stop();
    } else if (!Timer_Update->isActive()) {
        Timer_Update->start();
    }
}

Result TFFramewrightFirmWare::Save_Setting() {
    // The prefix picks the free function that writes the file; the plain name would find this
    // member.
    Result written = fw::Save_Setting(ctx_.comon.settings_file(), ctx_.comon);
    if (!written) ctx_.boxes.Error(written.message());
    return written;
}

// The Close button, the title bar and End_As_Closed all arrive here through Qt's close event, so
// the final write needs no second place.
void TFFramewrightFirmWare::closeEvent(QCloseEvent* event) {
    // FormClose: the settings are written whatever the close reason; a failed write is shown and
    // the program still ends.
    Save_Setting();
    event->accept();
}

void TFFramewrightFirmWare::Timer_UpdateTimer() {
    // Stopped for the length of the check, so no second check can start from this timer while one
    // runs, and the next wait counts from the end of this one.
    Timer_Update->stop();
    // An unset Check_Version counts as no newer version.
    newer_version_ = Check_Version ? Check_Version() : false;
    if (newer_version_) {
        Show_Update_Notice();
    } else {
        LL_Update->hide();
    }
    // The first tick lengthens the wait from 60000 ms, one minute, to 7200000 ms, two hours; later
    // ticks set the same value again.
    Timer_Update->setInterval(Update_Next_Interval_ms);
    Timer_Update->start();
}

void TFFramewrightFirmWare::Show_Update_Notice() {
    // The link carries the full download address, which linkActivated hands back to
    // LL_UpdateLinkClick. Set_Lang calls this again so that the notice changes language too.
    LL_Update->setText(Link_Html(to_qt(Download_Page_URL(ctx_.comon.Web_Server)), to_qt(ctx_.lang[Text_New_Version])));
    LL_Update->show();
}

void TFFramewrightFirmWare::LL_UpdateLinkClick(const QString& Link) { QDesktopServices::openUrl(QUrl(Link)); }

void TFFramewrightFirmWare::L_VelmoraClick() {
    // The target "home" in the label's link is only a marker and is not read; the address is made
    // from Web_Server at the click.
    QDesktopServices::openUrl(QUrl(to_qt(Home_Page_URL(ctx_.comon.Web_Server))));
}

}  // namespace fw
