#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// The program's own design pictures, painted at run time so that every window
// scales them to its size without a stored bitmap.

// The banner of the splash, login and about windows: the name over a tyre.
QPixmap bannerPicture(const QSize &size);

// The pictures of the main menu's buttons.
enum class MenuPicture { Customers, Stock, TyreChange, Agenda, Recalls, Warehouse, Quotes, Config, Info, Exit };
QIcon menuIcon(MenuPicture picture, int size);
