/*
 * Turns mouse releases and activation keys into the one signal clicked, and offers the same action
 * to screen readers. The label's Keyboard setting decides focus, key handling and the accessible
 * button together, so a mouse-only label stays out of all three. The accessible side hangs on a
 * factory that the first label installs.
 */
#include "clickable_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace fw {

namespace {

// What screen readers see of a reachable label: a button, named by its accessible name or its
// text, that their "press" action clicks.
class Clickable_Label_Accessible final : public QAccessibleWidget {
public:
    explicit Clickable_Label_Accessible(Clickable_Label* label) : QAccessibleWidget(label, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        // An accessible name set by the owner wins; without one the visible text serves.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return label()->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return QStringList(pressAction()) + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            emit label()->clicked();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    Clickable_Label* label() const { return static_cast<Clickable_Label*>(widget()); }
};

QAccessibleInterface* accessible_for(const QString& class_name, QObject* object) {
    // Qt may also ask for base classes and for other widgets. A null answer passes the request on,
    // and a mouse-only label then gets Qt's ordinary interface.
    if (class_name != QLatin1String(Clickable_Label::staticMetaObject.className())) return nullptr;
    auto* label = qobject_cast<Clickable_Label*>(object);
    return label && label->keyboard_reachable() ? new Clickable_Label_Accessible(label) : nullptr;
}

}  // namespace

Clickable_Label::Clickable_Label(QWidget* parent, Keyboard keyboard) : QLabel(parent), keyboard_(keyboard) {
    // A static initialiser runs once, so the factory is not installed again for each label.
    static const bool factory_installed = [] {
        QAccessible::installFactory(accessible_for);
        return true;
    }();
    (void)factory_installed;
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(keyboard_reachable() ? Qt::StrongFocus : Qt::NoFocus);
}

void Clickable_Label::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the label cancels the click, as with a push button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void Clickable_Label::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool activates = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
    // Enter on the number pad carries KeypadModifier, so that one is ignored; Ctrl+Enter is not
    // taken. Accepting the event keeps Enter from also pressing the dialog's default button.
    if (keyboard_reachable() && activates && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void Clickable_Label::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    // A label draws no focus of its own: without this the keyboard user would not see where Tab went.
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

}  // namespace fw
