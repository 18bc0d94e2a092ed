#pragma once

#include "app/common/error_message.h"

#include <QString>
#include <functional>
#include <string>

// The box in which the program shows an error to the user.
namespace error_display {

// The message as the box shows it, by the final-period rule that both front ends share.
using error_message::WithFinalPeriod;

// Shows `message` (with the final-period rule) in a box with the error icon and one OK
// button, modal to the whole application and captioned `title`; returns once it is closed.
void Show(const QString& title, const std::string& message);

// Stands in for the box, for tests: it gets the caption and the text instead.
using Presenter = std::function<void(const QString& caption, const QString& text)>;

// Installs `presenter` in place of the box; an empty one brings the box back.
void SetPresenter(Presenter presenter);

} // namespace error_display
