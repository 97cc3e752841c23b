#include "platform/widgets/DateTimeTyping.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace rovenzia {

namespace {

// Watches the box's own line edit: by the time the button is released the
// press has put the cursor in the part that was clicked.
class SectionSelector : public QObject
{
public:
    explicit SectionSelector(QDateTimeEdit *edit)
        : QObject(edit)
        , m_edit(edit)
    {
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
            && m_edit->isEnabled() && !m_edit->isReadOnly() && m_edit->currentSection() != QDateTimeEdit::NoSection)
            m_edit->setSelectedSection(m_edit->currentSection());
        return false;
    }

private:
    QDateTimeEdit *m_edit;
};

// Tab leaves the box, as it leaves every other box; Qt's box would step
// through its parts first. The parts are reached with the arrow keys and the
// separators typed between them.
class TabLeaves : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        auto *edit = static_cast<QWidget *>(watched);
        // The parent moves the focus on from the box, as it does for a Tab
        // pressed in any of its other controls.
        if (QWidget *parent = edit->parentWidget()) {
            QKeyEvent tab(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(parent, &tab);
        }
        return true;
    }
};

} // namespace

void typeIntoSections(QDateTimeEdit *edit)
{
    if (auto *line = edit->findChild<QLineEdit *>())
        line->installEventFilter(new SectionSelector(edit));
    edit->installEventFilter(new TabLeaves(edit));
}

} // namespace rovenzia
