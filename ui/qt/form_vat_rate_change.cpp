#include "ui/qt/form_vat_rate_change.h"

#include "settings/executable_path.h"
#include "ui/common/window_texts.h"
#include "ui/qt/handler_errors.h"
#include "ui/qt/rate_box_accessible.h"
#include "ui/qt/settings_file_dialog.h"
#include "ui/qt/status_label.h"
#include "ui/qt/text_bytes.h"
#include "ui/qt/window_font.h"
#include "ui/qt/window_placement.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStringList>

namespace {

// Where the window opens where it fits on the screen, unless the window manager places it
// elsewhere.
constexpr QPoint kWindowPosition(568, 238);

// Labels that size themselves to their text: a font wider than the one the layout was
// drawn for must not cut them.
void FitToText(QLabel* label) {
    label->resize(label->sizeHint());
}

void FitHeightToText(QLabel* label) {
    label->resize(label->width(), label->heightForWidth(label->width()));
}

QString Joined(std::string_view before, std::string_view path, std::string_view after) {
    return text_bytes::ToText(std::string(before) + std::string(path) + std::string(after));
}

// What the status box shows, with paths of a common length.
QStringList SampleStatusTexts() {
    using namespace window_texts;
    return {Joined(kFoundBefore, "/home/user/veltrane/veltrane.vlt", kFoundAfter),
            Joined(kNotFoundBefore, "/opt/veltrane/", kNotFoundAfter),
            text_bytes::ToText(kUpdateSucceeded), text_bytes::ToText(kUpdateFailed)};
}

// Whether `label`, sized to its text, leaves a gap before `next`.
bool EndsBefore(const QLabel& label, const QWidget& next) {
    constexpr int kGap = 2;
    return label.x() + label.sizeHint().width() + kGap <= next.x();
}

bool IsPlainEnter(const QKeyEvent& event) {
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    return enter && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

TFormVATRateChange::TFormVATRateChange(QWidget* parent)
    : TFormVATRateChange(file_system::ExecutablePath(), parent) {}

TFormVATRateChange::TFormVATRateChange(std::string executablePath, QWidget* parent)
    : QWidget(parent), FormLogic(std::move(executablePath)) {
    // Before the widgets exist, so that each is made in it: set afterwards, it would reach
    // every widget as a change, after the application's font had been loaded for nothing.
    // The application's font stands in for it meanwhile, since a line edit lays out its
    // text in that font as it is made, before it takes the window's; the dialogs and the
    // error box keep the application's own.
    const QFont windowFont = window_font::WindowFont();
    const QFont applicationFont = QApplication::font();
    QApplication::setFont(windowFont);
    setFont(windowFont);
    setupUi(this);
    QApplication::setFont(applicationFont);
    OpenDialog = new SettingsFileDialog(this);
    SetUpWindow();
    // The creation event, last, once the window is ready; its handler reports its own
    // errors, so construction always completes.
    handler_errors::Run([this] { FormCreate(); });
}

void TFormVATRateChange::ButtonUpdateClick() {
    handler_errors::Run([this] { FormLogic::ButtonUpdateClick(); });
}

void TFormVATRateChange::ButtonPickFileClick() {
    handler_errors::Run([this] { FormLogic::ButtonPickFileClick(); });
}

void TFormVATRateChange::SetStatusText(const std::string& text) {
    LabelMessage->ShowStatus(text_bytes::ToText(text));
}

void TFormVATRateChange::SetUpdateEnabled(bool enabled) {
    ButtonUpdate->setEnabled(enabled);
    // Tab passes over a disabled Update, so a screen reader never comes to say that it is;
    // it says so with the status text instead.
    LabelMessage->setAccessibleDescription(
        enabled ? QString() : ButtonUpdate->text() + QStringLiteral(" unavailable"));
}

void TFormVATRateChange::SetRateText(const std::string& rate) {
    EditRate->setText(text_bytes::RateToText(rate));
}

std::string TFormVATRateChange::RateText() const {
    return text_bytes::ToBytes(EditRate->text());
}

void TFormVATRateChange::FocusRateText() {
    EditRate->setFocus();
    // The box takes the focus only once the window is active; its rate is selected before,
    // so that a screen reader reads it once, as part of the box.
    SelectRate();
}

std::optional<std::string> TFormVATRateChange::ExecuteOpenDialog() {
    if (!OpenDialog->Execute())
        return std::nullopt;
    return text_bytes::PathToBytes(OpenDialog->FileName());
}

void TFormVATRateChange::SetUpWindow() {
    // A fixed single border: a title, a system menu, minimize and close, nothing to maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    move(kWindowPosition);
    window_font::NarrowUntil(*this, [this] { return TextsFit(); });
    FitHeightToText(Label1);
    FitToText(Label3);
    FitToText(Label4);
    // A screen reader names the rate box after its label (its buddy in the layout) and
    // reads the unit after it.
    rate_box_accessible::Install(EditRate);
    EditRate->setAccessibleDescription(Label4->text());
    EditRate->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TFormVATRateChange::ShowDefaultButton);
}

// Update looks like the default button, except while Pick File has the focus: then Enter
// presses Pick File, and it is Pick File that looks so, as in a dialog. Qt moves the look
// between buttons only inside a QDialog; the style draws it only on an auto-default button.
void TFormVATRateChange::ShowDefaultButton() {
    ButtonUpdate->setDefault(focusWidget() != ButtonPickFile);
}

// Every fixed text whole inside its box as the layout draws it, or, for the labels sized to
// their text, clear of the control to their right; the status texts with a short path (a
// long one is cut at the box's edges).
bool TFormVATRateChange::TextsFit() const {
    for (const QLabel* label : {Label1, Label2}) {
        if (!window_font::TextFits(*label, label->text()))
            return false;
    }
    if (!EndsBefore(*Label3, *EditRate) || !EndsBefore(*Label4, *ButtonUpdate))
        return false;
    for (const QString& status : SampleStatusTexts()) {
        if (!window_font::TextFits(*LabelMessage, status))
            return false;
    }
    for (const QPushButton* button : {ButtonUpdate, ButtonPickFile}) {
        if (QFontMetrics(button->font()).horizontalAdvance(button->text()) >= button->width() - 8)
            return false;
    }
    return true;
}

void TFormVATRateChange::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system restoring a minimized window;
    // only showing the window raises the show event.
    if (event->spontaneous())
        return;
    // Before the window appears, when its screen and scaling are known.
    window_placement::KeepOnScreen(*this);
    handler_errors::Run([this] { FormShow(); });
}

bool TFormVATRateChange::eventFilter(QObject* watched, QEvent* event) {
    if (watched != EditRate)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        return HandleRateKey(*static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::FocusIn)
        HandleRateFocus(*static_cast<QFocusEvent*>(event));
    return false;
}

// Update is the default button: Enter in the rate box clicks it, and does nothing while
// it is disabled.
bool TFormVATRateChange::HandleRateKey(const QKeyEvent& event) {
    if (!IsPlainEnter(event))
        return false;
    if (ButtonUpdate->isEnabled())
        ButtonUpdate->click();
    return true;
}

// The rate box selects its whole text when it gains the focus other than by the mouse, so
// that the first key typed replaces the rate.
void TFormVATRateChange::HandleRateFocus(const QFocusEvent& event) {
    if (event.reason() == Qt::MouseFocusReason || event.reason() == Qt::PopupFocusReason)
        return;
    SelectRate();
}

// Selecting what is selected already would tell assistive technology of a new selection,
// which Orca reads aloud before the box itself: the rate twice.
void TFormVATRateChange::SelectRate() {
    if (EditRate->selectionStart() != 0 || EditRate->selectedText() != EditRate->text())
        EditRate->selectAll();
}
