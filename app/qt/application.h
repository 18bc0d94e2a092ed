#pragma once

#include <QApplication>
#include <QString>
#include <exception>

class Exception;

// What Qt is given of the command line: the program's name alone.
struct ProgramNameOnly {
    explicit ProgramNameOnly(char* programName) : qtArgv{programName, nullptr} {}
    int qtArgc = 1;
    char* qtArgv[2];
};

// The application object. It bears the title (from the executable's name) and the icon,
// and it is the common error handler: an error that escapes the handling of any event is
// caught where Qt delivered that event and shown in the error box, and the program goes
// on with the state reached. A silent abort (EAbort) shows nothing.
class TApplication : private ProgramNameOnly, public QApplication {
public:
    // The program ignores its command line, and so do Qt's own options in it (-reverse,
    // -platform, -style...): only the program's name, argv[0], reaches Qt.
    TApplication(int argc, char** argv);
    ~TApplication() override;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The executable's name as the error boxes show it in their caption.
    const QString& Title() const { return title_; }

    // Shows `error` in the error box, whatever its class: an abort is shown too.
    void ShowException(const Exception& error) const;

    // Drops a silent abort and shows any other error; an error that carries no message
    // of ours (not a std::exception) shows as an empty box.
    void HandleException(std::exception_ptr error) const;

    // The last line of the common error handler, for errors that escape event handling
    // outside the window's own handlers (those report theirs without unwinding into Qt).
    bool notify(QObject* receiver, QEvent* event) override;

private:
    QString title_;
};
