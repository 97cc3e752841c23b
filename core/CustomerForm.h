#pragma once

#include "core/CustomerRegistry.h"

#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>

class QDialog;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace db {
class DataSet;
class Database;
class FieldBinder;
} // namespace db

namespace rovenzia {

// The edits of one CLIENTI row and what they do, shared by the windows that
// register customers: the code proposed while inserting and handed out by
// the counter on save, the town found from the postal code (Enter in the CAP
// edit never presses "Ok"), the two required fields. The widgets are children
// of the window and carry their component names; the window adds its own
// widths, the order of its buttons and the way it opens a customer.
class CustomerForm : public QObject
{
public:
    struct Options
    {
        bool capitals = false;  // names, address and codes typed in capitals
        bool shortName = false; // with the "Nome breve" edit
    };

    // `sql` selects the one customer whose code is :CODICE.
    CustomerForm(QDialog *window, db::Database &database, const QString &sql, Options options);
    ~CustomerForm() override;

    // Two columns of labelled edits, then a stretch and the button row with
    // `buttons` in that order. The grid is the window's to give its widths.
    QGridLayout *layOut(std::initializer_list<QPushButton *> buttons);

    // While inserting, puts the code proposed for a new customer into the row.
    void proposeCode();
    // The code edit and its button are enabled exactly while inserting.
    void enableCodeEdit();
    // Fills town and province from the postal code and moves on to the tax
    // code; an unknown postal code changes nothing.
    void completeTown();
    // What Enter in a filled CAP edit runs: the window's own lookup routine,
    // which does its work with completeTown().
    void setTownLookup(std::function<void()> lookup) { m_townLookup = std::move(lookup); }
    // False, after telling the user, when the company name or the code is blank.
    bool requiredDataFilled();
    // Posts the row (committed at once), a new customer with the code the
    // counter hands out now; tells the user when that is not the code shown.
    // Returns the code saved.
    QString save();
    // Drops a pending edit or insert.
    void discardEdit();

    db::DataSet *tbClienti = nullptr;
    QLineEdit *teCodiceCliente = nullptr;
    QPushButton *btnRefresh = nullptr;
    QLineEdit *teRagSociale = nullptr;
    QLineEdit *teNome = nullptr;
    QLineEdit *teNomeBreve = nullptr; // only with Options::shortName
    QLineEdit *teIndirizzo = nullptr;
    QLineEdit *teCap = nullptr;
    QLineEdit *teLocalita = nullptr;
    QLineEdit *teProvincia = nullptr;
    QLineEdit *teCF = nullptr;
    QLineEdit *tePIva = nullptr;
    QLineEdit *teTelefono = nullptr;
    QLineEdit *teCellulare = nullptr;
    QLineEdit *teEmail = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createEdits(bool shortName);
    void bindEdits(bool capitals);

    QDialog *m_window;
    db::Database &m_database;
    db::FieldBinder *m_binder = nullptr;
    customerdata::NewCustomerCode m_newCode;
    std::function<void()> m_townLookup;
};

} // namespace rovenzia
