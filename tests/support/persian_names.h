// Names in Persian alphabetical order, for the tests of the order in memory, in SQL and on screen.
#pragma once

#include <QString>
#include <QStringList>

// Ascending. Among the neighbours byte order gets wrong: پ چ ژ ک گ ی (code points above و ه),
// Arabic ي ك (below them), إ before ا, a diacritic and a half-space, "10" before "9", capitals.
inline const QStringList kPersianOrderedNames = {
    QStringLiteral("آب"),
    QStringLiteral("آب معدنی"),  // the space before any letter
    QStringLiteral("آبمیوه"),
    QStringLiteral("ابزار"),
    QStringLiteral("إسفنج"),  // إ sorts as ا
    QStringLiteral("برنج"),
    QStringLiteral("پنیر"),
    QStringLiteral("تخم مرغ"),
    QStringLiteral("چای"),
    QStringLiteral("خرما"),
    QStringLiteral("ژله"),
    QStringLiteral("سس"),
    QStringLiteral("شیر ۲ لیتری"),
    QStringLiteral("شیر 10 لیتری"),
    QStringLiteral("شیر ۱۰۰ لیتری"),
    QStringLiteral("شیرینی"),
    QStringLiteral("قند"),
    QStringLiteral("کره"),
    QStringLiteral("كيك"),  // Arabic kaf and yeh: with the Persian letters, then by bytes
    QStringLiteral("کیک"),
    QStringLiteral("کیوی"),
    QStringLiteral("گوجه"),
    QStringLiteral("لوبیا"),
    QStringLiteral("ماست"),
    QStringLiteral("مُربا"),  // the damma is skipped
    QStringLiteral("مرغ"),
    QStringLiteral("نان\u200cبربری"),  // the half-space is skipped
    QStringLiteral("نانوا"),
    QStringLiteral("وانیل"),
    QStringLiteral("هل"),
    QStringLiteral("یخ"),
    QStringLiteral("يوسفی"),
    QStringLiteral("۲ لیتری"),  // numbers after the Persian letters, by value
    QStringLiteral("۹"),
    QStringLiteral("10 عدد"),
    QStringLiteral("۱۰ عدد"),
    QStringLiteral("Apple"),  // Latin letters last, capitals folded
    QStringLiteral("banana"),
    QStringLiteral("Zebra"),
};

