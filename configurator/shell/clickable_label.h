#pragma once
// A label (text or picture) that reports a click, for the flag pictures and names of the options
// dialog and the logo and web address of the About box.
#include <QLabel>
#include <QMouseEvent>

namespace fw {

class Clickable_Label : public QLabel {
    Q_OBJECT
public:
    explicit Clickable_Label(QWidget* parent) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
        QLabel::mouseReleaseEvent(event);
    }
};

}  // namespace fw
