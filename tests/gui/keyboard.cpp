#include "keyboard.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

namespace fw::test {

namespace {

constexpr int Longest_Round = 200;  // Tab presses before a round counts as endless

QWidget* key_target() {
    if (QWidget* focused = QApplication::focusWidget()) return focused;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

QRect place_in(const QWidget* widget, const QWidget* window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

bool same_row(const QRect& a, const QRect& b) {
    const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
    return overlap * 2 >= std::min(a.height(), b.height());
}

// Visual order: a step along a row goes right, a step to another row goes down, or up into a new
// column that stands right of where the focus was.
bool follows_layout(const QRect& from, const QRect& to) {
    if (same_row(from, to)) return to.center().x() > from.center().x();
    if (to.center().y() > from.center().y()) return true;
    return to.left() > from.right();
}

// A table that walks its cells by Tab, or a text box that types it, keeps Tab for itself.
bool takes_tab(const QWidget* widget) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) return view->tabKeyNavigation();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->tabChangesFocus();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->tabChangesFocus();
    return false;
}

}  // namespace

QWidget* Focused() { return QApplication::focusWidget(); }

void Press(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = key_target();
    if (!target) {
        ADD_FAILURE() << "no window takes keys";
        return;
    }
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

void Type(const QString& text) {
    QWidget* target = key_target();
    if (!target) {
        ADD_FAILURE() << "no window takes keys";
        return;
    }
    QTest::keyClicks(target, text);
}

void Activate(QWidget* window) {
    // The offscreen platform hands out activation late: a dialog that was shown and closed again
    // at once may still take it after this window. Asked again until it stays.
    for (int tries = 0; tries < 100; ++tries) {
        window->activateWindow();
        QTest::qWait(10);
        if (QApplication::activeWindow() == window) return;
    }
    ADD_FAILURE() << Describe(window) << " does not become active";
}

void Next_Control() { Press(Qt::Key_Tab, takes_tab(Focused()) ? Qt::ControlModifier : Qt::NoModifier); }

bool Tab_To(QWidget* target) {
    for (int i = 0; i < Longest_Round && Focused() != target; ++i) Next_Control();
    return Focused() == target;
}

std::vector<QWidget*> Tab_Chain(QWidget* window) {
    Activate(window);
    if (!Focused() || Focused()->window() != window) QTest::keyClick(window, Qt::Key_Tab);
    std::vector<QWidget*> round;
    QWidget* const start = Focused();
    if (!start) return round;
    do {
        QWidget* const from = Focused();
        round.push_back(from);
        Next_Control();
        if (Focused() == from) break;  // the focus is caught: nothing beyond it is reached
    } while (Focused() != start && Focused() && round.size() < static_cast<std::size_t>(Longest_Round));
    return round;
}

std::vector<std::string> Tab_Steps_Against_Layout(QWidget* window) {
    const std::vector<QWidget*> round = Tab_Chain(window);
    // Tab goes round: the step from the last control back to the first is not a step of the order.
    // The round is read from the place where it breaks the layout least.
    std::vector<std::string> least;
    for (std::size_t first = 0; first < round.size(); ++first) {
        std::vector<std::string> wrong;
        for (std::size_t i = 1; i < round.size(); ++i) {
            QWidget* from = round[(first + i - 1) % round.size()];
            QWidget* to = round[(first + i) % round.size()];
            if (!follows_layout(place_in(from, window), place_in(to, window))) {
                wrong.push_back(Describe(from) + " -> " + Describe(to));
            }
        }
        if (first == 0 || wrong.size() < least.size()) least = wrong;
    }
    return least;
}

bool Wait_Until(const std::function<bool()>& done, int limit_ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit_ms) return false;
        QTest::qWait(5);
    }
    return true;
}

std::string Describe(const QWidget* widget) {
    if (!widget) return "nothing";
    QString text;
    if (const auto* b = qobject_cast<const QAbstractButton*>(widget)) text = b->text().isEmpty() ? b->toolTip() : b->text();
    if (const auto* l = qobject_cast<const QLabel*>(widget)) text = l->text();
    if (const auto* g = qobject_cast<const QGroupBox*>(widget)) text = g->title();
    if (text.isEmpty()) text = widget->accessibleName();
    std::string out = widget->metaObject()->className();
    if (!widget->objectName().isEmpty()) out += " " + widget->objectName().toStdString();
    if (!text.isEmpty()) out += " '" + text.toStdString() + "'";
    return out;
}

}  // namespace fw::test
