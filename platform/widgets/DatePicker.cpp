/*
 * Lays out a check box in front of a date edit that starts at today. The box starts ticked and
 * hidden, so a new picker acts as a plain date edit; showing or toggling the box enables or greys
 * the edit through isChecked.
 */
#include "platform/widgets/DatePicker.h"

#include "platform/Locale.h"
#include "platform/widgets/DateTimeTyping.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace rovenzia {

DatePicker::DatePicker(QWidget *parent)
    : QWidget(parent)
    , m_check(new QCheckBox(this))
    , m_edit(new QDateEdit(QDate::currentDate(), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);

    m_check->setObjectName(u"checkBox"_s);
    m_check->setChecked(true);
    m_check->setVisible(false);
    m_edit->setObjectName(u"dateEdit"_s);
    m_edit->setDisplayFormat(locale_it::DateEditFormat.toString());
    m_edit->setCalendarPopup(true);
    typeIntoSections(m_edit);
    // Focus given to the picker goes to the date edit.
    setFocusProxy(m_edit);

    connect(m_edit, &QDateEdit::dateChanged, this, &DatePicker::dateChanged);
    connect(m_check, &QCheckBox::toggled, this, [this](bool checked) {
        // The edit is enabled or greyed before the signal, so listeners see the new state.
        updateEnabled();
        emit checkedChanged(checked);
    });
}

void DatePicker::setShowCheckbox(bool show)
{
    m_check->setVisible(show);
    updateEnabled();
}

bool DatePicker::showCheckbox() const
{
    // isHidden rather than isVisible: isVisible is false while the window is not yet shown, so a
    // box meant to show would read as absent.
    return !m_check->isHidden();
}

bool DatePicker::isChecked() const
{
    return !showCheckbox() || m_check->isChecked();
}

void DatePicker::setChecked(bool checked)
{
    m_check->setChecked(checked);
}

QDate DatePicker::date() const
{
    return m_edit->date();
}

void DatePicker::setDate(const QDate &date)
{
    m_edit->setDate(date);
}

void DatePicker::updateEnabled()
{
    m_edit->setEnabled(isChecked());
}

} // namespace rovenzia

#include "moc_DatePicker.cpp"
