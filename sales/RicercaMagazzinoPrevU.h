#pragma once

#include <algorithm>

#include <QDialog>

#include <memory>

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

    // Thirteen columns with their filter buttons: the window opens wide
    // enough for all of them where the screen allows.
    static int openingWidth(int screenWidth) { return std::min(1400, screenWidth); }

    // The chosen article's key; 0 when the window closed without a choice.
    int IdMagazzinoScelto = 0;

protected:
    void reject() override;

private:
    struct Ui;

    void SelezionaArticolo();

    // ---- handlers
    void FormCreate();
    void btnChiudiClick();

    std::unique_ptr<Ui> ui;
};
