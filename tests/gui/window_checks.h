#pragma once
// Checks that hold for every window, whichever it is: what a screen reader meets has a name, and
// no text is cut off. They walk the window as it is, so dialogs added later are covered as well.
#include <functional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QString>

class QWidget;

namespace fw::test {

// One object a screen reader meets in a window.
struct Accessible_Object {
    QAccessible::Role role;
    QString name;
    std::string where;  // its class and object names, from the window down
    QAccessibleInterface* iface;  // Qt's, valid while the object lives
};

// Every object of the window that is shown, walked through QAccessible as a screen reader walks it
// (objects marked invisible, and what they hold, are left out).
std::vector<Accessible_Object> Accessible_Objects(QWidget* window);

// The shown buttons, check boxes, edits, lists and tabs of the window that have no name for a
// screen reader (a combo box may take it from the label that names it, as screen readers do).
std::vector<std::string> Unnamed_Controls(QWidget* window);

// The shown labels, buttons, check boxes, group box titles and tabs of the window whose text is
// wider (or, wrapped, taller) than the room it has.
std::vector<std::string> Clipped_Texts(QWidget* window);

// Runs `check` with each page of the window's tab widgets in front in turn (once when it has none).
void For_Each_Page(QWidget* window, const std::function<void()>& check);

}  // namespace fw::test
