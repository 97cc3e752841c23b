#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QWidget;

namespace db {
class Database;
class DataSet;
} // namespace db

namespace rovenzia {
class PdfLibrary;
}

// The custody certificate ("certificato di presa in carico gomme") of one
// vehicle: the template "template_cert.pdf" with the company's header and
// logo, the customer, the vehicle and its mounted and stored tyre sets drawn
// over it, saved as "certificato_<plate>.pdf" in the documents folder.
class TdmStampa : public QObject
{
    Q_OBJECT
public:
    // Throws rovenzia::EQVPDFError when the PDF library cannot be set up.
    explicit TdmStampa(db::Database &database, QObject *parent = nullptr);
    ~TdmStampa() override;

    // Builds the certificate and gives the path of the saved file. An earlier
    // certificate of the plate is replaced only by a complete new one: on any
    // failure it stays as it was. When it cannot be replaced at all, says so
    // and throws rovenzia::SilentAbort.
    QString BuildCertificate(const QString &plate);

    // The right edge of the page's printed area, in the layout's measure.
    static constexpr int PageRight = 582;

    // The smallest text size drawn: smaller is unreadable on paper.
    static constexpr double MinTextSize = 7;

    // How a text too wide for its room is fitted.
    enum class Fit {
        OneLine,  // smaller down to MinTextSize, then cut with an ellipsis
        TwoLines, // smaller, then onto two lines around the baseline (the
                  // template leaves room above and below), then cut
    };

    // Draws a text with its baseline at (X, Y), measured in points from the
    // top-left corner of the page as the template's layout is. A text too
    // wide for the room between its start and `right` is fitted as `fit`
    // says, so that it never runs over the next field or off the page.
    void DrawTextAt(const QString &text, int font, int x, int y, int right = PageRight, Fit fit = Fit::OneLine);
    // Adds the picture of a file and draws it in a box given in the PDF
    // library's measure (from the bottom-left corner; top is the upper edge).
    void DrawImageFile(const QString &fileName, int left, int top, int width, int height);

    void OpenMountedTyres(const QString &plate);
    void OpenStoredTyres(const QString &plate);

    db::DataSet *qryGomme() const { return m_qryGomme; }

    // The certificate's file name for a plate: characters that could lead out
    // of the documents folder (path separators, control characters) become "_".
    static QString certificateFileName(const QString &plate);

private:
    void openTyres(const QString &plate, const QString &mounted);
    void drawCompanyHeader();
    void drawMountedSet();
    void drawStoredSet();
    void drawClosing();
    void drawLogo();
    // Draws one line at a size, cut with an ellipsis when wider than the room.
    void drawLine(QString text, double x, double baseline, double room, double size);

    void drawVehicleAndCustomer();
    db::DataSet *m_qryGomme;
    db::DataSet *m_qryVeicolo;
    db::DataSet *m_tbConfig;
    std::unique_ptr<rovenzia::PdfLibrary> m_pdf;
    int m_regular = 0;
    int m_bold = 0;
};

// Builds the certificate of the plate over the given connection and gives the
// path of the saved PDF.
QString PrintCertificate(db::Database &database, const QString &plate);

// Shows a certificate just written, or says where it is when no program
// opens it.
void openCertificate(const QString &path, QWidget *parent);
