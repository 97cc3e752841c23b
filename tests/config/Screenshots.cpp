// Pictures of every tab of the configuration window, written into the folder
// ROVENZIA_SCREENSHOTS names (scripts/screenshots sets it).
#include "tests/config/ConfigFixture.h"

#include <QDir>

// Writes one PNG per tab when ROVENZIA_SCREENSHOTS names a folder.
TEST_F(ConfigTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("ROVENZIA_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set ROVENZIA_SCREENSHOTS to a folder";
    testDb.exec(u"insert into MARCHE (COD_MARCA, DESCRIZIONE) values ('MICH', 'Michelin')"_s);
    testDb.exec(
        u"insert into G_UTENTI (COD_UTENTE, NOME, PASSWD, EMAIL, IS_ADMIN) values ('ADMIN', 'Amministratore', 'x', 'admin@example.com', 'S')"_s);
    TfrmConfig &w = connectedWindow();
    w.show();
    QDir().mkpath(folder);
    for (int i = 0; i < testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)->count(); ++i) {
        testsupport::part<QTabWidget>(w, u"pgcConfigurazione"_s)->setCurrentIndex(i);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.grab().save(u"%1/config-%2.png"_s.arg(folder).arg(i, 2, 10, QChar(u'0'))));
    }
    w.hide();
}
