#pragma once

#include <QDialog>

class QPushButton;

namespace db {
class DataSet;
class DataSetGrid;
} // namespace db

namespace rovenzia {
class AppContext;
}

// The quote area's article chooser: every warehouse article, in key order;
// gives back the key of the one chosen.
class TfrmRicMagazzinoPrev : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmRicMagazzinoPrev(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmRicMagazzinoPrev() override;

    // The chosen article's key; 0 when the window closed without a choice.
    int IdMagazzinoScelto = 0;

    void SelezionaArticolo();

    // ---- handlers
    void FormCreate();
    void btnChiudiClick();

    // ---- data
    db::DataSet *tbMagazzinoPrev = nullptr;

    // ---- components (objectName = member name)
    db::DataSetGrid *gridMagazzino = nullptr;
    QPushButton *btSeleziona = nullptr;
    QPushButton *btnChiudi = nullptr;

protected:
    void reject() override;
};
