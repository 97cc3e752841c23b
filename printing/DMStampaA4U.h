#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QWidget;

namespace db {
class Database;
class DataSet;
} // namespace db

namespace rovenzia::report {
class ReportEngine;
}

// The storage labels of one tyre set on an A4 sheet: the four wheel positions
// in the four quarters of one page, laid out by "etichette.fr3" from the
// templates folder and shown in the report preview, from which the user
// prints or exports it. Created for one print, then freed.
class TdmStampaA4 : public QObject
{
    Q_OBJECT
public:
    explicit TdmStampaA4(db::Database &database, QObject *parent = nullptr);
    ~TdmStampaA4() override;

    // Opens the label query for the set, loads "etichette.fr3" and shows the
    // sheet in the modal preview; returns when the user closes it. Throws
    // rovenzia::Error when there is no such set or the layout is missing,
    // rather than showing an empty sheet.
    void PrintLabels(int tyreSetId, QWidget *previewParent = nullptr);

    // The label query (the text of GetStockLabelSql).
    db::DataSet *qryReport = nullptr;
    rovenzia::report::ReportEngine &rptEtichette();

    // The layout file: TemplatesFolder() + "etichette.fr3".
    static QString layoutFileName();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
