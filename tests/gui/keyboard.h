#pragma once
// Driving windows by keyboard alone, as a user without a mouse does: keys go where the focus is,
// Tab walks the controls, and a window's Tab order can be read and compared with its layout.
#include <functional>
#include <string>
#include <vector>

#include <QString>
#include <Qt>

class QWidget;

namespace fw::test {

// The widget that has the keyboard focus (null when none has it).
QWidget* Focused();

// Presses and releases a key where the focus is (or on the active window when no widget has the
// focus), shortcuts included.
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Types the text where the focus is.
void Type(const QString& text);

// Makes the window the active one, so it takes keys.
void Activate(QWidget* window);

// Moves the focus on as a keyboard user does: Tab, or Ctrl+Tab out of a control that keeps Tab for
// itself (a table walking its cells, a text box), as in Qt's own and KDE's windows.
void Next_Control();

// Moves the focus on (Next_Control) until `target` has it; false when a whole round never reaches it.
bool Tab_To(QWidget* target);

// The widgets the focus visits in the window by Next_Control, once round, starting from the
// focused one; it ends early where a control keeps the focus.
std::vector<QWidget*> Tab_Chain(QWidget* window);

// Each Tab step of the window that goes against the order the controls stand in (left to right
// along a row, rows from the top; a step up is right only into a new column on the right), as
// "from -> to".
std::vector<std::string> Tab_Steps_Against_Layout(QWidget* window);

// Lets the event loop run until `done` holds or `limit_ms` has passed; true when it holds. For
// what a key starts later (a shortcut clicks its button a moment after the key).
bool Wait_Until(const std::function<bool()>& done, int limit_ms = 5000);

// "Class name 'text'" of a widget, for messages.
std::string Describe(const QWidget* widget);

}  // namespace fw::test
