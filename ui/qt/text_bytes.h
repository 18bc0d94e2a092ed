#pragma once

#include <QString>
#include <string>
#include <string_view>

// The one place where the program's byte strings meet Qt's text. The settings logic keeps
// the user's text as UTF-8 (it converts the file's own encoding) and paths as the file
// system's bytes; widgets show QString. Well-formed text converts both ways without loss.
namespace text_bytes {

// Text for display from UTF-8; an ill-formed sequence (as in a path) shows as U+FFFD.
QString ToText(std::string_view bytes);

// The rate box's text from the settings logic's: UTF-8 that may hold, in the three bytes
// ToBytes gives them, lone surrogates read from a UTF-16LE file, which become the lone code
// units again, so that an unedited rate goes back unit for unit.
QString RateToText(std::string_view bytes);

// Typed text as UTF-8, for the settings logic. A lone surrogate, which no UTF-8 can hold,
// gives bytes that are not UTF-8 (never "?"), so that the settings logic refuses them.
std::string ToBytes(const QString& text);

// The file system's bytes for a file name.
std::string PathToBytes(const QString& path);

} // namespace text_bytes
