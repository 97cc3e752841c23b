/*
 * Shows one tyre set's labels as an A4 report. The constructor sets up a read-only query over the
 * stock-label SQL and registers a data source over it with the report engine under the name
 * "frDtsEtichette". PrintLabels binds the set id, reopens the query, then loads the layout,
 * prepares the report and shows the preview.
 */
#include "printing/DMStampaA4U.h"

#include "core/cvUtils.h"
#include "database/DataSet.h"
#include "platform/Errors.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportEngine.h"
#include "printing/PrintUtilU.h"

using namespace Qt::StringLiterals;

namespace {

// The report's view of the label query ("frDtsEtichette"). The query stays
// open when the report ends.
class LabelDataSource : public rovenzia::report::ReportDataSource
{
public:
    explicit LabelDataSource(db::DataSet &query)
        : m_query(query)
    {
    }
    QStringList fieldNames() const override { return m_query.fieldNames(); }
    // A closed query reports no rows, so the report never reads from a closed dataset.
    int rowCount() const override { return m_query.isActive() ? m_query.recordCount() : 0; }
    QVariant value(int row, const QString &fieldName) const override { return m_query.valueAt(row, fieldName); }
    void fetchAll() override
    {
        if (m_query.isActive())
            m_query.fetchAll();
    }

private:
    db::DataSet &m_query;
};

} // namespace

struct TdmStampaA4::Private
{
    explicit Private(db::DataSet &query)
        : frDtsEtichette(query)
    {
    }
    LabelDataSource frDtsEtichette;
    rovenzia::report::ReportEngine report;
};

TdmStampaA4::TdmStampaA4(db::Database &database, QObject *parent)
    : QObject(parent)
    , qryReport(new db::DataSet(database, this))
{
    setObjectName(u"dmStampaA4"_s);
    qryReport->setObjectName(u"qryReport"_s);
    qryReport->setReadOnly(true);
    qryReport->setSql(GetStockLabelSql());
    // Built only after qryReport exists, because the data source keeps a reference to it. The
    // member d is destroyed before the QObject base deletes its child qryReport, so the reference
    // never outlives the query.
    d = std::make_unique<Private>(*qryReport);
    d->report.setDataSource(u"frDtsEtichette"_s, &d->frDtsEtichette);
}

TdmStampaA4::~TdmStampaA4() = default;

rovenzia::report::ReportEngine &TdmStampaA4::rptEtichette()
{
    return d->report;
}

QString TdmStampaA4::layoutFileName()
{
    return TemplatesFolder() + u"etichette.fr3"_s;
}

void TdmStampaA4::PrintLabels(int tyreSetId, QWidget *previewParent)
{
    // Closing before the parameter changes makes open run the query again for this set, even when
    // an earlier call left it open.
    qryReport->close();
    qryReport->setParam(u"idTreno"_s, tyreSetId);
    qryReport->open();
    // Checked before the layout is loaded, so an unknown id fails without touching the report.
    if (qryReport->isEmpty())
        throw rovenzia::Error(u"Il treno gomme %1 non esiste."_s.arg(tyreSetId));

    d->report.loadRequiredFile(layoutFileName());
    d->report.prepare();
    d->report.showPreview(previewParent);
}

#include "moc_DMStampaA4U.cpp"
