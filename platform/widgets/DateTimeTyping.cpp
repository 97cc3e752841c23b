#include "platform/widgets/DateTimeTyping.h"

#include <QDateTimeEdit>
#include <QLineEdit>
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

} // namespace

void typeIntoSections(QDateTimeEdit *edit)
{
    if (auto *line = edit->findChild<QLineEdit *>())
        line->installEventFilter(new SectionSelector(edit));
}

} // namespace rovenzia
