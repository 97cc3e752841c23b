#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

namespace db {
class DataSet;
}

// One tyre's note, shown over the caller's record. Editable when the caller
// lets its record be edited; the window itself neither posts nor commits.
class TfrmNotePneumatico : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNotePneumatico(QWidget *parent = nullptr);
    ~TfrmNotePneumatico() override;

    // Binds the memo to `fieldName` of the current record of `dataSource`.
    // `autoEdit`: the first change typed puts the record into editing; without
    // it the memo is read-only and "Annulla" is hidden.
    void ApriNota(db::DataSet *dataSource, const QString &fieldName, bool autoEdit = true);

    // The most characters the memo takes: the field's declared size.
    int maxLength() const { return m_maxLength; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Ui;

    void btnOkClick();
    void btnAnnullaClick();
    void firstChange();
    void unbind();

    std::unique_ptr<Ui> ui;

    QPointer<db::DataSet> m_dataSource;
    QString m_field;
    bool m_autoEdit = false;
    bool m_loading = false;
    int m_maxLength = 2000;
};
