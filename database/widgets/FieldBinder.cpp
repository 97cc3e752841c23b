#include "database/widgets/FieldBinder.h"

#include "database/widgets/FieldFormats.h"

#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/TextLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>

#include "database/widgets/DataSetModel.h"
#include "database/widgets/LookupComboBox.h"

namespace db {

FieldBinder::FieldBinder(DataSet *dataSet, QObject *parent)
    : QObject(parent)
    , m_dataSet(dataSet)
{
    dataSet->addPendingInput(this, [this] { handOverPending(); });
    for (auto signal : {&DataSet::opened, &DataSet::closed, &DataSet::stateChanged, &DataSet::currentValuesChanged})
        connect(dataSet, signal, this, &FieldBinder::refresh);
    connect(dataSet, &DataSet::currentRowChanged, this, &FieldBinder::refresh);
}

bool FieldBinder::ready() const
{
    return m_dataSet && m_dataSet->isActive() && (m_dataSet->isEditing() || m_dataSet->recNo() >= 0);
}

void FieldBinder::write(QWidget *source, const QString &field, const QVariant &value)
{
    if (m_refreshing || !ready())
        return;
    // Every control's signal ends here: a refused value is shown by the one
    // error handler instead of unwinding through the Qt code that emitted it.
    rovenzia::runGuarded([&] {
        {
            // The control the user is typing in is not written back while the
            // dataset takes its value: "7," stays "7," on its way to "7,5".
            const QScopedValueRollback<QPointer<QWidget>> writing(m_writing, source);
            // Another control's value for the field replaces a number still
            // being typed for it.
            std::erase_if(m_pending, [&](const Pending &p) { return p.field == field && p.edit != source; });
            if (!m_dataSet->isEditing())
                m_dataSet->edit();
            m_dataSet->fieldByName(field).setValue(value);
        }
        emit fieldEdited(field);
    });
}

namespace {

bool isNumber(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::LargeInt || type == FieldType::Float;
}

// Whether the field takes the text as it stands (a blank clears it).
bool isWholeNumber(FieldType type, const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    try {
        if (type == FieldType::Float)
            locale_it::decimalFromText(text);
        else if (type == FieldType::Integer)
            locale_it::integerFromText(text);
        else
            locale_it::largeIntegerFromText(text);
        return true;
    } catch (const rovenzia::Error &) {
        return false;
    }
}

} // namespace

bool FieldBinder::isPending(const QWidget *widget) const
{
    return std::any_of(m_pending.begin(), m_pending.end(), [widget](const Pending &p) { return p.edit == widget; });
}

void FieldBinder::dropPending(const QWidget *widget)
{
    std::erase_if(m_pending, [widget](const Pending &p) { return !p.edit || p.edit == widget; });
}

void FieldBinder::numberEdited(QLineEdit *edit, const QString &field, const QString &text)
{
    if (m_refreshing || !ready())
        return;
    const FieldType type = m_dataSet->fieldDef(m_dataSet->fieldIndex(field)).type;
    if (isWholeNumber(type, text)) {
        dropPending(edit);
        write(edit, field, text);
        return;
    }
    // Not a number yet: the record goes into edit, as with any typing, and
    // the box keeps what the user is typing.
    if (!isPending(edit))
        m_pending.push_back({edit, field, QString()});
    rovenzia::runGuarded([&] {
        const QScopedValueRollback<QPointer<QWidget>> writing(m_writing, edit);
        if (!m_dataSet->isEditing())
            m_dataSet->edit();
    });
}

void FieldBinder::boxLeft(QLineEdit *edit, const QString &field)
{
    if (!isPending(edit)) {
        showAgain(edit);
        return;
    }
    // The text is judged now; a refused one stays for the user to mend.
    const FieldType type = m_dataSet ? m_dataSet->fieldDef(m_dataSet->fieldIndex(field)).type : FieldType::String;
    if (isWholeNumber(type, edit->text()))
        dropPending(edit);
    else
        for (Pending &p : m_pending)
            if (p.edit == edit)
                p.refused = edit->text();
    write(edit, field, edit->text());
}

void FieldBinder::handOverPending()
{
    const auto pending = m_pending;
    for (const Pending &p : pending) {
        QLineEdit *edit = p.edit;
        if (!edit || !m_dataSet || !m_dataSet->isEditing())
            continue;
        try {
            // The user was told when leaving the box: no second message.
            if (!p.refused.isNull() && p.refused == edit->text())
                throw rovenzia::SilentAbort();
            const QScopedValueRollback<QPointer<QWidget>> writing(m_writing, edit);
            m_dataSet->fieldByName(p.field).setValue(edit->text());
        } catch (...) {
            edit->setFocus();
            edit->selectAll();
            throw;
        }
        dropPending(edit);
        emit fieldEdited(p.field);
    }
}

void FieldBinder::showAgain(QWidget *widget)
{
    if (!m_dataSet || m_writing == widget)
        return;
    m_refreshing = true;
    const bool hasRecord = ready();
    for (const Binding &b : m_bindings) {
        if (b.widget != widget)
            continue;
        const int idx = m_dataSet->fieldIndex(b.field);
        const QVariant v = (hasRecord && idx >= 0) ? m_dataSet->field(idx).value() : QVariant();
        const QSignalBlocker block(b.widget);
        b.show(v);
    }
    m_refreshing = false;
}

void FieldBinder::add(QWidget *widget, const QString &field, std::function<void(const QVariant &)> show)
{
    m_bindings.push_back({widget, field, std::move(show)});
    refresh();
}

int FieldBinder::textSize(const QString &field) const
{
    const int idx = m_dataSet ? m_dataSet->fieldIndex(field) : -1;
    if (idx < 0 || m_dataSet->fieldDef(idx).type != FieldType::String)
        return 0;
    return m_dataSet->fieldDef(idx).size;
}

void FieldBinder::refresh()
{
    if (!m_dataSet)
        return;
    // Typed text waits for its judgement only while the record is edited.
    if (!m_dataSet->isEditing())
        m_pending.clear();
    m_refreshing = true;
    const bool hasRecord = ready();
    for (const Binding &b : m_bindings) {
        if (!b.widget || b.widget == m_writing || isPending(b.widget))
            continue;
        const int idx = m_dataSet->fieldIndex(b.field);
        const QVariant v = (hasRecord && idx >= 0) ? m_dataSet->field(idx).value() : QVariant();
        const QSignalBlocker block(b.widget);
        b.show(v);
    }
    m_refreshing = false;
}

namespace {

// Letter by letter, as the database's UPPER() and the Windows edits do: "ß"
// stays "ß" (QString::toUpper() would write "SS"), so a text is stored the
// way the searches upper-case what the user types.
QString upperLetters(const QString &text)
{
    std::u32string letters = text.toStdU32String();
    for (char32_t &c : letters)
        c = QChar::toUpper(c);
    return QString::fromStdU32String(letters);
}

} // namespace

void FieldBinder::bind(QLineEdit *edit, const QString &field, bool upperCase)
{
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field, upperCase](const QString &text) {
        const int idx = m_dataSet && m_dataSet->isActive() ? m_dataSet->fieldIndex(field) : -1;
        if (idx >= 0 && isNumber(m_dataSet->fieldDef(idx).type)) {
            numberEdited(edit, field, text);
            return;
        }
        const QString upper = upperCase ? upperLetters(text) : text;
        if (upper != text) {
            const int pos = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(pos);
        }
        write(edit, field, upper);
    });
    // Leaving the box shows the value as the dataset keeps it.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] { boxLeft(edit, field); });
    add(edit, field, [this, edit, field](const QVariant &v) {
        // Setting the limit sets the text again, which puts the cursor at its end.
        if (const int size = textSize(field); size > 0 && edit->maxLength() != size)
            edit->setMaxLength(size);
        const QString text = boxText(field, v);
        // A value loaded into a box shows its beginning when it is too long
        // for it (setText leaves the cursor at the end); in the box the user
        // is typing in, the cursor stays where typing goes on.
        if (edit->text() != text) {
            edit->setText(text);
            if (!edit->hasFocus())
                edit->setCursorPosition(0);
        } else if (edit->isReadOnly() || !edit->isEnabled()) {
            edit->setCursorPosition(0);
        }
    });
}

void FieldBinder::bind(QPlainTextEdit *edit, const QString &field)
{
    // What is typed or pasted past the column's size is refused before the
    // dataset sees it (the limit is known once the dataset is open).
    rovenzia::setMaximumLength(edit, 0);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, field] { write(edit, field, edit->toPlainText()); });
    add(edit, field, [this, edit, field](const QVariant &v) {
        rovenzia::setMaximumLength(edit, textSize(field));
        if (edit->toPlainText() != v.toString())
            edit->setPlainText(v.toString());
    });
}

void FieldBinder::bind(QCheckBox *box, const QString &field, const QString &checked, const QString &unchecked)
{
    connect(box, &QCheckBox::toggled, this,
            [this, box, field, checked, unchecked](bool on) { write(box, field, on ? checked : unchecked); });
    add(box, field, [box, checked](const QVariant &v) { box->setChecked(v.toString() == checked); });
}

void FieldBinder::fillLookup(QComboBox *combo, DataSet *lookup, const QString &keyField, const QString &displayField,
                             bool allowEmpty)
{
    if (lookup && !lookup->isActive())
        lookup->open(); // before clearing: its `opened` may refill the combo
    const QSignalBlocker block(combo);
    const QVariant current = combo->currentData();
    combo->clear();
    if (allowEmpty)
        combo->addItem(QString(), QVariant());
    if (lookup) {
        lookup->fetchAll();
        const int k = lookup->fieldIndex(keyField);
        const int d = lookup->fieldIndex(displayField);
        for (int r = 0; r < lookup->recordCount(); ++r)
            combo->addItem(DataSetModel::displayText(lookup->valueAt(r, d)), lookup->valueAt(r, k));
    }
    combo->setCurrentIndex(std::max(0, combo->findData(current)));
}

void FieldBinder::bindLookup(QComboBox *combo, const QString &field, DataSet *lookup, const QString &keyField,
                             const QString &displayField, bool allowEmpty)
{
    // Refilling reads the lookup: a failed read is shown by the error handler.
    auto refill = rovenzia::guardedSlot([this, combo, lookup, keyField, displayField, allowEmpty] {
        if (!combo)
            return;
        fillLookup(combo, lookup, keyField, displayField, allowEmpty);
        refresh();
    });
    if (lookup) {
        connect(lookup, &DataSet::opened, combo, refill);
        connect(lookup, &DataSet::rowsReordered, combo, refill);
        connect(lookup, &DataSet::rowInserted, combo, refill);
        connect(lookup, &DataSet::rowRemoved, combo, refill);
        connect(lookup, &DataSet::rowChanged, combo, refill);
    }
    fillLookup(combo, lookup, keyField, displayField, allowEmpty);
    connect(combo, &QComboBox::currentIndexChanged, this,
            [this, combo, field](int) { write(combo, field, combo->currentData()); });
    add(combo, field, [combo](const QVariant &v) {
        int i = v.isNull() ? combo->findData(QVariant()) : combo->findData(v);
        if (i < 0 && !v.isNull())
            i = combo->findData(v.toString());
        combo->setCurrentIndex(i);
    });
}

void FieldBinder::bind(LookupComboBox *box, const QString &field)
{
    connect(box, &QComboBox::currentIndexChanged, this, [this, box, field](int) {
        const QString key = box->key();
        write(box, field, key.isEmpty() ? QVariant() : QVariant(key));
    });
    add(box, field, [box](const QVariant &v) {
        if (v.isNull() || !box->setKey(v.toString()))
            box->clearChoice();
    });
}

void FieldBinder::bind(QComboBox *combo, const QString &field)
{
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, field](int) {
        const QVariant data = combo->currentData();
        write(combo, field, data.isValid() ? data : QVariant(combo->currentText()));
    });
    if (combo->isEditable())
        connect(combo, &QComboBox::editTextChanged, this,
                [this, combo, field](const QString &t) { write(combo, field, t); });
    add(combo, field, [combo](const QVariant &v) {
        int i = combo->findData(v);
        if (i < 0)
            i = combo->findText(v.toString());
        if (i < 0 && combo->isEditable())
            combo->setEditText(v.toString());
        else
            combo->setCurrentIndex(i);
        if (combo->lineEdit() && !combo->lineEdit()->hasFocus())
            combo->lineEdit()->setCursorPosition(0); // its beginning, as a box shows it
    });
}

void FieldBinder::bind(QDoubleSpinBox *spin, const QString &field)
{
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this, spin, field](double v) { write(spin, field, v); });
    connect(spin, &QDoubleSpinBox::editingFinished, this, [this, spin] { showAgain(spin); });
    add(spin, field, [spin](const QVariant &v) { spin->setValue(v.isNull() ? spin->minimum() : v.toDouble()); });
}

void FieldBinder::bind(QSpinBox *spin, const QString &field)
{
    connect(spin, &QSpinBox::valueChanged, this, [this, spin, field](int v) { write(spin, field, v); });
    add(spin, field, [spin](const QVariant &v) { spin->setValue(v.isNull() ? spin->minimum() : v.toInt()); });
}

void FieldBinder::bind(rovenzia::DatePicker *picker, const QString &field)
{
    auto store = [this, picker, field] {
        write(picker, field, picker->showCheckbox() && !picker->isChecked() ? QVariant() : QVariant(picker->date()));
    };
    connect(picker, &rovenzia::DatePicker::dateChanged, this, store);
    connect(picker, &rovenzia::DatePicker::checkedChanged, this, store);
    add(picker, field, [picker](const QVariant &v) {
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (picker->showCheckbox())
            picker->setChecked(d.isValid());
        if (d.isValid())
            picker->setDate(d);
    });
}

void FieldBinder::bind(QDateTimeEdit *edit, const QString &field)
{
    connect(edit, &QDateTimeEdit::dateTimeChanged, this,
            [this, edit, field](const QDateTime &value) { write(edit, field, value); });
    add(edit, field, [edit](const QVariant &v) {
        const QDateTime value = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        edit->setDateTime(value.isValid() ? value : edit->minimumDateTime());
    });
}

void FieldBinder::bind(QLabel *label, const QString &field)
{
    add(label, field, [label, field](const QVariant &v) { label->setText(boxText(field, v)); });
}

} // namespace db

#include "moc_FieldBinder.cpp"
