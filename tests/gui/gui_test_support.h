#pragma once

#include "app/qt/application.h"
#include "app/qt/error_display.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTest>

// Every window test runs inside the program's own application object, so that errors
// escaping a handler take the real way to the error display.
#define VRU_GUI_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv) {                                                              \
        TApplication application(argc, argv);                                                      \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// Stands in for the error box while it lives, keeping what each box would have shown.
class ErrorBoxRecorder {
public:
    struct Box {
        QString caption;
        QString text;
    };

    ErrorBoxRecorder() {
        error_display::SetPresenter([this](const QString& caption, const QString& text) {
            boxes.append({caption, text});
        });
    }
    ~ErrorBoxRecorder() { error_display::SetPresenter({}); }
    ErrorBoxRecorder(const ErrorBoxRecorder&) = delete;
    ErrorBoxRecorder& operator=(const ErrorBoxRecorder&) = delete;

    QList<Box> boxes;
};
