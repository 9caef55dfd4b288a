/*
 * Stacks sample texts from top to bottom on receipt roll paper, so that one short print exercises
 * the digits of both scripts, a grouped amount, joined letters and a solid rule. The store's name
 * and the print time come from the caller, and either is left out when it is blank or invalid.
 */
#include "documents/printer_test_page.h"

#include "core/date_utils.h"
#include "core/number_utils.h"

namespace kalvora::documents {

using namespace kalvora::print;

QString persianPangram() {
  return QStringLiteral(
      "ژاله‌ی صبح روی ظرف چینی، ثبت حساب، ضمانت طلا، ذرت خوش‌پخت، قهوه‌ی تلخ، کیک گرم، دوغ و عسل و جوز");
}

Document printerTestPage(const QString& storeName, const QDateTime& printedAt, double rollMm, double printableMm) {
  FlowPages pages;
  pages.format = PageFormat::roll(rollMm);
  pages.margins = rollMargins(rollMm, printableMm);
  pages.direction = Direction::RightToLeft;
  std::vector<Widget>& body = pages.body;
  const QString name = storeName.trimmed();
  if (!name.isEmpty()) body.emplace_back(Text{name, {12, FontWeight::Bold}, HAlign::Center});
  body.emplace_back(Text{QStringLiteral("صفحه‌ی آزمایشی چاپگر رسید"), {10, FontWeight::Bold}, HAlign::Center});
  body.push_back(space(4));
  // Converted from the same Latin string that the next line prints as it stands, so the two rows
  // can be compared digit by digit.
  body.emplace_back(Text{core::toPersianDigits(QStringLiteral("0123456789")), {12}, HAlign::Center});
  body.emplace_back(Text{QStringLiteral("0123456789"), {12}, HAlign::Center});
  body.emplace_back(Text{core::formatRial(1234567890), {10}, HAlign::Center});
  body.push_back(space(4));
  body.emplace_back(Text{persianPangram(), {9.5}, HAlign::Start});
  body.push_back(space(4));
  body.emplace_back(Container{.height = 0.8, .background = Color::black()});
  body.push_back(space(2));
  // With an invalid time the page ends at the rule and its gap. Hours run on the 24-hour clock:
  // five past three in the afternoon prints as "۱۵:۰۵".
  if (printedAt.isValid()) {
    body.emplace_back(Text{core::formatJalali(printedAt) + QStringLiteral("  ") +
                               core::toPersianDigits(printedAt.toString(QStringLiteral("HH:mm"))),
                           {8.5},
                           HAlign::Center});
  }
  Document document;
  document.title = QStringLiteral("صفحه‌ی آزمایشی");
  // `body` refers into `pages`, so it must not be touched after this move.
  document.add(std::move(pages));
  return document;
}

}  // namespace kalvora::documents
