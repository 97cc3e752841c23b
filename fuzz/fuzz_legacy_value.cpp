// The legacy import's conversion of one source value, read as the source's
// text, into the value our column stores (no ODBC): the first byte chooses
// the column's kind (low bits) and marks the value null (0x40) or longer
// than read (0x80); the rest is the value's text in UTF-8.
#include "FuzzSupport.h"

#include "import/ValueConversion.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || qsizetype(size) > legacy::MaxSourceChars * 4)
        return -1;
    const auto kind = static_cast<legacy::TargetKind>(data[0] % 6);
    const legacy::SourceValue value{(data[0] & 0x40) != 0, QString::fromUtf8(fuzz::bytes(data + 1, size - 1)),
                                    (data[0] & 0x80) != 0};
    const legacy::Converted converted = legacy::convertValue(value, kind);
    // Accepted means stored as it is: a null for a null, the text for text,
    // a valid value of the column's kind otherwise.
    if (converted.problem.isEmpty()) {
        if (value.isNull != converted.value.isNull())
            std::abort();
        if (kind == legacy::TargetKind::Text && !value.isNull && converted.value.toString() != value.text)
            std::abort();
        if (kind == legacy::TargetKind::Timestamp && !value.isNull && !converted.value.toDateTime().isValid())
            std::abort();
        if (kind == legacy::TargetKind::Key && !value.isNull && converted.value.toLongLong() < 0)
            std::abort();
    }
    const QString line = legacy::refusedValueLine(u"GOMME"_qs, value, u"DATA_USATO"_qs, value,
                                                  converted.problem.isEmpty() ? u"-"_qs : converted.problem);
    // One line, short, whatever the value held.
    if (line.contains(u'\n') || line.contains(u'\r') || line.contains(QChar(0)) || line.size() > 400)
        std::abort();
    return 0;
}
