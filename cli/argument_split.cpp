#include "cli/argument_split.h"

namespace argument_split {
namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// Where the arguments start: after the program's name, which has rules of its own (quotes
// without escapes, since a path ends in a backslash often), and the blanks after it.
std::size_t SkipProgramName(std::wstring_view line) {
    std::size_t at = 0;
    if (!line.empty() && line[0] == L'"') {
        const std::size_t close = line.find(L'"', 1);
        at = close == std::wstring_view::npos ? line.size() : close + 1;
    }
    while (at < line.size() && !IsBlank(line[at]))
        ++at;
    return at;
}

class Splitter {
public:
    explicit Splitter(std::wstring_view line) : line_(line), at_(SkipProgramName(line)) {}

    std::vector<std::wstring> Run() {
        std::vector<std::wstring> arguments;
        while (SkipBlanks())
            arguments.push_back(NextArgument());
        return arguments;
    }

private:
    bool SkipBlanks() {
        while (at_ < line_.size() && IsBlank(line_[at_]))
            ++at_;
        return at_ < line_.size();
    }

    bool EndsArgument(std::size_t at) const { return at == line_.size() || IsBlank(line_[at]); }

    std::wstring NextArgument() {
        std::wstring argument;
        quoted_ = false;
        while (at_ < line_.size() && (quoted_ || !IsBlank(line_[at_]))) {
            if (line_[at_] == L'\\')
                Backslashes(argument);
            else if (line_[at_] == L'"')
                Quote(argument);
            else
                argument += line_[at_++];
        }
        return argument;
    }

    void Backslashes(std::wstring& argument) {
        const std::size_t start = at_;
        while (at_ < line_.size() && line_[at_] == L'\\')
            ++at_;
        const std::size_t count = at_ - start;
        if (at_ == line_.size() || line_[at_] != L'"') {
            argument.append(count, L'\\'); // not before a quote: as they stand
        } else if (count % 2 == 0) {
            argument.append(count / 2, L'\\'); // the quote opens or closes, next round
        } else if (quoted_ && EndsArgument(at_ + 1)) {
            argument.append(count, L'\\'); // "C:\Folder\": the folder meant
            quoted_ = false;
            ++at_;
        } else {
            argument.append(count / 2, L'\\');
            argument += L'"';
            ++at_;
        }
    }

    void Quote(std::wstring& argument) {
        if (quoted_ && at_ + 1 < line_.size() && line_[at_ + 1] == L'"') {
            argument += L'"';
            at_ += 2;
            return;
        }
        quoted_ = !quoted_;
        ++at_;
    }

    std::wstring_view line_;
    std::size_t at_;
    bool quoted_ = false;
};

} // namespace

std::vector<std::wstring> Split(std::wstring_view commandLine) {
    return Splitter(commandLine).Run();
}

} // namespace argument_split
