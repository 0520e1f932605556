#pragma once
// Notes each of the given dialogs that is shown and closes it at once, as Cancel would, so a test
// can press a button or a key and see which dialog it opened.
#include <vector>

#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QObject>

namespace fw::test {

class Dialog_Recorder : public QObject {
public:
    explicit Dialog_Recorder(const std::vector<QDialog*>& dialogs) {
        for (QDialog* d : dialogs) d->installEventFilter(this);
    }

    std::vector<QDialog*> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialog = static_cast<QDialog*>(watched);
            shown.push_back(dialog);
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace fw::test
