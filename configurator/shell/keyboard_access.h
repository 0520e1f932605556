#pragma once
// Keyboard and screen-reader habits the configurator's windows share: picture buttons named by
// their hint, and tool buttons that answer Enter as push buttons do.
#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QString>

namespace fw {

// A picture-only button shows its hint as a tooltip and is read out by it.
inline void Name_By_Hint(QAbstractButton* button, const QString& hint) {
    button->setToolTip(hint);
    button->setAccessibleName(hint);
}

namespace detail {

class Enter_Clicks_Filter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        static_cast<QAbstractButton*>(watched)->click();
        return true;
    }
};

}  // namespace detail

// Tool buttons take Space only; with this, a focused one answers Enter too, and takes the focus by
// Tab, like every other button of the windows.
inline void Enter_Clicks(QAbstractButton* button) {
    button->setFocusPolicy(Qt::StrongFocus);
    button->installEventFilter(new detail::Enter_Clicks_Filter(button));
}

}  // namespace fw
