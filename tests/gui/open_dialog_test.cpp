// The settings-file dialog itself: how it is set up, which files it lists, and what a
// confirmed or cancelled run gives back.
#include "gui_test_support.h"
#include "ui/qt/settings_file_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <functional>

namespace {

QStringList ListedNames(const QFileDialog& dialog) {
    const auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Answers the next modal file dialog as a user would: once it has appeared, goes to the
// folder of `file` and answers when the dialog lists it (it reads folders in the background).
void WhenDialogShows(const QString& file, std::function<void(QFileDialog&)> answer) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, file, answer, ticks = 0]() mutable {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (++ticks > 500) { // 10 s: give up, so that the test fails instead of hanging
            poll->deleteLater();
            dialog->reject();
            return;
        }
        const QFileInfo info(file);
        if (dialog->directory() != info.dir())
            dialog->setDirectory(info.dir());
        if (!ListedNames(*dialog).contains(info.fileName()))
            return;
        poll->deleteLater();
        poll->stop();
        answer(*dialog);
    });
    poll->start(20);
}

// Types a name into the dialog's file name box, as a user would.
void TypeFileName(QFileDialog& dialog, const QString& path) {
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
        ->setText(QFileInfo(path).fileName());
}

} // namespace

class OpenDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void settings();
    void listsSettingsFilesInAnyLetterCase();
    void confirmedRunGivesFullPathAndOffersItNextTime();
    void cancelledRunChangesNothing();
    void typedNameWithoutPeriod_data();
    void typedNameWithoutPeriod();
    void columnsReadWhole();

private:
    QString Touch(const QString& name) const;

    std::unique_ptr<QWidget> owner_;
    SettingsFileDialog* dialog_ = nullptr;
    std::unique_ptr<QTemporaryDir> folder_;
};

void OpenDialogTest::init() {
    owner_ = std::make_unique<QWidget>();
    dialog_ = new SettingsFileDialog(owner_.get());
    folder_ = std::make_unique<QTemporaryDir>();
}

void OpenDialogTest::cleanup() {
    owner_.reset();
    folder_.reset();
}

QString OpenDialogTest::Touch(const QString& name) const {
    QFile file(folder_->filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(file.fileName()));
    return file.fileName();
}

void OpenDialogTest::settings() {
    const std::unique_ptr<QFileDialog> dialog = dialog_->CreateDialog();
    QCOMPARE(dialog_->objectName(), QStringLiteral("OpenDialog"));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("vlt"));
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QCOMPARE(types->count(), 1);
    QCOMPARE(types->itemText(0), QStringLiteral("Veltrane Settings File (*.ini;*.vlt)"));
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
             QStringLiteral("veltrane.vlt"));
}

void OpenDialogTest::listsSettingsFilesInAnyLetterCase() {
    for (const char* name : {"a.ini", "B.INI", "c.Vlt", "d.VLT", "e.txt", "f.ini.bak", "g.vltx"})
        Touch(QString::fromLatin1(name));
    QDir(folder_->path()).mkdir(QStringLiteral("sub"));

    const std::unique_ptr<QFileDialog> dialog = dialog_->CreateDialog();
    dialog->setWindowModality(Qt::NonModal);
    dialog->setDirectory(folder_->path());
    dialog->show();

    const QStringList expected{QStringLiteral("a.ini"), QStringLiteral("B.INI"),
                               QStringLiteral("c.Vlt"), QStringLiteral("d.VLT"),
                               QStringLiteral("sub")};
    QTRY_COMPARE(ListedNames(*dialog), expected);
}

void OpenDialogTest::confirmedRunGivesFullPathAndOffersItNextTime() {
    const QString chosen = Touch(QStringLiteral("Veltrane.INI"));
    WhenDialogShows(chosen, [&](QFileDialog& dialog) {
        TypeFileName(dialog, chosen);
        static_cast<QDialog&>(dialog).accept(); // as the Open button does
    });
    QVERIFY(dialog_->Execute());
    QCOMPARE(dialog_->FileName(), chosen);

    QString offered;
    WhenDialogShows(chosen, [&](QFileDialog& dialog) {
        offered = dialog.selectedFiles().value(0);
        dialog.reject();
    });
    QVERIFY(!dialog_->Execute());
    QCOMPARE(offered, chosen);
    QCOMPARE(dialog_->FileName(), chosen);
}

void OpenDialogTest::cancelledRunChangesNothing() {
    const QString existing = Touch(QStringLiteral("veltrane.vlt"));
    WhenDialogShows(existing, [&](QFileDialog& dialog) {
        TypeFileName(dialog, existing);
        dialog.reject();
    });
    QVERIFY(!dialog_->Execute());
    QCOMPARE(dialog_->FileName(), QStringLiteral("veltrane.vlt"));
}

void OpenDialogTest::typedNameWithoutPeriod_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("a file of that name is taken as typed")
        << QStringList{QStringLiteral("conf")} << QStringLiteral("conf") << QStringLiteral("conf");
    QTest::newRow("even beside one with the default extension")
        << QStringList{QStringLiteral("conf"), QStringLiteral("conf.vlt")} << QStringLiteral("conf")
        << QStringLiteral("conf");
    QTest::newRow("otherwise the default extension is added")
        << QStringList{QStringLiteral("veltrane.vlt")} << QStringLiteral("veltrane")
        << QStringLiteral("veltrane.vlt");
}

void OpenDialogTest::typedNameWithoutPeriod() {
    QFETCH(QStringList, files);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    for (const QString& file : files)
        Touch(file);
    // A listed file tells when the dialog has read the folder; "conf" itself is not listed.
    const QString listed = Touch(QStringLiteral("listed.ini"));
    WhenDialogShows(listed, [&](QFileDialog& dialog) {
        TypeFileName(dialog, folder_->filePath(typed));
        static_cast<QDialog&>(dialog).accept();
    });
    // A refused name brings up Qt's "File not found" box over the dialog: close both, so
    // that the test fails instead of waiting.
    QTimer refused;
    QObject::connect(&refused, &QTimer::timeout, &refused, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->reject();
            QTimer::singleShot(0, qApp, [] { QApplication::activeModalWidget()->close(); });
        }
    });
    refused.start(1000);
    QVERIFY(dialog_->Execute());
    QCOMPARE(dialog_->FileName(), folder_->filePath(chosen));
}

// A file changed late on a day of a month with a long name, and a folder: the size, the
// type and the date each fit their column, and all columns fit the list without scrolling.
void OpenDialogTest::columnsReadWhole() {
    QFile file(Touch(QStringLiteral("veltrane.vlt")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    file.write("[Veltrane]\r\nVATRate=17.5\r\n");
    QVERIFY(file.setFileTime(QDateTime(QDate(2026, 9, 28), QTime(23, 59, 59)),
                             QFileDevice::FileModificationTime));
    file.close();
    QDir(folder_->path()).mkdir(QStringLiteral("older settings"));

    const std::unique_ptr<QFileDialog> dialog = dialog_->CreateDialog();
    dialog->setWindowModality(Qt::NonModal);
    dialog->setDirectory(folder_->path());
    dialog->show();
    QTRY_COMPARE(ListedNames(*dialog).size(), 2);

    // The list in its detailed view; what its texts need is public in the base class.
    const QAbstractItemView* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(view->isVisible());
    const QHeaderView* header = static_cast<const QTreeView*>(view)->header();
    for (int column = 1; column < header->count(); ++column) {
        const int needed =
            std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
        QVERIFY2(header->sectionSize(column) >= needed,
                 qPrintable(QStringLiteral("column %1: %2 pixels wide, its texts need %3")
                                .arg(column)
                                .arg(header->sectionSize(column))
                                .arg(needed)));
    }
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    QVERIFY(dialog->width() <= dialog->screen()->availableGeometry().width());
}

VRU_GUI_TEST_MAIN(OpenDialogTest)
#include "open_dialog_test.moc"
