/*
 * Runs the shared title rule on bytes and goes over to Qt's text only for the lower casing and the
 * final result.
 */
#include "app/qt/application_title.h"

#include "app/common/application_title.h"
#include "ui/qt/text_bytes.h"

namespace application_title {
namespace {

std::string QtLowerCase(std::string_view text) {
    return text_bytes::ToBytes(text_bytes::ToText(text).toLower());
}

} // namespace

QString FromExecutablePath(std::string_view executablePath) {
    return text_bytes::ToText(FromExecutablePath(executablePath, kPosixSeparators, QtLowerCase));
}

} // namespace application_title
