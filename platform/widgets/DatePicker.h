#pragma once

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

namespace rovenzia {

// A date edit with an optional check box in front: with the box shown, an
// unticked box means "no date" and greys the date out.
class DatePicker : public QWidget
{
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr);

    void setShowCheckbox(bool show);
    bool showCheckbox() const;

    // True when the picker holds a date: its box is ticked, or it has no box.
    bool isChecked() const;
    void setChecked(bool checked);

    // The date shown, also while the box is unticked.
    QDate date() const;
    void setDate(const QDate &date);

    QDateEdit *dateEdit() const { return m_edit; }
    QCheckBox *checkBox() const { return m_check; }

signals:
    void dateChanged(const QDate &date);
    void checkedChanged(bool checked);

private:
    void updateEnabled();

    QCheckBox *m_check;
    QDateEdit *m_edit;
};

} // namespace rovenzia
