#include "platform/widgets/TextLimit.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>

#include <algorithm>
#include <memory>

namespace rovenzia {

namespace {
constexpr char kLimitProperty[] = "rovenziaMaxLength";

// Where the last change of the text landed and how much it added.
struct LastChange
{
    int position = 0;
    int added = 0;
};
} // namespace

void setMaximumLength(QPlainTextEdit *edit, int maxLength)
{
    const bool installed = edit->property(kLimitProperty).isValid();
    edit->setProperty(kLimitProperty, maxLength);
    if (installed)
        return;
    auto last = std::make_shared<LastChange>();
    QObject::connect(edit->document(), &QTextDocument::contentsChange, edit, [last](int position, int, int added) {
        last->position = position;
        last->added = added;
    });
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, last] {
        const int limit = edit->property(kLimitProperty).toInt();
        const int excess = edit->document()->characterCount() - 1 - limit;
        if (limit <= 0 || excess <= 0 || last->added <= 0)
            return;
        // The end of what just arrived goes: the text before it stays as it
        // was. A change to an empty document counts its closing paragraph
        // mark among what arrived, one past the text's end.
        const int end = std::min(last->position + last->added, edit->document()->characterCount() - 1);
        const int drop = std::min(excess, end - last->position);
        QTextCursor cursor(edit->document());
        cursor.setPosition(end - drop);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        last->added = 0;
        cursor.removeSelectedText();
    });
}

} // namespace rovenzia
