#include "app/qt/application_title.h"

#include "ui/qt/text_bytes.h"

namespace application_title {
namespace {

std::string_view FileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view BeforeFirstDot(std::string_view name) {
    return name.substr(0, name.find('.'));
}

// The length, in UTF-16 units, of the first character of `text`.
qsizetype FirstCharacterLength(const QString& text) {
    if (text.isEmpty())
        return 0;
    return text.front().isHighSurrogate() && text.size() > 1 ? 2 : 1;
}

} // namespace

QString FromExecutablePath(std::string_view executablePath) {
    const QString name = text_bytes::PathToText(BeforeFirstDot(FileName(executablePath)));
    const qsizetype first = FirstCharacterLength(name);
    return name.first(first) + name.sliced(first).toLower();
}

} // namespace application_title
