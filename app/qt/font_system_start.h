#pragma once

#include <thread>

// Loads the font system's configuration on a second thread while Qt connects to the display
// and loads its plugins. Reading the configuration files and the caches of the installed
// fonts is a third of the window's start and needs nothing of Qt; Qt then finds it done
// when it builds its font database, and the window appears sooner where the machine has a
// second processor.
class FontSystemStart {
public:
    // Starts the loading, unless the environment is about to change (see the source) or no
    // thread can be started: then Qt loads the configuration itself, as it otherwise would.
    FontSystemStart();
    ~FontSystemStart() { Wait(); }
    FontSystemStart(const FontSystemStart&) = delete;
    FontSystemStart& operator=(const FontSystemStart&) = delete;

    // Returns once the loading has ended. Call it before the first font is asked for.
    void Wait();

    // Whether the loading runs, or ran, on its own thread.
    bool Started() const { return started_; }

private:
    std::thread thread_;
    bool started_ = false;
};
