// Framewright_NMEA2000_Modbus_Slave: the configurator. The main window runs the start-up and
// creates every dialog; the message loop is the only loop.
#include <QApplication>
#include <QDir>

#include "UFramewrightFirmWare.h"
#include "qt_message_boxes.h"
#include "stop_requests.h"
#include "ui_common.h"

int main(int argc, char** argv) {
    QApplication app = fw::Make_Application(argc, argv);
    fw::Apply_Application_Style(app);
    // SIGTERM, SIGINT or the end of the desktop session: as when the user closes the window, the
    // settings are written. A box still open is closed with it; one shown at start-up lets the
    // start-up end, and the main window is then closed in turn (by the main window, which waits for
    // an updater it started).
    fw::TFFramewrightFirmWare* started_window = nullptr;
    const auto stop = [&started_window] {
        if (started_window != nullptr) {
            started_window->Stop_Request();
        } else {
            fw::End_As_Closed();
        }
    };
    fw::Stop_Requests stop_requests(stop);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, stop);

    fw::Comon comon;
    fw::Language_Table lang;
    fw::Qt_Message_Boxes boxes;
    fw::App_Context ctx{comon, lang, boxes, {}};

    // Qt gives the folder with '/' on Windows too; every path a message shows is made from it.
    fw::TFFramewrightFirmWare main_window(ctx,
                                          fw::from_qt(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
    started_window = &main_window;
    main_window.show();
    return app.exec();
}
