#pragma once

#include <functional>
#include <string>

// One thing placed where the settings file should be, loaded as the window loads it and
// then written, in a child process with a deadline so that a hang or a crash fails the
// case rather than the run.
namespace hostile_check {

using Create = std::function<void(const std::string& path)>;

struct Hostile {
    const char* name;
    Create create;
    bool found;       // loaded as the settings file
    std::string rate; // the rate shown once loaded
    bool writable;    // a write succeeds (losslessly); else it fails leaving all as it was
};

// Creates a regular file holding what `content` gives, made only when the case runs.
Create Bytes(std::function<std::string()> content);
Create Bytes(std::string content);

// "" when loading shows what the case expects (the default rate where nothing can be
// read) and a write either changes only the entry or fails leaving everything as it was.
std::string Run(const Hostile& hostile);

} // namespace hostile_check
