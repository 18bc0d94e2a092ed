/*
 * Turns expectations into report text, so that several results can be joined with + and stay empty
 * when all hold.
 */
#include "checks.h"

#include "settings/ini_file.h"

namespace test_support {

std::string Check(bool holds, const std::string& problem) {
    return holds ? "" : problem + "; ";
}

std::string ExpectWriteFailure(const std::string& path, const std::string& rate) {
    try {
        // Only EIniFileException is caught; another exception passes on to the caller.
        TIniFile(path).WriteString("Veltrane", "VATRate", rate);
        return "the write succeeded; ";
    } catch (const EIniFileException& error) {
        return Check(error.what() == "Unable to write to " + path,
                     std::string("message: ") + error.what());
    }
}

} // namespace test_support
