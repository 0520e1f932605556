#pragma once
// Small pieces every configurator window shares: text conversion between the core's UTF-8 and Qt,
// the title strip that shows SW_Code and the dialog's subtitle, and the application's look.
#include <string>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QStyleFactory>

#include "UComon.h"

namespace fw {

inline QString to_qt(const std::string& text) { return QString::fromStdString(text); }
inline std::string from_qt(const QString& text) { return text.toStdString(); }

// The windows were laid out in pixels for an 11-pixel font; one fixed size and style keep every
// control where it was placed, whatever the desktop's theme.
inline constexpr int Font_Pixel_Size = 11;
// The title of the message boxes.
inline constexpr const char* Message_Box_Title = "Framewright";
inline constexpr int Title_Panel_Height = 64;
// OK / Cancel and the space around a dialog's controls.
inline constexpr int Dialog_Margin = 12;
inline constexpr int Dialog_Button_Width = 80;
inline constexpr int Dialog_Button_Height = 26;

// The platform's own user-interface family (Segoe UI on Windows), at the size the layouts were
// made for. No display name is set: the desktop would append it to every window title.
inline void Apply_Application_Style(QApplication& app) {
    if (QStyle* fusion = QStyleFactory::create("Fusion")) app.setStyle(fusion);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(Font_Pixel_Size);
    app.setFont(font);
}

// Held while the QApplication is made. On Linux Qt would run GLib's event loop, which makes a
// system call for every event posted: showing a dialog posts one per control, and that was a third
// of what opening a full frame table cost. Qt's own loop wakes once per batch, as the Windows build
// does; nothing in the configurator needs GLib. The loop is chosen as the application is made, so
// the variable goes again afterwards: programs started later (the updater, a web browser) get the
// environment as it was. A QT_NO_GLIB the user set is left as it is.
class Qt_Event_Loop_Choice {
public:
    Qt_Event_Loop_Choice() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
        set_ = qEnvironmentVariableIsEmpty("QT_NO_GLIB");
        if (set_) qputenv("QT_NO_GLIB", "1");
#endif
    }
    ~Qt_Event_Loop_Choice() {
        if (set_) qunsetenv("QT_NO_GLIB");
    }
    Qt_Event_Loop_Choice(const Qt_Event_Loop_Choice&) = delete;
    Qt_Event_Loop_Choice& operator=(const Qt_Event_Loop_Choice&) = delete;

private:
    bool set_ = false;
};

// The application as the configurator makes it: on Qt's own event loop (above).
inline QApplication Make_Application(int& argc, char** argv) {
    const Qt_Event_Loop_Choice loop;
    return QApplication(argc, argv);
}

// Whether the desktop's own file dialog can run: GTK's (Qt's GTK theme on Linux) answers only while
// GLib's event loop turns, so on Qt's own loop the file dialog is Qt's.
inline bool Native_File_Dialog_Runs() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    return loop != nullptr && loop->inherits("QEventDispatcherGlib");
#else
    return true;
#endif
}

// A link in a label that the keyboard reaches (the label takes Qt::LinksAccessibleByKeyboard). An
// unseen zero-width space stands before it: going back from a link that starts its label, Qt 6.4
// finds the same link again, so Shift+Tab never left the label.
inline QString Link_Html(const QString& href, const QString& text) {
    return QStringLiteral("&#8203;<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), text.toHtmlEscaped());
}

// A label that shows its text as it stands (plain text: a language file or a document may hold
// characters Qt would take for markup), placed when a size is given.
inline QLabel* Plain_Label(QWidget* parent, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}
inline QLabel* Plain_Label(QWidget* parent, int left, int top, int width, int height, const QString& text = {}) {
    QLabel* l = Plain_Label(parent, text);
    l->setGeometry(left, top, width, height);
    return l;
}

struct Title_Panel {
    QFrame* panel = nullptr;
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
};

inline QFont Title_Code_Font() {
    QFont f = QApplication::font();
    f.setPixelSize(24);
    f.setBold(true);
    return f;
}

inline QFont Title_Desc_Font() {
    QFont f = QApplication::font();
    f.setBold(true);
    return f;
}

inline void Make_Title_Label(QLabel* label, const QFont& font) {
    label->setFont(font);
    label->setStyleSheet("color: #707070;");
}

// The white strip across the top of a dialog: SW_Code large, the subtitle below it.
inline Title_Panel Make_Title_Panel(QWidget* parent, int width) {
    Title_Panel t;
    t.panel = new QFrame(parent);
    t.panel->setObjectName("Title_Panel");
    t.panel->setStyleSheet("#Title_Panel { background: white; border-bottom: 1px solid #c8c8c8; }");
    t.panel->setGeometry(0, 0, width, Title_Panel_Height);
    t.panel->setFixedHeight(Title_Panel_Height);
    t.L_SW_Code = new QLabel(to_qt(SW_Code), t.panel);
    Make_Title_Label(t.L_SW_Code, Title_Code_Font());
    t.L_SW_Code->setGeometry(12, 6, width - 24, 30);
    t.L_SW_Desc = new QLabel(t.panel);
    Make_Title_Label(t.L_SW_Desc, Title_Desc_Font());
    t.L_SW_Desc->setGeometry(12, 40, width - 24, 16);
    return t;
}

}  // namespace fw
