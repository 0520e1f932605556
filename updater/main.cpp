// USB_38104_Update: the serial updater. Started with the port, four stage tokens and two files; the
// caller only waits for it to end, so the exit code is always 0.
#include <QApplication>

#include "Unit1.h"
#include "serial_port.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    fw::updater::Sequence_Settings settings;
    settings.make_port = fw::platform::make_serial_port;
    fw::updater::Qt_Message_Box boxes;
    fw::updater::TFUpdate form(arguments, settings, boxes);
    if (form.ends_at_once()) return 0;
    form.show();
    QApplication::exec();
    return 0;
}
