/*
 * Gives one line edit its own accessibility interface, through which assistive technology reads,
 * selects and edits its text. Install registers a factory with Qt and records the box; when Qt
 * asks for an interface, AccessibleFor answers for that box and returns null for other objects.
 * The interface keeps no copy of the text: its methods go to the line edit each time.
 */
#include "ui/qt/rate_box_accessible.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>

namespace {

// The QPointer becomes null when the box is destroyed, so the factory never hands out a dangling
// widget.
QPointer<QLineEdit>& InstalledBox() {
    static QPointer<QLineEdit> box;
    return box;
}

class RateBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit RateBoxAccessible(QLineEdit* box)
        : QAccessibleWidget(box, QAccessible::EditableText) {}

    // Each text interface is a separate base class, so the cast to it must happen here, before the
    // pointer becomes a void*.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return Box()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !Box()->isReadOnly();
        state.readOnly = Box()->isReadOnly();
        state.selectableText = true;
        state.passwordEdit = Box()->echoMode() != QLineEdit::Normal;
        return state;
    }

    // One run, from the first character to the last: the box has no formatting.
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    QString text(int startOffset, int endOffset) const override {
        // The end offset is exclusive: with "17.5" in the box, offsets 0 and 2 give "17".
        return Box()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Box()->text().size()); }

    int cursorPosition() const override { return Box()->cursorPosition(); }
    void setCursorPosition(int position) override { Box()->setCursorPosition(position); }

    int selectionCount() const override { return Box()->hasSelectedText() ? 1 : 0; }
    void selection(int index, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (index != 0 || !Box()->hasSelectedText())
            return;
        *startOffset = Box()->selectionStart();
        *endOffset = *startOffset + Box()->selectionLength();
    }
    // A line edit holds a single selection, so adding one replaces whatever was selected.
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int) override { Box()->deselect(); }
    void setSelection(int, int startOffset, int endOffset) override {
        Box()->setSelection(startOffset, endOffset - startOffset);
    }

    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override {
        // The second move is the one that lasts, leaving the text cursor at startIndex.
        Box()->setCursorPosition(endIndex);
        Box()->setCursorPosition(startIndex);
    }

    void deleteText(int startOffset, int endOffset) override {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // Rewrites the whole text: putting "20" over offsets 0 to 2 of "17.5" sets "20.5". An
    // insertion is the same with an empty range, a deletion with an empty text. setText also moves
    // the cursor to the end and clears the undo history.
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        Box()->setText(Box()->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    QLineEdit* Box() const { return static_cast<QLineEdit*>(widget()); }
};

// Measured from the text cursor, which knows where the box has scrolled its text to.
QRect RateBoxAccessible::characterRect(int offset) const {
    const QString text = Box()->text();
    // The position after the last character holds no character, so it gives an empty rectangle
    // too.
    if (offset < 0 || offset >= text.size())
        return {};
    const QFontMetrics metrics(Box()->font());
    const QRect cursor = Box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // With 10-pixel characters and the cursor at offset 4, x 40, offset 1 lies at 40 + 10 - 40 =
    // 10.
    const int x = cursor.x() + metrics.horizontalAdvance(text.left(offset)) -
                  metrics.horizontalAdvance(text.left(Box()->cursorPosition()));
    const QRect inBox(x, cursor.y(), metrics.horizontalAdvance(text.at(offset)), cursor.height());
    return {Box()->mapToGlobal(inBox.topLeft()), inBox.size()};
}

int RateBoxAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint inBox = Box()->mapFromGlobal(point);
    if (!Box()->rect().contains(inBox))
        return -1;
    return Box()->cursorPositionAt(inBox);
}

QAccessibleInterface* AccessibleFor(const QString&, QObject* object) {
    // Without the null test, a null object would match the empty pointer left by a destroyed box.
    if (object == nullptr || object != InstalledBox().data())
        return nullptr;
    return new RateBoxAccessible(InstalledBox().data());
}

} // namespace

void rate_box_accessible::Install(QLineEdit* box) {
    // The static runs its initializer once, so a second Install changes the box without
    // registering the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(AccessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
    // Set before the query below, which may call AccessibleFor and needs it to recognize the box.
    InstalledBox() = box;
    // Qt makes a widget's interface as soon as the widget raises an accessibility event, even
    // with nobody listening; one made before now is replaced.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(box);
    // Deleting the older interface drops it from Qt's cache, so the next query goes through the
    // factory.
    if (dynamic_cast<RateBoxAccessible*>(made) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
