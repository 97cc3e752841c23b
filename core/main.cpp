// Temporary start-up until the main menu lands: opens the default database
// and shows whether the connection succeeded.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStandardPaths>

#include "database/Database.h"
#include "platform/Errors.h"

int main(int argc, char **argv)
{
    // The program's folder is the embedded engine's root (firebird.conf there).
    qputenv("FIREBIRD", QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath().toLocal8Bit());
    QApplication app(argc, argv);
    db::Database database;
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                         + QStringLiteral("/Rovenzia 3/Database/ROVENZIA.FDB");
    database.setDatabaseName(path);
    QString status;
    try {
        database.open();
        status = QStringLiteral("Connessione al database: OK\n%1").arg(path);
    } catch (const rovenzia::Error &e) {
        status = QStringLiteral("Connessione al database: KO\n%1").arg(e.message());
    }
    QLabel window(status);
    window.setWindowTitle(QStringLiteral("Rovenzia"));
    window.setMargin(24);
    window.show();
    return app.exec();
}
