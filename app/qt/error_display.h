#pragma once

#include <QString>
#include <functional>
#include <string>

// The box in which the program shows an error to the user.
namespace error_display {

// The message as the box shows it: a "." is added where the message is not empty and its
// last byte, read as unsigned, lies above "." itself (0x2E). So a message that ends in a
// letter, a digit, "?" or ":" gains one, and one that ends in ".", "!", ")" or a space
// does not.
std::string WithFinalPeriod(std::string message);

// Shows `message` (with the final-period rule) in a box with the error icon and one OK
// button, modal to the whole application and captioned `title`; returns once it is closed.
void Show(const QString& title, const std::string& message);

// Stands in for the box, for tests: it gets the caption and the text instead.
using Presenter = std::function<void(const QString& caption, const QString& text)>;

// Installs `presenter` in place of the box; an empty one brings the box back.
void SetPresenter(Presenter presenter);

} // namespace error_display
