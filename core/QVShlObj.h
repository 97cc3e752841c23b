#pragma once

#include <QString>

class QWidget;

// Replaces the first well-known folder macro found in `path` ("{userdocs}",
// "{commondocuments}", "{app}", ...) by the folder it names, without a
// trailing slash. The macros are tried in a fixed order and only the first
// one found is replaced, at its first occurrence; case does not matter.
// A macro whose folder does not exist on this system becomes the empty text.
// `owner` is accepted for the callers' sake and not used.
QString ExpandPathMacros(QWidget *owner, const QString &path);
