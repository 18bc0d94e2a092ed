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

    // Shows `text`, and announces it where the label is on the screen; a text shown before
    // the window appears is read with the window instead.
    void ShowStatus(const QString& text);
};
