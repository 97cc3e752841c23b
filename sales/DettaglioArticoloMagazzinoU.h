#pragma once

#include <QDialog>

#include <memory>

namespace db {
class DataSet;
class FieldBinder;
} // namespace db

namespace rovenzia {
class AppContext;
}

// One warehouse article of G_MAGAZZINO: creates a new one or edits an
// existing one. Only administrators may save; the window refuses anyone else
// whatever way it is driven.
class TfrmDettaglioArticoloMagazzino : public QDialog
{
    Q_OBJECT
    rovenzia::AppContext &m_context;

public:
    explicit TfrmDettaglioArticoloMagazzino(rovenzia::AppContext &context, QWidget *parent = nullptr);
    ~TfrmDettaglioArticoloMagazzino() override;

    // Loads the article with this key, or starts a new one for -1. An
    // article that is no longer there (deleted at another workstation) is
    // reported, and the window then ends with Cancel without being shown.
    void ApriArticolo(int articleId);
    // False after ApriArticolo found no article.
    bool articleFound() const { return !m_notFound; }

    int exec() override;

    // Checks and posts; false (after telling the user) when refused.
    bool SalvaArticolo();

protected:
    // "Chiudi" and Escape discard a pending edit; the close box asks first.
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Ui;
    void bindFields();
    void showKitChoice();
    void FormCloseQuery(QCloseEvent *event);
    void btnOkClick();
    void btnAnnullaClick();

    db::DataSet *dtDettaglioMagazzino = nullptr;
    std::unique_ptr<Ui> ui;

    db::FieldBinder *m_binder = nullptr;
    bool m_notFound = false;
};
