#include "ui/qt/settings_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>

namespace {

// Shown to the user exactly so. Qt takes the patterns of a filter from its last pair of
// parentheses and splits them at spaces, so "(*.ini;*.vlt)" alone would match nothing: a
// second, hidden pair carries the patterns that Qt really uses.
const QString kFilterDescription = QStringLiteral("Veltrane Settings File (*.ini;*.vlt)");
const QString kFilterPatterns = QStringLiteral("(*.ini *.vlt)");
const QString kDefaultSuffix = QStringLiteral("vlt");
const QString kInitialFileName = QStringLiteral("veltrane.vlt");

// Qt's dialog appends the default suffix to every typed name without a ".", and its
// completion may pick a listed file that only starts with the typed name, so that a file
// whose name has no "." could not be chosen. A typed name that exists as typed is taken as
// typed; any other goes Qt's way (and gains the suffix).
class TypedNameDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QString typed = TypedPath();
        if (typed.isEmpty() || !QFileInfo(typed).isFile()) {
            QFileDialog::accept();
            return;
        }
        Q_EMIT fileSelected(typed);
        QDialog::accept();
    }

private:
    // The file name box's text as a path, or "" where the box cannot be found.
    QString TypedPath() const {
        const auto* box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!box || box->text().isEmpty())
            return QString();
        return QDir(directory()).absoluteFilePath(box->text());
    }
};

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
    std::unique_ptr<QFileDialog> dialog = std::make_unique<TypedNameDialog>(owner_);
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
    // The file the dialog accepted, as it announces it: asked afterwards, the dialog would
    // name it again by its own rules.
    QString accepted;
    QObject::connect(dialog.get(), &QFileDialog::fileSelected, dialog.get(),
                     [&accepted](const QString& file) { accepted = file; });
    if (dialog->exec() != QDialog::Accepted || accepted.isEmpty())
        return std::nullopt;
    return accepted;
}

std::optional<QString> SettingsFileDialog::TakeNextAnswer() {
    std::optional<QString> answer = std::move(nextAnswers_.front());
    nextAnswers_.pop_front();
    return answer;
}
