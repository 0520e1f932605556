/*
 * Reads a device's bank image on a worker thread and turns it into a new configuration. A click
 * checks the name, locks the inputs and starts the worker, which posts status, progress and its
 * outcome to the window's thread; there Read_Ended joins it, imports the image and makes the
 * result the open configuration. The thread object doubles as the busy flag: it is joinable from
 * the click until Read_Ended, so the join has to come before the dialog can close or another read
 * can start.
 */
#include "read_device_dialog.h"

#include <filesystem>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

#include "bank_import.h"
#include "configurations.h"
#include "file_io.h"
#include "keyboard_access.h"
#include "serial_port.h"
#include "ui_common.h"

namespace fw {

namespace {

// Language texts of this dialog.
constexpr int Text_Caption = 1152;
constexpr int Text_Subtitle = 1153;
constexpr int Text_COM_Port = 1154;
constexpr int Text_COM_List_Hint = 1155;
constexpr int Text_Name = 1156;
constexpr int Text_Read = 1157;
constexpr int Text_Cancel = 1158;
constexpr int Text_Read_Hint = 1159;
constexpr int Text_Cancel_Hint = 1160;
constexpr int Text_State_Boot = 1161;
constexpr int Text_State_Reading = 1162;
constexpr int Text_State_Stopping = 1163;
constexpr int Text_Read_Failed = 1164;
constexpr int Text_Not_Found = 1165;
constexpr int Text_Protection = 1166;
constexpr int Text_Write_Failed = 1167;
constexpr int Text_Progress = 1168;

// Layout in client pixels, from the top.
constexpr int Client_Width = 449;
constexpr int Port_Label_Top = 74;
constexpr int Port_Top = 92;
constexpr int Name_Label_Top = 124;
constexpr int Name_Top = 142;
constexpr int Progress_Top = 178;
constexpr int State_Top = 200;
constexpr int Button_Top = 226;
constexpr int Client_Height = Button_Top + Dialog_Button_Height + Dialog_Margin;
constexpr int Label_Height = 16;
constexpr int Field_Height = 22;
constexpr int List_Button_Size = 26;
constexpr int Read_Button_Width = 120;

QLabel* label(QWidget* parent, int top) {
    return Plain_Label(parent, Dialog_Margin, top, Client_Width - 2 * Dialog_Margin, Label_Height);
}

}  // namespace

// Hands what the sequence reports over to the window's thread.
class Read_Device_Dialog::Sink final : public updater::Status_Sink {
public:
    explicit Sink(Read_Device_Dialog* dialog) : dialog_(dialog) {}
    void Show_Status(int, int, int project) override {
        // Reports of other stages leave the line alone, so the boot text set by the click stays
        // until reading begins.
        if (project != updater::Stage_Reading) return;
        // The dialog is the context object, so the lambda runs on its thread; calling Show_State
        // directly would touch a label from the worker.
        QMetaObject::invokeMethod(dialog_, [d = dialog_] { d->Show_State(Text_State_Reading); }, Qt::QueuedConnection);
    }
    void progress(int percent) override {
        QMetaObject::invokeMethod(dialog_, [d = dialog_, percent] { d->PB_Read->setValue(percent); },
                                  Qt::QueuedConnection);
    }
    void retrying(const updater::Tarm_SER::Retry_Note&) override {}
    void error(const std::string&) override {}  // the outcome carries it

private:
    Read_Device_Dialog* dialog_;
};

Read_Device_Dialog::Read_Device_Dialog(App_Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("Read_Device_Dialog");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Each click copies Settings for its worker, so a change made during a read counts only for
    // the next one.
    Settings.make_port = platform::make_serial_port;

    const Title_Panel title = Make_Title_Panel(this, Client_Width);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;
    const int inner_width = Client_Width - 2 * Dialog_Margin;

    L_COM_Port = label(this, Port_Label_Top);
    CB_COM_Port = new QComboBox(this);
    CB_COM_Port->setGeometry(Dialog_Margin, Port_Top, inner_width - List_Button_Size - 8, Field_Height);
    L_COM_Port->setBuddy(CB_COM_Port);
    Btn_COM_List = new QToolButton(this);
    // The button is 26 pixels high beside a field of 22, so it starts 2 higher: 90 to 116 and 92
    // to 114 share the centre 103.
    Btn_COM_List->setGeometry(Client_Width - Dialog_Margin - List_Button_Size, Port_Top - 2, List_Button_Size,
                              List_Button_Size);
    Btn_COM_List->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Enter_Clicks(Btn_COM_List);

    L_Name = label(this, Name_Label_Top);
    E_Name = new QLineEdit(this);
    E_Name->setGeometry(Dialog_Margin, Name_Top, inner_width, Field_Height + 2);
    L_Name->setBuddy(E_Name);

    PB_Read = new QProgressBar(this);
    PB_Read->setGeometry(Dialog_Margin, Progress_Top, inner_width, 18);
    PB_Read->setRange(0, 100);
    L_State = label(this, State_Top);

    Btn_Read = new QPushButton(this);
    Btn_Cancel = new QPushButton(this);
    Btn_Cancel->setGeometry(Client_Width - Dialog_Margin - Dialog_Button_Width, Button_Top, Dialog_Button_Width,
                            Dialog_Button_Height);
    // Placed from Cancel's left edge, so Cancel must have its geometry first.
    Btn_Read->setGeometry(Btn_Cancel->x() - 8 - Read_Button_Width, Button_Top, Read_Button_Width,
                          Dialog_Button_Height);
    // Enter in the name field reads, as OK confirms the other dialogs; Escape leaves as Cancel does.
    Btn_Read->setDefault(true);

    setTabOrder(CB_COM_Port, Btn_COM_List);
    setTabOrder(Btn_COM_List, E_Name);
    setTabOrder(E_Name, Btn_Read);
    setTabOrder(Btn_Read, Btn_Cancel);

    connect(Btn_COM_List, &QToolButton::clicked, this, &Read_Device_Dialog::update_ComPort);
    connect(Btn_Read, &QPushButton::clicked, this, &Read_Device_Dialog::Btn_ReadClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &Read_Device_Dialog::reject);

    setFixedSize(Client_Width, Client_Height);
    Set_Lang();
}

Read_Device_Dialog::~Read_Device_Dialog() {
    // The worker holds a pointer to this dialog, so it must have ended before the members go.
    // Destroying a joinable std::thread would also terminate the program.
    stop_.request_stop();
    if (worker_.joinable()) worker_.join();
}

void Read_Device_Dialog::Set_Lang() {
    const auto text = [this](int index) { return to_qt(ctx_.lang.Text(index)); };
    setWindowTitle(text(Text_Caption));
    L_SW_Desc->setText(text(Text_Subtitle));
    L_COM_Port->setText(text(Text_COM_Port));
    CB_COM_Port->setAccessibleName(text(Text_COM_Port));
    Name_By_Hint(Btn_COM_List, text(Text_COM_List_Hint));
    L_Name->setText(text(Text_Name));
    E_Name->setAccessibleName(text(Text_Name));
    PB_Read->setAccessibleName(text(Text_Progress));
    Btn_Read->setText(text(Text_Read));
    Btn_Read->setToolTip(text(Text_Read_Hint));
    Btn_Cancel->setText(text(Text_Cancel));
    Btn_Cancel->setToolTip(text(Text_Cancel_Hint));
    // Repeats the current state in the new language; index 0 means no state and leaves the line
    // blank.
    L_State->setText(state_text_ ? text(state_text_) : QString());
}

void Read_Device_Dialog::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Resetting the form then would wipe the typed name and the progress of a running
    // read.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void Read_Device_Dialog::FormShow() {
    L_SW_Code->setText(to_qt(SW_Code));
    E_Name->clear();
    PB_Read->setValue(0);
    Show_State(0);
    Set_Busy(false);
    update_ComPort();
    if (CB_COM_Port->count() > 0) {
        CB_COM_Port->setFocus();
    } else {
        E_Name->setFocus();
    }
}

void Read_Device_Dialog::update_ComPort() {
    // List and vector are replaced together, which keeps every row number usable as an index into
    // ports_.
    ports_ = Fill_Port_List(CB_COM_Port, Find_COM_Ports);
}

void Read_Device_Dialog::Show_State(int text_index) {
    // The index is kept, not just the text, so that Set_Lang can translate the line again.
    state_text_ = text_index;
    L_State->setText(text_index ? to_qt(ctx_.lang.Text(text_index)) : QString());
}

void Read_Device_Dialog::Set_Busy(bool busy) {
    CB_COM_Port->setEnabled(!busy);
    Btn_COM_List->setEnabled(!busy);
    E_Name->setEnabled(!busy);
    Btn_Read->setEnabled(!busy);
    // The control that had the focus may just have been disabled; Cancel stays enabled in both
    // states.
    if (busy) Btn_Cancel->setFocus();
}

void Read_Device_Dialog::Btn_ReadClick() {
    if (reading()) return;
    // Taken exactly as typed, as New Configuration takes it.
    name_ = from_qt(E_Name->text());
    const New_Configuration checked = Check_Configuration_Name(ctx_.comon.Dir_Projects, name_);
    if (!checked.ok()) {
        ctx_.boxes.Error(ctx_.lang[checked.error_text]);
        return;
    }
    dir_conf_ = checked.Dir_Conf;
    // The suffix is added to the folder's path, so for a folder .../Pump the image lands in
    // .../Pump.image-read.bin, beside the folder and not inside it.
    image_file_ = dir_conf_ + ".image-read.bin";
    const std::string port = Chosen_Port(CB_COM_Port, ports_);
    PB_Read->setValue(0);
    Show_State(Text_State_Boot);
    Set_Busy(true);
    // A stop source cannot be reset once a stop was requested. Without a fresh one, a read started
    // after a cancelled one would be told to stop at once.
    stop_ = std::stop_source();
    // Port, settings, file and token are copied, so the worker reads no member that the window's
    // thread may change.
    worker_ = std::thread([this, port, settings = Settings, file = image_file_, stop = stop_.get_token()] {
        Sink sink(this);
        const updater::Sequence_Outcome outcome = updater::Read_Bank(port, file, settings, sink, stop);
        // Posted last, after the reports the worker itself has queued, so no late progress or
        // state overwrites what Read_Ended shows.
        QMetaObject::invokeMethod(this, [this, outcome] { Read_Ended(outcome); }, Qt::QueuedConnection);
    });
}

void Read_Device_Dialog::reject() {
    if (!reading()) {
        QDialog::reject();
        return;
    }
    // The read stops after the frame in flight; the dialog closes when the worker has ended.
    stop_.request_stop();
    Show_State(Text_State_Stopping);
}

void Read_Device_Dialog::Fail(const std::string& why) {
    // The inputs are enabled first, because a disabled name field could not take the focus below.
    Set_Busy(false);
    Show_State(0);
    ctx_.boxes.Error(ctx_.lang.Text(Text_Read_Failed) + why);
    E_Name->setFocus();
}

void Read_Device_Dialog::Read_Ended(const updater::Sequence_Outcome& outcome) {
    // The worker has nothing left to do after posting this call, so the join is short. It makes
    // reading() false again.
    worker_.join();
    const auto remove_image = [this] {
        std::error_code ignored;
        std::filesystem::remove(utf8_path(image_file_), ignored);
    };
    // Tested before the outcome: a cancel wins even if the read completed in the meantime, and the
    // image is then dropped without a message.
    if (stop_.stop_requested()) {
        remove_image();
        Set_Busy(false);
        QDialog::reject();
        return;
    }
    if (!outcome.read_ok()) {
        remove_image();
        // These two results have a translated text. Others show the outcome's own error or, if
        // that is empty, the status text of the stage reached.
        if (outcome.init == updater::Init_Not_Found) return Fail(ctx_.lang.Text(Text_Not_Found));
        if (outcome.init == updater::Init_Protection) return Fail(ctx_.lang.Text(Text_Protection));
        return Fail(outcome.error.empty() ? updater::proj_status(outcome.project).text : outcome.error);
    }
    const auto bytes = read_file(image_file_);
    // The content is in memory now, or the reading failed, so none of the returns below has to
    // remove the file.
    remove_image();
    if (!bytes) return Fail(bytes.message());
    const auto imported = bank::Import_Bank(bytes.value());
    if (!imported) return Fail(imported.message());
    // Not sent through Fail, since the message opens with the text for a failed write instead of a
    // failed read.
    if (Result written = bank::Write_Configuration(imported.value(), dir_conf_); !written) {
        Set_Busy(false);
        Show_State(0);
        ctx_.boxes.Error(ctx_.lang.Text(Text_Write_Failed) + written.message());
        return;
    }
    Comon& c = ctx_.comon;
    // The shared context changes only after the folder is written, so a failure leaves the former
    // configuration open. Set_Files gets c with the new folder already in it.
    c.Conf_Name = name_;
    c.Dir_Conf = dir_conf_;
    Set_Files(c);
    Set_Busy(false);
    accept();
}

}  // namespace fw
