// Writes the custody certificate's template: the fixed captions, rules and
// frames that the program's texts are drawn into. Run it after a change and
// commit the result:
//   make_cert_template templates/template_cert.pdf
//
// Coordinates below are points from the top-left corner. The program draws a
// text item given at (X, Y) with its baseline at (X + 11, Y + 23) from the top,
// so the captions here are placed around those baselines.
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>

namespace {

// Baseline, from the top of the page, of an item the program draws at Y.
constexpr double baseline(double y)
{
    return y + 23;
}
// Left edge of an item the program draws at X.
constexpr double left(double x)
{
    return x + 11;
}

QFont font(double size, bool bold = false)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

void text(QPainter &p, double x, double y, const QString &s, const QFont &f)
{
    p.setFont(f);
    p.drawText(QPointF(x, y), s);
}

// A caption that ends just before the value it introduces.
void captionBefore(QPainter &p, double valueX, double y, const QString &s, const QFont &f)
{
    p.setFont(f);
    const double width = p.fontMetrics().horizontalAdvance(s);
    p.drawText(QPointF(valueX - 6 - width, y), s);
}

void centred(QPainter &p, double from, double to, double y, const QString &s, const QFont &f)
{
    p.setFont(f);
    const double width = p.fontMetrics().horizontalAdvance(s);
    p.drawText(QPointF(from + (to - from - width) / 2, y), s);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: make_cert_template OUTPUT.pdf\n";
        return 2;
    }

    QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(QStringLiteral("Certificato di presa in carico gomme"));
    writer.setCreator(QStringLiteral("make_cert_template"));

    QPainter p(&writer);
    const QFont caption = font(10);
    const QFont small = font(8);
    const QFont heading = font(11, true);
    const QColor grey(0x60, 0x60, 0x60);
    const QColor rule(0x9a, 0x9a, 0x9a);

    // The company header and logo take the band above this rule.
    p.setPen(QPen(rule, 0.8));
    p.drawLine(QPointF(36, 145), QPointF(582, 145));

    p.setPen(Qt::black);
    centred(p, 0, 595, 174, QStringLiteral("CERTIFICATO DI PRESA IN CARICO GOMME"), font(15, true));

    // The change-over: its date, the set removed and the set mounted.
    captionBefore(p, left(310), baseline(175), QStringLiteral("Cambio gomme effettuato in data:"), caption);
    text(p, 46, baseline(200), QStringLiteral("Gomme smontate:"), caption);
    captionBefore(p, left(295), baseline(200), QStringLiteral("montate:"), caption);

    text(p, 46, 258,
         QStringLiteral("Con il presente certificato si attesta che le gomme smontate dal veicolo sotto indicato sono"),
         caption);
    text(p, 46, 273,
         QStringLiteral("state prese in carico e vengono custodite nel deposito dell'officina fino al prossimo cambio"),
         caption);
    text(p, 46, 288, QStringLiteral("stagionale o al ritiro da parte del cliente."), caption);
    captionBefore(p, left(175), baseline(324), QStringLiteral("Depositario:"), caption);

    // Vehicle and customer.
    text(p, 46, 372, QStringLiteral("Veicolo"), heading);
    text(p, 46, baseline(367), QStringLiteral("Modello:"), caption);
    text(p, 46, baseline(391), QStringLiteral("Targa:"), caption);
    p.setPen(QPen(rule, 0.5));
    p.drawLine(QPointF(46, 376), QPointF(250, 376));
    p.setPen(Qt::black);
    text(p, 46, 461, QStringLiteral("Cliente"), heading);
    text(p, 46, baseline(457), QStringLiteral("Nome:"), caption);
    text(p, 46, baseline(480), QStringLiteral("Cliente:"), caption);
    text(p, 46, baseline(503), QStringLiteral("Email:"), caption);
    text(p, 46, baseline(527), QStringLiteral("Cellulare:"), caption);
    p.setPen(QPen(rule, 0.5));
    p.drawLine(QPointF(46, 465), QPointF(250, 465));

    // Tread depth per wheel: the stored set on the left, the mounted one on
    // the right; front wheels in the first row, rear wheels in the second.
    const double tableLeft = 270, tableMid = 433, tableRight = 582;
    const double tableTop = 405, rowSplit = 485, tableBottom = 537;
    p.setPen(Qt::black);
    text(p, tableLeft, 398, QStringLiteral("Spessore del battistrada"), heading);
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(tableLeft, tableTop, tableRight - tableLeft, tableBottom - tableTop));
    p.drawLine(QPointF(tableMid, tableTop), QPointF(tableMid, tableBottom));
    p.drawLine(QPointF(tableLeft, 424), QPointF(tableRight, 424));
    p.setPen(QPen(rule, 0.5));
    p.drawLine(QPointF(tableLeft, rowSplit), QPointF(tableRight, rowSplit));
    p.setPen(Qt::black);
    centred(p, tableLeft, tableMid, 418, QStringLiteral("Gomme in deposito"), font(10, true));
    centred(p, tableMid, tableRight, 418, QStringLiteral("Gomme montate"), font(10, true));
    p.setPen(grey);
    const struct
    {
        double x;
        const char *side;
    } columns[] = {{left(267), "sinistra"}, {left(357), "destra"}, {left(430), "sinistra"}, {left(521), "destra"}};
    for (const auto &column : columns) {
        text(p, column.x, 441, QStringLiteral("Ant. ") + QLatin1StringView(column.side), small);
        text(p, column.x, 501, QStringLiteral("Post. ") + QLatin1StringView(column.side), small);
    }

    // The stored set's description.
    p.setPen(Qt::black);
    text(p, 46, 585, QStringLiteral("Gomme in deposito"), heading);
    p.setPen(QPen(rule, 0.5));
    p.drawLine(QPointF(46, 589), QPointF(582, 589));
    p.setPen(Qt::black);
    captionBefore(p, left(360), baseline(591), QStringLiteral("Tipo:"), caption);
    captionBefore(p, left(480), baseline(591), QStringLiteral("Marca:"), caption);
    text(p, 46, baseline(610), QStringLiteral("Misura:"), caption);

    // Closing and signature.
    text(p, 46, 665, QStringLiteral("Il certificato va conservato e presentato al ritiro delle gomme."), caption);
    text(p, 46, 683, QStringLiteral("Cordiali saluti,"), caption);
    text(p, 360, 745, QStringLiteral("Firma del cliente per accettazione"), caption);
    p.setPen(QPen(Qt::black, 0.6));
    p.drawLine(QPointF(360, 785), QPointF(582, 785));
    p.setPen(QPen(rule, 0.8));
    p.drawLine(QPointF(36, 805), QPointF(582, 805));

    return p.end() ? 0 : 1;
}
