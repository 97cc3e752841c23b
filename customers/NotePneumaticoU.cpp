/*
 * Edits the text of one note column of a data set in a memo. ApriNota binds the data set and
 * field, loads the text, sets the length limit and decides whether editing is allowed. The first
 * change the user types puts the data set into edit mode. OK writes the text back only when it
 * differs, while Annulla or the title bar leave the field as it is. Each way out calls unbind, so
 * the window keeps no reference to the data set once it closes.
 */
#include "customers/NotePneumaticoU.h"

#include "database/DataSet.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/TabOrder.h"
#include "platform/widgets/TextLimit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The width of the note columns of GOMME, when the field does not say.
constexpr int kNoteColumnSize = 2000;
} // namespace

struct TfrmNotePneumatico::Ui
{
    QPlainTextEdit *noteGomma = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnAnnulla = nullptr;

    explicit Ui(QDialog *window);
};

TfrmNotePneumatico::Ui::Ui(QDialog *window)
{
    noteGomma = new QPlainTextEdit(window);
    noteGomma->setObjectName(u"noteGomma"_s);
    // The scroll bar is always shown, and Tab moves focus on instead of inserting a tab character.
    noteGomma->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    noteGomma->setTabChangesFocus(true);

    btnOk = new QPushButton(u"OK"_s, window);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setToolTip(u"Salva modifiche"_s);
    btnOk->setDefault(false); // Enter in the memo starts a new line
    btnOk->setAutoDefault(false);
    btnAnnulla = new QPushButton(u"Annulla"_s, window);
    btnAnnulla->setObjectName(u"btnAnnulla"_s);
    btnAnnulla->setToolTip(u"Annulla modifiche"_s);
    btnAnnulla->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnAnnulla);
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(noteGomma);
    layout->addLayout(buttons);
}

TfrmNotePneumatico::TfrmNotePneumatico(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    rovenzia::keepVisualTabOrder(this);
    setObjectName(u"frmNotePneumatico"_s);
    setWindowTitle(u"Note pneumatico "_s);
    ui = std::make_unique<Ui>(this);
    setFixedSize(420, 260);

    connect(ui->btnOk, &QPushButton::clicked, this, [this] {
        rovenzia::RovenziaApplication::guarded([this] {
            btnOkClick();
            return true;
        });
    });
    rovenzia::connectGuarded(ui->btnAnnulla, this, &TfrmNotePneumatico::btnAnnullaClick);
    // Characters past the column's size would be cut on saving: they are
    // refused as they arrive, so what the user sees is what is stored.
    rovenzia::setMaximumLength(ui->noteGomma, m_maxLength);
    // Changes made while ApriNota loads the text are ignored, so opening a note never starts an
    // edit by itself.
    connect(ui->noteGomma, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        rovenzia::RovenziaApplication::guarded([this] {
            firstChange();
            return true;
        });
    });
}

TfrmNotePneumatico::~TfrmNotePneumatico() = default;

void TfrmNotePneumatico::ApriNota(db::DataSet *dataSource, const QString &fieldName, bool autoEdit)
{
    m_dataSource = dataSource;
    m_field = fieldName;
    m_autoEdit = autoEdit;
    // The limit falls back to 2000 unless the field is a string with a positive size; a string
    // column of size 500 allows 500 characters.
    m_maxLength = kNoteColumnSize;
    QString text;
    if (dataSource && dataSource->isActive()) {
        const int index = dataSource->fieldIndex(fieldName);
        if (index >= 0) {
            const db::FieldDef def = dataSource->fieldDef(index);
            if (def.type == db::FieldType::String && def.size > 0)
                m_maxLength = def.size;
            // The text is read only when a record is being edited or one is current; otherwise the
            // memo starts empty.
            if (dataSource->isEditing() || dataSource->recNo() >= 0)
                text = dataSource->field(index).asString();
        }
    }
    rovenzia::setMaximumLength(ui->noteGomma, m_maxLength);
    m_loading = true;
    ui->noteGomma->setPlainText(text);
    m_loading = false;
    // Without autoEdit the note is read-only and Annulla is hidden, so OK only closes the window.
    ui->noteGomma->setReadOnly(!autoEdit);
    ui->btnAnnulla->setVisible(autoEdit);
}

void TfrmNotePneumatico::firstChange()
{
    // Only the first change does anything, because later ones find the data set already editing. A
    // set that is not active, or has no current record, is not put into edit.
    if (!m_autoEdit || !m_dataSource || m_dataSource->isEditing())
        return;
    if (m_dataSource->isActive() && m_dataSource->recNo() >= 0)
        m_dataSource->edit();
}

void TfrmNotePneumatico::btnOkClick()
{
    if (m_autoEdit && m_dataSource && m_dataSource->isActive() && m_dataSource->fieldIndex(m_field) >= 0) {
        const QString text = ui->noteGomma->toPlainText();
        // The write goes on when an edit is open or the text differs. The field is set only when
        // its value differs, and empty text on a null field leaves it null.
        if (m_dataSource->isEditing() || text != m_dataSource->fieldByName(m_field).asString()) {
            if (!m_dataSource->isEditing())
                m_dataSource->edit();
            auto field = m_dataSource->fieldByName(m_field);
            if (field.asString() != text)
                field.setValue(text.isEmpty() && field.isNull() ? QVariant() : QVariant(text));
        }
    }
    // unbind comes before accept, so nothing reaches the data set after the window closes.
    unbind();
    accept();
}

void TfrmNotePneumatico::btnAnnullaClick()
{
    unbind();
    reject();
}

void TfrmNotePneumatico::closeEvent(QCloseEvent *event)
{
    // The title bar acts as "Annulla": the field keeps its value.
    unbind();
    QDialog::closeEvent(event);
}

void TfrmNotePneumatico::unbind()
{
    // With no data source, both firstChange and btnOkClick do nothing.
    m_dataSource = nullptr;
    m_field.clear();
}

#include "moc_NotePneumaticoU.cpp"
