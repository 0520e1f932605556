// USB_38104_Update: the serial updater. Started with the port, four stage tokens and two files. Its
// exit code says whether every requested stage ended "OK" (0) or not (1).
#include <QApplication>

#include "Unit1.h"
#include "serial_port.h"
#include "stop_requests.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // As when the user closes the window: the transfer stops after the frame in flight, the port is
    // closed and no read-back copy stays behind. An error box still open is closed with it.
    fw::Stop_Requests stop_requests(fw::End_As_Closed);
    // The desktop session ends: the session manager ends the program after this.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [] { fw::End_As_Closed(); });

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    fw::updater::Sequence_Settings settings;
    settings.make_port = fw::platform::make_serial_port;
    fw::updater::Qt_Message_Box boxes;
    fw::updater::TFUpdate form(arguments, settings, boxes);
    if (form.ends_at_once()) return form.finish();
    form.show();
    QApplication::exec();
    return form.finish();
}
