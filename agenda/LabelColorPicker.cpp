/*
 * Implements a tool button that opens a colour menu as soon as it is pressed. The menu's top entry
 * is a grid widget holding one small button for each palette colour; a last entry opens
 * QColorDialog. Both paths end in choose, which converts the QColor to a Windows colour value,
 * stores it, redraws the button and emits colorChosen. setColorValue updates the value and the
 * look without emitting, so code can load a value without it being reported as a user choice.
 */
#include "agenda/LabelColorPicker.h"

#include "platform/Locale.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

using namespace Qt::StringLiterals;

namespace {

// The palette of the menu: the default label colours first, then a range of
// common colours.
const QRgb paletteColors[] = {
    0xF68316, 0x04A5FB, 0x20CE16, 0xF6FD00, 0xFF0000, 0x800000, 0xFF00FF, 0x800080, 0x0000FF, 0x000080, 0x00FFFF,
    0x008080, 0x00FF00, 0x008000, 0xFFFF00, 0x808000, 0xFFA07A, 0xFFC0CB, 0xDDA0DD, 0x87CEEB, 0x98FB98, 0xF0E68C,
    0xD2B48C, 0xA0522D, 0xFFFFFF, 0xE0E0E0, 0xC0C0C0, 0xA0A0A0, 0x808080, 0x606060, 0x404040, 0x000000,
};

// Draws a square swatch of the given side. The 0.5 offset puts the 1-pixel border on pixel centres
// so it stays sharp; with side 16 the box runs from 0.5 to 15.5.
QIcon swatchIcon(const QColor &color, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    if (color.isValid()) {
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), 2, 2);
    } else {
        // No colour: an empty box with a diagonal.
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), 2, 2);
        painter.setPen(QPen(Qt::red, 1.5));
        // With side 16 the diagonal runs from (2, 14) to (14, 2), bottom-left to top-right.
        painter.drawLine(QPointF(2, side - 2), QPointF(side - 2, 2));
    }
    return QIcon(pixmap);
}

} // namespace

LabelColorPicker::LabelColorPicker(QWidget *parent)
    : QToolButton(parent)
    , m_value(locale_it::clNone)
{
    // InstantPopup opens the menu on any press; the button has no separate click action.
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *menu = new QMenu(this);
    auto *grid = new QWidget(menu);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    int i = 0;
    // Eight cells per row: entry i goes to row i/8, column i%8, so entry 9 lands on row 1, column
    // 1.
    for (const QRgb rgb : paletteColors) {
        const QColor color(rgb);
        auto *cell = new QToolButton(grid);
        cell->setAutoRaise(true);
        cell->setIcon(swatchIcon(color, 16));
        cell->setToolTip(color.name(QColor::HexRgb).toUpper());
        connect(cell, &QToolButton::clicked, this, [this, menu, color] {
            // The menu is closed first, so handlers of colorChosen run with the popup already
            // gone.
            menu->close();
            choose(color);
        });
        layout->addWidget(cell, i / 8, i % 8);
        ++i;
    }
    auto *palette = new QWidgetAction(menu);
    palette->setDefaultWidget(grid);
    menu->addAction(palette);
    menu->addSeparator();
    menu->addAction(u"Altri colori..."_s, this, &LabelColorPicker::chooseOther);
    setMenu(menu);
    // Shows the initial value at once; without this the button would have no icon or text until
    // the first change.
    updateLook();
}

// Sets the value without emitting colorChosen; an equal value changes nothing and skips the
// redraw.
void LabelColorPicker::setColorValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    updateLook();
}

// Emits even when the chosen colour equals the current one, because setColorValue returns early
// but the emit does not depend on it.
void LabelColorPicker::choose(const QColor &color)
{
    setColorValue(locale_it::colorToWindows(color));
    emit colorChosen(m_value);
}

void LabelColorPicker::chooseOther()
{
    const QColor current = locale_it::colorFromWindows(m_value);
    // The dialog opens on the current colour, or on white when the value converts to an invalid
    // colour. Cancelling returns an invalid colour, which leaves the value unchanged.
    const QColor color = QColorDialog::getColor(current.isValid() ? current : QColor(Qt::white), this);
    if (color.isValid())
        choose(color);
}

void LabelColorPicker::updateLook()
{
    const QColor color = locale_it::colorFromWindows(m_value);
    setIcon(swatchIcon(color, 14));
    // The text is the #RRGGBB form in capitals; a value that converts to an invalid colour shows
    // the crossed box and no text.
    setText(color.isValid() ? color.name(QColor::HexRgb).toUpper() : QString());
}

#include "moc_LabelColorPicker.cpp"
