#pragma once

#include "core/AppContext.h"
#include "database/DataSet.h"
#include "platform/widgets/Dialogs.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

namespace testsupport {

// A fresh database with the application context of the run over it (lookups
// open, nobody required to log in) and scripted dialogs.
class ContextTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        rovenzia::Dialogs::setScripted(true);
        rovenzia::Dialogs::reset();
        makeContext();
    }
    void TearDown() override
    {
        closeModals();
        m_context.reset();
        rovenzia::Dialogs::reset();
    }

    // (Re)creates the context; fixture rows inserted before this show in its lookups.
    void makeContext()
    {
        m_context = std::make_unique<rovenzia::AppContext>(database());
        m_context->openLookups();
        m_context->applyLoginSetting();
    }
    rovenzia::AppContext &context() { return *m_context; }
    // Shows fixture rows inserted after the context was made.
    void reopenLookups()
    {
        m_context->closeLookups();
        m_context->openLookups();
    }

    // The integer key of every row a list holds (all fetched), sorted.
    static std::vector<int> listedKeys(db::DataSet &ds, const QString &keyField)
    {
        ds.fetchAll();
        std::vector<int> ids;
        const int idx = ds.fieldIndex(keyField);
        for (int row = 0; row < ds.recordCount(); ++row)
            ids.push_back(ds.valueAt(row, idx).toInt());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    static void closeModals()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isModal() && w->isVisible())
                w->close();
    }

private:
    std::unique_ptr<rovenzia::AppContext> m_context;
};

} // namespace testsupport
