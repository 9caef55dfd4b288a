// The receipt printer's test page: the store's name, every digit and a line holding every
// Persian letter, so a shopkeeper sees at once that the printer joins and shows them all.
#pragma once

#include <QDateTime>
#include <QString>

#include "print/document.h"

namespace kalvora::documents {

// Every one of the 32 letters of the Persian alphabet, in words.
QString persianPangram();

// One roll page `printableMm` wide centred on a roll `rollMm` wide.
print::Document printerTestPage(const QString& storeName, const QDateTime& printedAt, double rollMm,
                                double printableMm);

}  // namespace kalvora::documents
