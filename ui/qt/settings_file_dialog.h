#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

// The file-open dialog behind Pick File. It offers the file chosen last (at first the bare
// name "veltrane.vlt"), lists settings files whatever the letter case of their extension,
// and accepts only a file that exists.
class SettingsFileDialog : public QObject {
    Q_OBJECT

public:
    // The dialog is centred on `owner`, which also owns this object.
    explicit SettingsFileDialog(QWidget* owner);

    // Runs the dialog modal to the whole application; true only when the user confirmed
    // an existing file, whose full path FileName() then gives.
    bool Execute();

    // The file chosen in the last confirmed run, or the initial name.
    const QString& FileName() const { return fileName_; }

    // The dialog that Execute() runs, set up but not shown.
    std::unique_ptr<QFileDialog> CreateDialog() const;

    // Test hook: the next Execute() gives this answer at once instead of showing the
    // dialog, a path for a confirmed file or std::nullopt for a cancel. Answers queue up.
    void SetNextAnswer(std::optional<QString> chosenFile);

private:
    std::optional<QString> RunDialog() const;
    std::optional<QString> TakeNextAnswer();

    QWidget* owner_;
    QString fileName_;
    std::deque<std::optional<QString>> nextAnswers_;
};
