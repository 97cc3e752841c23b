/*
 * Lays width, aspect-ratio and rim widgets side by side in one horizontal row, with separator
 * labels between them.
 */
#include "core/TyreSizeRow.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace rovenzia {

QHBoxLayout *tyreSizeRow(QWidget *parent, QWidget *width, QWidget *aspectRatio, QWidget *rim)
{
    // Created without a parent; the caller's layout adopts it.
    auto *row = new QHBoxLayout;
    row->addWidget(width);
    row->addWidget(new QLabel(u" / "_s, parent));
    row->addWidget(aspectRatio);
    row->addWidget(new QLabel(u"R"_s, parent));
    row->addWidget(rim);
    row->addStretch();
    return row;
}

} // namespace rovenzia
