// Line icons of the catalogue and party screens, drawn with QPainter like the rest of the program's icons.
#pragma once

#include <QColor>
#include <QIcon>

namespace kalvora::ui {

enum class CatalogueIcon { Search, Picture, Delete, Back, Save, Add, Print, Import, Export };

QIcon catalogueIcon(CatalogueIcon kind, const QColor& color = QColor(0x54, 0x6E, 0x7A), int size = 24);

}  // namespace kalvora::ui
