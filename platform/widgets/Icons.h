#pragma once

#include <QIcon>

namespace rovenzia {

// The program's one icon set: the desktop theme's icon where the theme has
// one, otherwise our own drawing of the same name.
enum class Icon {
    First,
    Prior,
    Next,
    Last,
    Insert,
    Delete,
    Edit,
    Post,
    Cancel,
    Refresh,
    Print,
    Open,
    SaveFile,
    ExportPdf,
    ExportRtf,
    ExportJpeg,
    QuickPdf,
    Outline,
    PageSetup,
    Close,
    FindPrior,
    FindNext,
};

QIcon icon(Icon which);

} // namespace rovenzia
