#pragma once

#include <optional>
#include <string>
#include <string_view>

// Paths travel through the settings core as UTF-8 and reach the system as UTF-16, the form
// every W call takes; so a folder named outside the ANSI code page works. The conversions
// refuse ill-formed input instead of replacing it: a path changed on the way would name
// another file.
namespace wide_text {

// `utf8` as UTF-16, or nullopt where it is no well-formed UTF-8.
std::optional<std::wstring> FromUtf8(std::string_view utf8);

// The UTF-8 `path` as the W calls take it: UTF-16, and in the extended form ("\\?\C:\...")
// where it is too long for the 260 characters that form lifts; nullopt where it is no
// well-formed UTF-8.
std::optional<std::wstring> SystemPath(std::string_view path);

// `wide` as UTF-8, or nullopt where it holds an unpaired surrogate.
std::optional<std::string> ToUtf8(std::wstring_view wide);

} // namespace wide_text
