#pragma once

#include "messaging/MessagingQuery.h"

#include <QDialog>

class ConfigGrid;
class QPushButton;
class QVBoxLayout;

namespace db {
class DataSet;
class DataSetNavigator;
} // namespace db

namespace rovenzia {
class AppContext;
}

// What both standard-text editors share: the table's rows in a grid edited
// in place, the record navigator and "Ok". Every post is committed at once.
class StandardTextsEditor : public QDialog
{
    Q_OBJECT
protected:
    rovenzia::AppContext &m_context;

    // The table's rows (objectName tbMessaggi).
    db::DataSet *tbMessaggi = nullptr;

    // The grid lists the label ("Etichetta") and one more column.
    struct Look
    {
        QString objectName;
        QString caption;
        QString secondField;
        QString secondTitle;
    };
    StandardTextsEditor(rovenzia::AppContext &context, const messaging::StandardTextSql &sql, const Look &look,
                        QWidget *parent);
    // The window's layout: the grid, room for more below it, then the navigator and "Ok".
    QVBoxLayout *mainLayout() const { return m_layout; }
    ConfigGrid *recordGrid() const { return gridClienti; }
    // Closing by the title bar discards an edit that was not posted.
    void reject() override;

private:
    void FormCreate();
    void btnOkClick();

    // ---- components (objectName = member name)
    ConfigGrid *gridClienti = nullptr;
    db::DataSetNavigator *DBNavigator1 = nullptr;
    QPushButton *btnOk = nullptr;
    QVBoxLayout *m_layout;
};
