#pragma once

#include "messaging/StandardTextsEditor.h"

class QPlainTextEdit;

namespace db {
class FieldBinder;
}

// The stored e-mail texts: label and subject in the grid, the body below it.
class TfrmGestioneMail : public StandardTextsEditor
{
    Q_OBJECT
public:
    explicit TfrmGestioneMail(rovenzia::AppContext &context, QWidget *parent = nullptr);

private:
    QPlainTextEdit *MemoEdit = nullptr; // the body, below the grid
    db::FieldBinder *m_binder = nullptr;
};
