/*
 * Finds controls that a screen reader could not name and texts too long for their place, by
 * reading a live Qt window. One half flattens the accessibility tree into records, which the name
 * check then filters. The other visits the child widgets and hands them to a checker for their
 * class, which compares the room a text needs with the room it has. Findings are strings appended
 * to one vector, so an empty result means nothing was found. Sizes are read as they stand, so the
 * window must be laid out first, and tab pages have to be brought forward in turn to be covered.
 */
#include "window_checks.h"

#include <utility>

#include <QAbstractButton>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace fw::test {

namespace {

constexpr int Deepest_Tree = 30;  // a walk deeper than this is a cycle in the tree

// Extends the parent's path by one step, as in "QDialog setup / QLineEdit host". An object without
// a QObject behind it has no class name to show, so its role number stands in. The interface must
// not be null; walk checks that first.
std::string where_of(const QAccessibleInterface* iface, const std::string& parent) {
    std::string out = parent.empty() ? std::string() : parent + " / ";
    if (QObject* o = iface->object()) {
        out += o->metaObject()->className();
        if (!o->objectName().isEmpty()) out += " " + o->objectName().toStdString();
    } else {
        out += "role " + std::to_string(iface->role());
    }
    return out;
}

// Records a parent before its children. The early return also skips everything below an invisible
// object. The window has depth 0, so objects at depth 30 are still recorded and deeper ones are
// dropped without a message.
void walk(QAccessibleInterface* iface, const std::string& parent, int depth, std::vector<Accessible_Object>& out) {
    if (!iface || !iface->isValid() || iface->state().invisible || depth > Deepest_Tree) return;
    const std::string where = where_of(iface, parent);
    out.push_back({iface->role(), iface->text(QAccessible::Name), where, iface});
    for (int i = 0; i < iface->childCount(); ++i) walk(iface->child(i), where, depth + 1, out);
}

bool needs_name(QAccessible::Role role) {
    switch (role) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::EditableText:
        case QAccessible::List:
        case QAccessible::ComboBox:
        case QAccessible::SpinBox:
        case QAccessible::PageTab:
        case QAccessible::Link:
        case QAccessible::Table:
            return true;
        default:
            return false;
    }
}

// Screen readers name a control by the label that points at it when it has no name of its own;
// Qt on Linux names a combo box by its current item and relates the label.
QString labelled_by(QAccessibleInterface* iface) {
    // Each entry pairs a related object with the relation; asking for Label yields the objects
    // that label this one. The first with a non-empty name wins.
    for (const auto& [other, relation] : iface->relations(QAccessible::Label)) {
        (void)relation;
        if (other && !other->text(QAccessible::Name).isEmpty()) return other->text(QAccessible::Name);
    }
    return {};
}

// With the mnemonic flag "&Save" is measured as "Save", as it is drawn. For a text with line
// breaks the widest line counts.
int text_width(const QWidget* w, const QString& text) {
    return w->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

std::string clipped(const QWidget* w, const QString& text, int need, int room) {
    return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + " '" + text.toStdString() +
           "' needs " + std::to_string(need) + " px, has " + std::to_string(room);
}

void check_label(const QLabel* l, std::vector<std::string>& out) {
    if (l->text().isEmpty()) return;
    // A wrapped label breaks its lines to suit its width, so the height those lines need is what
    // shows a cut.
    if (l->wordWrap()) {
        const int need = l->heightForWidth(l->width());
        if (need > l->height()) out.push_back(clipped(l, l->text(), need, l->height()) + " (height, wrapped)");
        return;
    }
    // The size hint includes the label's margins and frame, so it is compared with the whole
    // widget. One label can give two findings, width and height.
    const QSize need = l->sizeHint();
    if (need.width() > l->width()) out.push_back(clipped(l, l->text(), need.width(), l->width()));
    if (need.height() > l->height()) out.push_back(clipped(l, l->text(), need.height(), l->height()) + " (height)");
}

void check_button(const QAbstractButton* b, std::vector<std::string>& out) {
    if (b->text().isEmpty()) return;
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    option.icon = b->icon();
    option.iconSize = b->iconSize();
    // The style gives a separate contents rectangle for each kind of button; for check boxes and
    // radio buttons it leaves out the indicator.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(b)) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(b)) {
        contents = QStyle::SE_RadioButtonContents;
    } else if (const auto* push = qobject_cast<const QPushButton*>(b)) {
        if (push->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
        if (push->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
    } else {
        return;  // tool buttons here show pictures only
    }
    const int room = b->style()->subElementRect(contents, &option, b).width();
    // An icon takes its width plus 4 px from the text: a 50 px text beside a 16 px icon needs 70.
    const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    const int need = text_width(b, b->text()) + icon;
    if (need > room) out.push_back(clipped(b, b->text(), need, room));
}

void check_group(const QGroupBox* g, std::vector<std::string>& out) {
    if (g->title().isEmpty()) return;
    QStyleOptionGroupBox option;
    option.initFrom(g);
    option.text = g->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
    // QRect::right() is the last pixel inside, hence >= here and + 1 in the message. A title from
    // 9 that is 100 wide ends at 108: it fits a box of 109, while one of 108 is reported as
    // needing 109.
    if (label.right() >= g->width()) out.push_back(clipped(g, g->title(), label.right() + 1, g->width()));
}

void check_tabs(const QTabBar* bar, std::vector<std::string>& out) {
    for (int i = 0; i < bar->count(); ++i) {
        // As the tab bar sizes a tab: its text and the style's room on both sides.
        const int need = text_width(bar, bar->tabText(i)) + bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        if (need > bar->tabRect(i).width()) out.push_back(clipped(bar, bar->tabText(i), need, bar->tabRect(i).width()));
    }
}

// A column header's text within its section, on as many lines as the header allows when it wraps.
void check_header(const QHeaderView* header, std::vector<std::string>& out) {
    if (header->orientation() != Qt::Horizontal || !header->model()) return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const bool wraps = (header->defaultAlignment() & Qt::TextWordWrap) != 0;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section)) continue;
        const QString text = header->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        // The margin lies on both sides: a section of 100 px with a margin of 4 leaves 92 for
        // text.
        const int width = header->sectionSize(section) - 2 * margin;
        const int height = header->height() - 2 * margin;
        // The height of 10000 leaves wrapped lines free to run on, so the result is the height
        // they really need. A single word wider than the section cannot wrap and shows up in the
        // width.
        const QRect need = header->fontMetrics().boundingRect(QRect(0, 0, width, 10000),
                                                             wraps ? Qt::TextWordWrap : Qt::TextSingleLine, text);
        if (need.width() > width || need.height() > height) {
            out.push_back(clipped(header, text, need.width(), width) + " (column " + std::to_string(section) + ", " +
                          std::to_string(need.height()) + " px high, has " + std::to_string(height) + ")");
        }
    }
}

// Every item of a combo box fits its field, whichever is chosen.
void check_combo(const QComboBox* combo, std::vector<std::string>& out) {
    // An editable combo box shows its text in a line edit, which scrolls.
    if (combo->isEditable()) return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    const int room =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        const int icon = combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4;
        const int need = text_width(combo, text) + icon;
        if (need > room) out.push_back(clipped(combo, text, need, room));
    }
}

}  // namespace

// The window itself is the first record. If it is not shown, the walk stops there and the list is
// empty, so show the window before trusting an empty result.
std::vector<Accessible_Object> Accessible_Objects(QWidget* window) {
    std::vector<Accessible_Object> out;
    walk(QAccessible::queryAccessibleInterface(window), {}, 0, out);
    return out;
}

std::vector<std::string> Unnamed_Controls(QWidget* window) {
    std::vector<std::string> out;
    for (const Accessible_Object& o : Accessible_Objects(window)) {
        // A name of blanks counts as no name.
        if (!needs_name(o.role) || !o.name.trimmed().isEmpty()) continue;
        if (o.role == QAccessible::ComboBox && !labelled_by(o.iface).trimmed().isEmpty()) continue;
        out.push_back(o.where);
    }
    return out;
}

std::vector<std::string> Clipped_Texts(QWidget* window) {
    std::vector<std::string> out;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (const QWidget* w : widgets) {
        // findChildren also returns the contents of child dialogs, which belong to another window.
        // isVisibleTo asks whether the widget would show if the window did, so it leaves out tab
        // pages that are not in front but does not need the window on screen.
        if (w->window() != window || !w->isVisibleTo(window)) continue;
        // None of these classes derives from another, so at most one check runs for a widget.
        if (const auto* l = qobject_cast<const QLabel*>(w)) check_label(l, out);
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) check_button(b, out);
        if (const auto* g = qobject_cast<const QGroupBox*>(w)) check_group(g, out);
        if (const auto* t = qobject_cast<const QTabBar*>(w)) check_tabs(t, out);
        if (const auto* h = qobject_cast<const QHeaderView*>(w)) check_header(h, out);
        if (const auto* c = qobject_cast<const QComboBox*>(w)) check_combo(c, out);
    }
    return out;
}

// Tab widgets are stepped through one at a time, not in combination: two with 3 and 2 pages give 5
// runs of the check, not 6.
void For_Each_Page(QWidget* window, const std::function<void()>& check) {
    QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
    // Dialogs are children of the main window, but windows of their own.
    tabs.removeIf([window](const QTabWidget* t) { return t->window() != window; });
    if (tabs.isEmpty()) {
        check();
        return;
    }
    for (QTabWidget* t : tabs) {
        const int shown = t->currentIndex();
        for (int i = 0; i < t->count(); ++i) {
            t->setCurrentIndex(i);
            check();
        }
        // Puts the page back before the next tab widget has its turn, so the window ends on the
        // pages it started with.
        t->setCurrentIndex(shown);
    }
}

}  // namespace fw::test
