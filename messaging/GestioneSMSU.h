#pragma once

#include "messaging/StandardTextsEditor.h"

// The stored SMS texts: label and text, edited in place.
class TfrmGestioneSMS : public StandardTextsEditor
{
    Q_OBJECT
public:
    explicit TfrmGestioneSMS(rovenzia::AppContext &context, QWidget *parent = nullptr);
};
