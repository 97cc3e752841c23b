#pragma once

#include "messaging/MessagingQuery.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QVBoxLayout;

namespace db {
class DataSet;
}

namespace rovenzia {
class AppContext;
}

// What the SMS and the e-mail dialog share: the recipient list, the stored
// standard texts with their lookup box and editor button, and the buttons.
// The recall window fills the list and shows the dialog modally.
class SendDialog : public QDialog
{
    Q_OBJECT
protected:
    rovenzia::AppContext &m_context;

public:
    struct Recipient
    {
        QString name;  // the customer
        QString value; // number or address, trimmed
    };

    // Appends one line (customer, number or address) unless its recipient is
    // listed already; false then.
    bool addRecipient(const QString &name, const QString &value);
    // The lines whose value is not blank, one per recipient, in list order.
    QList<Recipient> recipients() const;

    ~SendDialog() override;

protected:
    SendDialog(rovenzia::AppContext &context, const messaging::StandardTextSql &texts, const QString &valueTitle,
               const QString &sendCaption, QWidget *parent);

    // Below the window's own text boxes: the standard texts' row, the
    // recipient list and the buttons.
    void addCommonRows(QVBoxLayout *layout);

    // Two values naming the same recipient give the same key.
    virtual QString recipientKey(const QString &value) const = 0;

    // The standard texts, read whole by label.
    db::DataSet *standardTexts() const { return m_texts; }
    // Positions the standard texts on the label picked in the lookup box;
    // false when it is not there (any more).
    bool locateChosenText();
    // Rereads the standard texts after their editor closed.
    void reloadStandardTexts();

    // Runs `work` on a worker thread while this window stays painted under a
    // progress box; rethrows what `work` threw.
    void runInBackground(const QString &label, const std::function<void()> &work);

    void done(int result) override;

private:
    struct Ui;

    // ---- handlers
    virtual void cdsLookupDESCRIZIONEChange() = 0; // a standard text was picked
    virtual void btnTabellaMessaggiClick() = 0;
    virtual void btnPulisciClick() = 0;
    virtual void btnInviaClick() = 0;
    void btnCloseClick();

    db::DataSet *m_texts;
    std::unique_ptr<Ui> ui;
};
