/*
 * Puts one case's file, or thing that is no file, at a settings path in a fresh directory, loads
 * it through the form and then writes the rate through TIniFile. Each step returns its complaints
 * as text, and these are joined, so an empty result means that every check held. The state of the
 * path and the directory listing are taken before the write and compared afterwards.
 */
#include "hostile_check.h"

#include "checks.h"
#include "child_process.h"
#include "form_under_test.h"
#include "lossless_check.h"
#include "settings/ini_file.h"
#include "temp_dir.h"

#include <sys/stat.h>

namespace hostile_check {
namespace {

using test_support::Check;
using test_support::ReadFile;

// "" when loading shows what the case expects.
std::string ExpectLoaded(const Hostile& hostile, const std::string& path) {
    FormUnderTest view;
    const bool found = view.LoadSettingsFile(path);
    if (!hostile.found)
        return Check(!found && view.updateEnabled == false && !view.rateShown,
                     "loaded no file as one") +
               Check(TIniFile(path).ReadString("Veltrane", "VATRate", "17.5") == "17.5",
                     "read a rate from no file");
    return Check(found && view.updateEnabled == true, "not loaded") +
           Check(view.rate == hostile.rate, "rate shown: " + view.rate.substr(0, 40));
}

// What stands at `path`, for comparing before and after a failed write.
std::string Describe(const std::string& path) {
    struct stat status {};
    // lstat does not follow links, so a dangling or looping link is described as a link and not as
    // "nothing".
    if (lstat(path.c_str(), &status) != 0)
        return "nothing";
    // Only regular files are read: opening a FIFO to read would block until a writer came.
    if (S_ISREG(status.st_mode))
        return "file " + ReadFile(path);
    return "kind " + std::to_string(status.st_mode & S_IFMT);
}

// "" when a write either changed only the entry, so that the rate reads back, or failed
// with the user's message and left everything as it was.
std::string ExpectSafeWrite(const Hostile& hostile, const std::string& path) {
    const std::string directory = path.substr(0, path.rfind('/') + 1);
    const std::string before = Describe(path);
    const std::vector<std::string> names = test_support::ListDirectory(directory);
    TIniFile ini(path);
    try {
        ini.WriteString("Veltrane", "VATRate", "20");
    } catch (const EIniFileException& error) {
        return Check(!hostile.writable, "the write failed") +
               Check(error.what() == "Unable to write to " + path, error.what()) +
               Check(Describe(path) == before, "changed") +
               Check(test_support::ListDirectory(directory) == names, "debris left");
    }
    // Drops the five characters of "file " that Describe puts before the bytes.
    const std::string change =
        lossless_check::DescribeLossyChange(before.substr(5), ReadFile(path));
    return Check(hostile.writable, "the write succeeded") + Check(change.empty(), change) +
           Check(ini.ReadString("Veltrane", "VATRate", "") == "20", "the rate did not come back") +
           Check(test_support::ListDirectory(directory) == names, "debris left");
}

} // namespace

Create Bytes(std::function<std::string()> content) {
    return [content](const std::string& path) { test_support::WriteFile(path, content()); };
}

Create Bytes(std::string content) {
    // The lambda converts to std::function but not to std::string, so this calls the other
    // overload and not itself.
    return Bytes([content] { return content; });
}

std::string Run(const Hostile& hostile) {
    const test_support::TempDir directory;
    const std::string path = directory.File("veltrane.vlt");
    return child_process::RunInChild(
        [&] {
            hostile.create(path);
            // Kept in a variable because the operands of + have no fixed order of evaluation: the
            // load must see the file before the write changes it.
            const std::string loading = ExpectLoaded(hostile, path);
            return loading + ExpectSafeWrite(hostile, path);
        },
        240);
}

} // namespace hostile_check
