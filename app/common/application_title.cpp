/*
 * Builds a title by narrowing views of the caller's path: first to the file name, then to the part
 * before its first dot, then into the first character and the rest. No text is copied until the
 * final string is put together, where only the rest passes through the lowering function.
 */
#include "app/common/application_title.h"

#include "settings/ascii_case.h"

#include <algorithm>

namespace application_title {
namespace {

std::string_view FileName(std::string_view path, std::string_view separators) {
    const std::size_t last = path.find_last_of(separators);
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string_view BeforeFirstDot(std::string_view name) {
    // With no dot, find gives npos and the whole name stays; ".profile" gives an empty name.
    return name.substr(0, name.find('.'));
}

// The length in bytes of the UTF-8 character that `text` starts with; a stray byte
// counts as a character of its own.
std::size_t FirstCharacterLength(std::string_view text) {
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text.front());
    std::size_t length = 1;
    if (lead >= 0xF0 && lead <= 0xF7)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    // A character cut short, such as a lone 0xE2 at the end, counts 1 byte and not 3, so the split
    // stays inside the name.
    return std::min(length, text.size());
}

} // namespace

std::string AsciiLowerCase(std::string_view text) {
    return ascii_case::Lower(text);
}

std::string FromExecutablePath(std::string_view executablePath, std::string_view separators,
                               LowerCase lower) {
    const std::string_view name = BeforeFirstDot(FileName(executablePath, separators));
    const std::size_t first = FirstCharacterLength(name);
    return std::string(name.substr(0, first)) + lower(name.substr(first));
}

} // namespace application_title
