#pragma once

#include <QString>
#include <string>
#include <string_view>

// The one place where the program's byte strings meet Qt's text. The settings logic keeps
// file contents and paths as bytes (UTF-8 in practice); widgets show QString.
namespace text_bytes {

// Text for display from bytes; an ill-formed sequence shows as U+FFFD.
QString ToText(std::string_view bytes);

// The bytes of typed text, as the settings file stores them.
std::string ToBytes(const QString& text);

// A file name from the file system's bytes.
QString PathToText(std::string_view path);

// The file system's bytes for a file name.
std::string PathToBytes(const QString& path);

} // namespace text_bytes
