#include "ui/qt/status_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>

namespace {

// The status line as assistive technology sees it: a notification whose name is the text.
class StatusAccessible : public QAccessibleWidget {
public:
    explicit StatusAccessible(StatusLabel* label)
        : QAccessibleWidget(label, QAccessible::Notification) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* AccessibleFor(const QString& className, QObject* object) {
    if (className != QLatin1StringView(StatusLabel::staticMetaObject.className()))
        return nullptr;
    return new StatusAccessible(static_cast<StatusLabel*>(object));
}

} // namespace

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(AccessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
}

void StatusLabel::ShowStatus(const QString& text) {
    setText(text);
    if (isVisible())
        Announce();
    else
        announceOnActivation_ = true;
}

// The text shown before the window appeared is announced once the window is active, after
// Qt has told where the focus is: Orca reads the window and the focused box first.
bool StatusLabel::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && announceOnActivation_) {
        announceOnActivation_ = false;
        QMetaObject::invokeMethod(this, &StatusLabel::Announce, Qt::QueuedConnection);
    }
    return QLabel::event(event);
}

// Each time, also for the same text again: a second Update that succeeds again is news.
void StatusLabel::Announce() {
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
