/*
 * Shortens outside text for display. cutText truncates with an ellipsis, and shownValue first
 * turns control characters into visible escapes and then cuts.
 */
#include "platform/OutsideText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace rovenzia {

QString cutText(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    // One place is kept for the mark, and a high surrogate left at the cut is dropped.
    qsizetype end = std::max<qsizetype>(maxChars, 1) - 1; // room for the mark
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + u'…';
}

QString shownValue(const QString &text, qsizetype maxChars)
{
    QString shown;
    shown.reserve(std::min(text.size(), maxChars) + 1);
    // The loop stops once the escaped text passes maxChars, which leaves cutText a text that is
    // too long to mark. With maxChars 5, "abcdefgh" builds "abcdef" and ends as "abcd…".
    for (qsizetype i = 0; i < text.size() && shown.size() <= maxChars; ++i) {
        const QChar c = text.at(i);
        if (c == u'\n')
            shown += u"\\n"_s;
        else if (c == u'\r')
            shown += u"\\r"_s;
        else if (c == u'\t')
            shown += u"\\t"_s;
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            shown += u"\\x"_s + QString::number(c.unicode(), 16).rightJustified(2, u'0');
        else
            shown += c;
    }
    return cutText(shown, maxChars);
}

} // namespace rovenzia
