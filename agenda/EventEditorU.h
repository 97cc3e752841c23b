#pragma once

#include <QDateTime>
#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class LookupComboBox;
class QAction;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TfrmMainAgenda;

namespace db {
class DataSet;
class FieldBinder;
} // namespace db

namespace rovenzia {
class AppContext;
}

// One label's colour as a rounded square; any mouse button picks it.
class LabelSwatch : public QWidget
{
    Q_OBJECT

public:
    explicit LabelSwatch(QWidget *parent);
    int colorValue() const { return m_color; }
    void setColorValue(int value);
    std::function<void()> pressed;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_color;
};

// The appointment editor: subject, customer, vehicle, times, label and
// notes of the agenda's current appointment, edited in place on the agenda's
// table. OK saves through the agenda's required-field check; closing it any
// other way leaves the saving to the agenda (which drops the changes).
class TcxSchedulerEventCustomEditor : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    TcxSchedulerEventCustomEditor(rovenzia::AppContext &context, TfrmMainAgenda &agenda, QWidget *parent = nullptr);
    ~TcxSchedulerEventCustomEditor() override;

    static constexpr int SwatchCount = 10;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Ui;
    void bindFields();
    void connectHandlers();
    void FormCreate();
    void FormShow();
    void showCaption();
    void showLabel();
    // The customer and plate boxes show the appointment's customer and plate.
    void showLookups();
    void writeField(const QString &field, const QVariant &value);
    // A new start takes the end along, so the appointment keeps its length.
    void startChanged();

    // ---- handlers
    void btnOkClick();
    void acAllDayExecute();
    void acCercaClienteExecute();
    void btnCambioGommeClick();
    // Any mouse button on swatch 1 to 10.
    void PickColor(int swatch);
    // Label 0 to 9 on its swatch (1 to 10).
    void PreparaEtichetta(int label, int swatch);
    void MostraEtichetta(int color, const QString &name);

    // The navigator: the first, previous, next and last appointment.
    enum class Move { First, Prior, Next, Last };
    void navigate(Move move);

    db::DataSet *qListaClienti = nullptr;
    std::unique_ptr<Ui> ui;
    TfrmMainAgenda &m_agenda;
    db::DataSet *m_events;
    db::FieldBinder *m_binder = nullptr;
    bool m_showing = false;
    QString m_shownCustomer;
    QString m_shownPlate;
    QDateTime m_start; // the start the end was last kept in step with
};
