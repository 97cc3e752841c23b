#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "database/DataSet.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWidget;
class LookupComboBox;

namespace rovenzia {
class DatePicker;
}

namespace db {

// Data-aware controls: each bound widget shows its field of the dataset's
// current record, and a change by the user puts the dataset in edit state
// and writes the field. A control is written back only when the value
// changes from elsewhere (another record, another control, the program),
// never while the user types in it.
class FieldBinder : public QObject
{
    Q_OBJECT
public:
    explicit FieldBinder(DataSet *dataSet, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_dataSet; }

    void bind(QLineEdit *edit, const QString &field, bool upperCase = false);
    void bind(QPlainTextEdit *edit, const QString &field);
    void bind(QCheckBox *box, const QString &field, const QString &checked = QStringLiteral("S"),
              const QString &unchecked = QStringLiteral("N"));
    // A lookup list: items from `lookup` (display field shown, key field stored).
    void bindLookup(QComboBox *combo, const QString &field, DataSet *lookup, const QString &keyField,
                    const QString &displayField, bool allowEmpty = true);
    // A lookup box: the chosen row's key is stored, null for no choice.
    void bind(LookupComboBox *box, const QString &field);
    // A list of fixed values: the item's data (or its text) is stored.
    void bind(QComboBox *combo, const QString &field);
    void bind(QDoubleSpinBox *spin, const QString &field);
    void bind(QSpinBox *spin, const QString &field);
    void bind(rovenzia::DatePicker *picker, const QString &field);
    // Date and time; a null value shows the edit's minimum.
    void bind(QDateTimeEdit *edit, const QString &field);
    void bind(QLabel *label, const QString &field);

    // Shows the current record again in every bound widget.
    void refresh();
    // Refills a lookup combo from its lookup dataset (after the lookup changed).
    static void fillLookup(QComboBox *combo, DataSet *lookup, const QString &keyField, const QString &displayField,
                           bool allowEmpty);

signals:
    // A bound widget changed its field (after the dataset took the value).
    void fieldEdited(const QString &field);

private:
    struct Binding
    {
        QPointer<QWidget> widget;
        QString field;
        std::function<void(const QVariant &)> show;
    };
    void add(QWidget *widget, const QString &field, std::function<void(const QVariant &)> show);
    void write(QWidget *source, const QString &field, const QVariant &value);
    void showAgain(QWidget *widget);
    bool ready() const;
    int textSize(const QString &field) const; // a text field's declared size, 0 when none

    QPointer<DataSet> m_dataSet;
    std::vector<Binding> m_bindings;
    bool m_refreshing = false;
    QPointer<QWidget> m_writing; // the control whose change is being written
};

} // namespace db
