#include "ui/qt/settings_file_dialog.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QTreeView>
#include <algorithm>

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

// Qt's dialog keeps its state (folders visited, the view, column widths) in QtProject.conf
// in the user's configuration folder: in "/.config" where HOME is unset, as under a launcher
// run as root. The program writes no file but the settings file it is asked to, so the
// user's configuration folder is put where no file can be made, inside /dev/null: the dialog
// starts as Qt sets it up, every time, and stores nothing.
void KeepNoDialogState() {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
}

// The columns of the dialog's list of files, as Qt's file system model numbers them.
enum Column { kNameColumn, kSizeColumn, kTypeColumn, kDateColumn };

// The texts the columns after the name hold, at their widest: a size, a type and a date as
// the dialog's list writes them in the user's language.
QStringList ColumnSamples(int column) {
    const QLocale locale = QLocale::system();
    if (column == kSizeColumn)
        return {locale.formattedDataSize(1023), locale.formattedDataSize(qint64(1023) << 30)};
    if (column == kTypeColumn) {
        const QMimeDatabase types;
        return {types.mimeTypeForName(QStringLiteral("inode/directory")).comment(),
                types.mimeTypeForName(QStringLiteral("text/plain")).comment(),
                types.mimeTypeForFile(QStringLiteral("veltrane.ini"), QMimeDatabase::MatchExtension)
                    .comment()};
    }
    QStringList dates;
    for (int month = 1; month <= 12; ++month) {
        const QDateTime late(QDate(2000, month, 28), QTime(23, 59, 59));
        dates << locale.toString(late, QLocale::ShortFormat);
    }
    return dates;
}

// Qt sizes the columns after the name for short samples of its own ("mp3Folder",
// "10/29/81 02:02PM"), so that a date in the user's format ("15 Dec 2026 13:59:59") or a
// type such as "plain text document" is cut. Each is widened to its widest text, and the
// dialog by as much (as far as the screen allows), so that the name keeps its width.
void FitColumns(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    QHeaderView* header = view->header();
    const QFontMetrics metrics(view->font());
    // The item's margins on either side of its text, and a little to spare.
    const int margins = 4 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    int added = 0;
    for (int column = kSizeColumn; column <= kDateColumn && column < header->count(); ++column) {
        int needed = header->sectionSizeHint(column);
        for (const QString& sample : ColumnSamples(column))
            needed = std::max(needed, metrics.horizontalAdvance(sample) + margins);
        if (needed <= header->sectionSize(column))
            continue;
        added += needed - header->sectionSize(column);
        header->resizeSection(column, needed);
    }
    QSize size = dialog.sizeHint();
    size.rwidth() += added;
    if (const QScreen* screen = dialog.screen())
        size.setWidth(std::min(size.width(), screen->availableGeometry().width()));
    dialog.resize(size);
}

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
    KeepNoDialogState();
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
    FitColumns(*dialog);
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
