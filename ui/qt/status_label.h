#pragma once

#include <QLabel>

// The window's status line. A screen reader hears each text shown in it while the window is
// open, with the focus left where it is (in the rate box as a rule): it is offered to
// assistive technology as a notification, and showing a text raises the notification's
// "shown" event, which Orca speaks whatever has the focus. A change of a plain label's text
// is not spoken: Orca drops name changes of labels.
class StatusLabel : public QLabel {
    Q_OBJECT

public:
    explicit StatusLabel(QWidget* parent = nullptr);

    // Shows `text`, and announces it: at once while the window is on the screen, otherwise
    // once it has appeared and become active.
    void ShowStatus(const QString& text);

protected:
    bool event(QEvent* event) override;

private:
    void Announce();

    bool announceOnActivation_ = false;
};
