#pragma once

#include <QProcess>
#include <QString>

namespace testsupport {

// Another workstation on the same database file: a process of its own
// (isql-fb through the embedded engine, which the build's root folder runs
// in SuperClassic mode, so both processes share the file).
class OtherWorkstation
{
public:
    explicit OtherWorkstation(QString databasePath);
    ~OtherWorkstation(); // takes back work still held
    OtherWorkstation(const OtherWorkstation &) = delete;
    OtherWorkstation &operator=(const OtherWorkstation &) = delete;

    // Runs SQL statements (each ended by ";") and commits them; throws
    // std::runtime_error with isql's output when one fails.
    void run(const QString &sql);
    // Runs SQL statements without committing: the rows they change stay
    // locked until release() (or the end of this object) takes them back.
    void hold(const QString &sql);
    void release();

private:
    void start(QProcess &process);
    QString m_path;
    QProcess m_held;
};

} // namespace testsupport
