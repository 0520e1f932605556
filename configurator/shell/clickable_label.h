#pragma once
// A label (text or picture) that reports a click, for the flag pictures and names of the options
// dialog and the logo and web address of the About box. One that the keyboard reaches takes the
// focus by Tab, answers Space and Enter, and is a button to screen readers, named by its text.
#include <QLabel>

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

namespace fw {

class Clickable_Label : public QLabel {
    Q_OBJECT
public:
    // A picture beside a reachable label that does the same stays for the mouse only, so Tab and
    // screen readers meet each action once.
    enum class Keyboard { reachable, mouse_only };

    explicit Clickable_Label(QWidget* parent, Keyboard keyboard = Keyboard::reachable);

    bool keyboard_reachable() const { return keyboard_ == Keyboard::reachable; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Keyboard keyboard_;
};

}  // namespace fw
