#pragma once

#include "platform/report/ReportDataSource.h"

#include <QList>
#include <QProcess>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace reporttest {

// The rows of a report dataset held in memory, as a window's dataset adapter
// would hand them to the engine.
class MemorySource : public rovenzia::report::ReportDataSource
{
public:
    MemorySource(QStringList fields, QList<QVariantList> rows)
        : m_fields(std::move(fields))
        , m_rows(std::move(rows))
    {
    }
    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString &fieldName) const override
    {
        const qsizetype column = m_fields.indexOf(fieldName);
        return column < 0 ? QVariant() : m_rows.at(row).value(column);
    }
    void fetchAll() override { ++fetchCount; }

    int fetchCount = 0;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

// Rows computed on demand: a large list without holding it.
class GeneratedSource : public rovenzia::report::ReportDataSource
{
public:
    using Generator = std::function<QVariant(int row, const QString &field)>;
    GeneratedSource(QStringList fields, int rows, Generator generator)
        : m_fields(std::move(fields))
        , m_rows(rows)
        , m_generator(std::move(generator))
    {
    }
    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return m_rows; }
    QVariant value(int row, const QString &fieldName) const override { return m_generator(row, fieldName); }

private:
    QStringList m_fields;
    int m_rows;
    Generator m_generator;
};

// Runs a command-line tool with a time limit; its standard output. ok tells
// whether it ran to a zero exit code.
inline QString runTool(const QString &program, const QStringList &arguments, bool *ok = nullptr,
                       int timeoutMs = 60000)
{
    if (ok)
        *ok = false;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    if (ok)
        *ok = true;
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString pdfText(const QString &pdf)
{
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

inline int pdfPages(const QString &pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &line : info.split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace reporttest
