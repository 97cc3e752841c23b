/*
 * Paints the program's banner and menu icons with QPainter at the requested size, with no stored
 * images. Each private helper draws one motif from a centre and radius or from a bounding
 * rectangle, so every coordinate is a fraction of that size. bannerPicture and menuIcon create the
 * pixmap, switch on antialiasing and choose the helpers. Only paintTyre saves and restores the
 * painter; the other helpers leave their pen and brush set. The tyre is reused by the banner and
 * by two icons.
 */
#include "core/Pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {

// Shared dark colour for fills and outlines; kAccent is the contrasting highlight used by the
// calendar, document, and tyre-change pictures.
const QColor kDark(0x22, 0x2b, 0x36);
const QColor kAccent(0xe0, 0x7a, 0x1f);

// A tyre seen from the side: tread, sidewall, rim and five bolts.
void paintTyre(QPainter &p, const QPointF &centre, qreal radius, const QColor &rim)
{
    // save/restore hands the painter back with the caller's pen and brush, since paintTyre is
    // called in the middle of other drawing.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(kDark);
    p.drawEllipse(centre, radius, radius);
    // The dotted tread ring sits at 0.9 of the radius, and its pen width scales with the radius
    // (6%).
    p.setPen(QPen(QColor(0x55, 0x5f, 0x6b), radius * 0.06, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius * 0.9, radius * 0.9);
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawEllipse(centre, radius * 0.55, radius * 0.55);
    p.setBrush(kDark);
    for (int i = 0; i < 5; ++i) {
        // Steps of 72° starting at -90° put the first bolt straight up, because y grows downward.
        // At 0.32 of the radius, the bolts stay inside the 0.55 rim.
        const qreal angle = qDegreesToRadians(72.0 * i - 90.0);
        const QPointF bolt = centre + QPointF(qCos(angle), qSin(angle)) * radius * 0.32;
        p.drawEllipse(bolt, radius * 0.06, radius * 0.06);
    }
    // The hub is drawn last, on top of the rim.
    p.drawEllipse(centre, radius * 0.12, radius * 0.12);
    p.restore();
}

void paintPerson(QPainter &p, const QRectF &r)
{
    p.setBrush(kDark);
    p.setPen(Qt::NoPen);
    // The head's centre is at 30% of the height, and its radius is 18% of the width.
    p.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.3), r.width() * 0.18, r.width() * 0.18);
    QPainterPath body;
    body.moveTo(r.left() + r.width() * 0.2, r.bottom() - r.height() * 0.08);
    // Both control points at mid-height make the shoulders bulge upward. closeSubpath then joins
    // the two feet with a straight line.
    body.cubicTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.5, r.right() - r.width() * 0.2,
                 r.top() + r.height() * 0.5, r.right() - r.width() * 0.2, r.bottom() - r.height() * 0.08);
    body.closeSubpath();
    p.drawPath(body);
}

void paintCalendar(QPainter &p, const QRectF &r)
{
    const QRectF page = r.adjusted(r.width() * 0.12, r.height() * 0.15, -r.width() * 0.12, -r.height() * 0.1);
    p.setPen(QPen(kDark, r.width() * 0.04));
    p.setBrush(Qt::white);
    p.drawRoundedRect(page, 4, 4);
    p.setBrush(kAccent);
    // The header band covers the top 22% of the page.
    p.drawRect(QRectF(page.topLeft(), QSizeF(page.width(), page.height() * 0.22)));
    p.setPen(Qt::NoPen);
    p.setBrush(kDark);
    // A 3×4 grid of day cells. Columns start at 0.10, 0.32, 0.54 and 0.76 of the page width and
    // are 0.12 wide each, so the last column ends at 0.88.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(page.left() + page.width() * (0.1 + col * 0.22),
                              page.top() + page.height() * (0.35 + row * 0.2), page.width() * 0.12,
                              page.height() * 0.1));
}

void paintEnvelope(QPainter &p, const QRectF &r)
{
    const QRectF env = r.adjusted(r.width() * 0.1, r.height() * 0.25, -r.width() * 0.1, -r.height() * 0.2);
    p.setPen(QPen(kDark, r.width() * 0.05, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawRect(env);
    // The flap is a V from both top corners down to a point 10% of the envelope's height below its
    // centre.
    p.drawPolyline(
        QPolygonF({env.topLeft(), QPointF(env.center().x(), env.center().y() + env.height() * 0.1), env.topRight()}));
}

void paintBox(QPainter &p, const QRectF &r)
{
    const QRectF box = r.adjusted(r.width() * 0.15, r.height() * 0.25, -r.width() * 0.15, -r.height() * 0.12);
    p.setPen(QPen(kDark, r.width() * 0.04));
    p.setBrush(QColor(0xc8, 0x9b, 0x62));
    p.drawRect(box);
    p.drawLine(QPointF(box.left(), box.top() + box.height() * 0.3),
               QPointF(box.right(), box.top() + box.height() * 0.3));
    p.setBrush(kDark);
    // A tape strip 20% of the box's width, centred, reaching down to the lid line at 30% of the
    // height.
    p.drawRect(QRectF(box.center().x() - box.width() * 0.1, box.top(), box.width() * 0.2, box.height() * 0.3));
}

void paintDocument(QPainter &p, const QRectF &r)
{
    const QRectF page = r.adjusted(r.width() * 0.22, r.height() * 0.1, -r.width() * 0.22, -r.height() * 0.1);
    p.setPen(QPen(kDark, r.width() * 0.04));
    p.setBrush(Qt::white);
    p.drawRect(page);
    for (int i = 0; i < 4; ++i) {
        // The four text lines fall at 22%, 40%, 58% and 76% of the page height.
        const qreal y = page.top() + page.height() * (0.22 + i * 0.18);
        p.drawLine(QPointF(page.left() + page.width() * 0.18, y), QPointF(page.right() - page.width() * 0.18, y));
    }
    p.setPen(QPen(kAccent, r.width() * 0.06));
    // The sign uses the painter's current font. Only the pen's colour affects text, not its width.
    p.drawText(page.adjusted(0, page.height() * 0.55, -page.width() * 0.1, 0), Qt::AlignRight | Qt::AlignBottom,
               u"€"_s);
}

void paintGear(QPainter &p, const QRectF &r)
{
    const QPointF c = r.center();
    const qreal outer = r.width() * 0.42;
    const qreal inner = r.width() * 0.32;
    QPainterPath gear;
    // Sixteen steps of 22.5°, each adding a short edge across 11.25°: even steps at the outer
    // radius, odd steps at the inner one. The lines between them form the tooth walls. For
    // example, step 0 covers 0° to 11.25° on the outside, and step 1 covers 22.5° to 33.75° on the
    // inside.
    for (int i = 0; i < 16; ++i) {
        const qreal a0 = qDegreesToRadians(22.5 * i);
        const qreal a1 = qDegreesToRadians(22.5 * i + 11.25);
        const qreal radius = (i % 2 == 0) ? outer : inner;
        const QPointF p0 = c + QPointF(qCos(a0), qSin(a0)) * radius;
        const QPointF p1 = c + QPointF(qCos(a1), qSin(a1)) * radius;
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    gear.addEllipse(c, r.width() * 0.13, r.width() * 0.13);
    // With odd-even filling, the circle added inside the gear becomes a hole.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0x67, 0x78));
    p.drawPath(gear);
}

void paintInfo(QPainter &p, const QRectF &r)
{
    const QPointF c = r.center();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x6f, 0xb5));
    p.drawEllipse(c, r.width() * 0.42, r.width() * 0.42);
    p.setBrush(Qt::white);
    // The dot of the "i" sits 20% of the height above the centre; the bar runs from 8% above the
    // centre to 26% below it.
    p.drawEllipse(QPointF(c.x(), c.y() - r.height() * 0.2), r.width() * 0.06, r.width() * 0.06);
    p.drawRoundedRect(QRectF(c.x() - r.width() * 0.06, c.y() - r.height() * 0.08, r.width() * 0.12, r.height() * 0.34),
                      2, 2);
}

void paintExit(QPainter &p, const QRectF &r)
{
    // The door spans 0.15 to 0.55 of the width, so the arrow starts inside it and runs out to 10%
    // from the right edge.
    const QRectF door = r.adjusted(r.width() * 0.15, r.height() * 0.1, -r.width() * 0.45, -r.height() * 0.1);
    p.setPen(QPen(kDark, r.width() * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(door);
    p.setPen(QPen(QColor(0xb0, 0x30, 0x30), r.width() * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal y = r.center().y();
    p.drawLine(QPointF(door.center().x(), y), QPointF(r.right() - r.width() * 0.1, y));
    p.drawPolyline(QPolygonF({QPointF(r.right() - r.width() * 0.25, y - r.height() * 0.15),
                              QPointF(r.right() - r.width() * 0.1, y),
                              QPointF(r.right() - r.width() * 0.25, y + r.height() * 0.15)}));
}

} // namespace

QPixmap bannerPicture(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Vertical gradient from top to bottom; it covers the whole pixmap, so the pixmap needs no
    // fill first.
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x3a, 0x5b, 0x7e));
    sky.setColorAt(1, QColor(0xd9, 0xe3, 0xec));
    p.fillRect(pixmap.rect(), sky);
    // The tyre's centre is 1.3 radii in from the right, so the tyre stops 0.3 radii short of the
    // edge. Example: height 200 gives radius 72, with the tyre's edge 21.6 pixels from the right.
    const qreal radius = size.height() * 0.36;
    paintTyre(p, QPointF(size.width() - radius * 1.3, size.height() * 0.45), radius, QColor(0xc0, 0xc6, 0xcc));
    QFont title(u"Liberation Sans"_s);
    // At least 12 pixels. Example: height 200 gives 40.
    title.setPixelSize(qMax(12, size.height() / 5));
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(size.width() * 0.05, size.height() * 0.12, size.width() * 0.6, size.height() * 0.3),
               Qt::AlignLeft | Qt::AlignVCenter, u"Rovenzia"_s);
    QFont subtitle = title;
    subtitle.setBold(false);
    // At least 9 pixels. Example: height 200 gives 14.
    subtitle.setPixelSize(qMax(9, size.height() / 14));
    p.setFont(subtitle);
    p.drawText(QRectF(size.width() * 0.05, size.height() * 0.4, size.width() * 0.6, size.height() * 0.15),
               Qt::AlignLeft | Qt::AlignVCenter, u"Gestione pneumatici e deposito gomme"_s);
    return pixmap;
}

QIcon menuIcon(MenuPicture picture, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined, so it is cleared to transparent before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size, size);
    switch (picture) {
    case MenuPicture::Customers:
        paintPerson(p, r);
        break;
    case MenuPicture::Stock:
        paintTyre(p, QPointF(size * 0.38, size * 0.6), size * 0.3, QColor(0xc0, 0xc6, 0xcc));
        paintTyre(p, QPointF(size * 0.62, size * 0.4), size * 0.3, QColor(0xc0, 0xc6, 0xcc));
        break;
    case MenuPicture::TyreChange: {
        paintTyre(p, r.center(), size * 0.36, QColor(0xc0, 0xc6, 0xcc));
        p.setPen(QPen(kAccent, size * 0.06, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // drawArc angles are in sixteenths of a degree. The two 120° arcs (30°–150° and 210°–330°)
        // face each other and leave gaps at the left and right.
        p.drawArc(r.adjusted(size * 0.04, size * 0.04, -size * 0.04, -size * 0.04), 30 * 16, 120 * 16);
        p.drawArc(r.adjusted(size * 0.04, size * 0.04, -size * 0.04, -size * 0.04), 210 * 16, 120 * 16);
        break;
    }
    case MenuPicture::Agenda:
        paintCalendar(p, r);
        break;
    case MenuPicture::Recalls:
        paintEnvelope(p, r);
        break;
    case MenuPicture::Warehouse:
        paintBox(p, r);
        break;
    case MenuPicture::Quotes:
        paintDocument(p, r);
        break;
    case MenuPicture::Config:
        paintGear(p, r);
        break;
    case MenuPicture::Info:
        paintInfo(p, r);
        break;
    case MenuPicture::Exit:
        paintExit(p, r);
        break;
    }
    // Painting is ended before the pixmap is turned into an icon.
    p.end();
    return QIcon(pixmap);
}
