#include "ui/qt/settings_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace {

// Shown to the user exactly so. Qt takes the patterns of a filter from its last pair of
// parentheses and splits them at spaces, so "(*.ini;*.vlt)" alone would match nothing: a
// second, hidden pair carries the patterns that Qt really uses.
const QString kFilterDescription = QStringLiteral("Veltrane Settings File (*.ini;*.vlt)");
const QString kFilterPatterns = QStringLiteral("(*.ini *.vlt)");
const QString kDefaultSuffix = QStringLiteral("vlt");
const QString kInitialFileName = QStringLiteral("veltrane.vlt");

} // namespace

SettingsFileDialog::SettingsFileDialog(QWidget* owner)
    : QObject(owner), owner_(owner), fileName_(kInitialFileName) {
    setObjectName(QStringLiteral("OpenDialog"));
}

bool SettingsFileDialog::Execute() {
    const std::optional<QString> chosen = nextAnswers_.empty() ? RunDialog() : TakeNextAnswer();
    if (!chosen)
        return false;
    fileName_ = *chosen;
    return true;
}

std::unique_ptr<QFileDialog> SettingsFileDialog::CreateDialog() const {
    auto dialog = std::make_unique<QFileDialog>(owner_);
    // Qt's own dialog on every desktop: a native one would list the files by its own
    // rules, case-sensitively on some.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Settings files copied from Windows often have upper-case extensions.
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    dialog->setNameFilter(kFilterDescription + QLatin1Char(' ') + kFilterPatterns);
    dialog->setDefaultSuffix(kDefaultSuffix);
    dialog->selectFile(fileName_);
    return dialog;
}

void SettingsFileDialog::SetNextAnswer(std::optional<QString> chosenFile) {
    nextAnswers_.push_back(std::move(chosenFile));
}

std::optional<QString> SettingsFileDialog::RunDialog() const {
    const std::unique_ptr<QFileDialog> dialog = CreateDialog();
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}

std::optional<QString> SettingsFileDialog::TakeNextAnswer() {
    std::optional<QString> answer = std::move(nextAnswers_.front());
    nextAnswers_.pop_front();
    return answer;
}
