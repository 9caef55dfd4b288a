// Test helpers: ask poppler-utils (pdfinfo, pdffonts, pdftotext) and MuPDF (mutool) about PDF bytes, plus a sample Persian table document.
#pragma once

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringList>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "print/document.h"

namespace kalvora::print::testing {

inline QString runTool(const QString& tool, QStringList arguments, const QByteArray& pdf) {
  QTemporaryFile file(QStringLiteral("kalvora-XXXXXX.pdf"));
  if (!file.open()) return {};
  file.write(pdf);
  file.flush();
  arguments << file.fileName();
  if (tool == QLatin1String("pdftotext")) arguments << QStringLiteral("-");
  QProcess process;
  process.start(tool, arguments);
  if (!process.waitForFinished(120000) || process.exitCode() != 0) {
    ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Without white space and bidi marks (embeddings and isolates); the half-space (U+200C) stays.
inline QString compact(QString text) {
  text.remove(QRegularExpression(QStringLiteral("[\\s\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
  return text;
}

inline int pdfPageCount(const QByteArray& pdf) {
  const auto match = QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))"))
                         .match(runTool(QStringLiteral("pdfinfo"), {}, pdf));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Size in points of every page, in order.
inline std::vector<QSizeF> pdfPageSizes(const QByteArray& pdf) {
  const int pages = pdfPageCount(pdf);
  const QString info = runTool(QStringLiteral("pdfinfo"),
                               {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                QString::number(pages)},
                               pdf);
  std::vector<QSizeF> sizes;
  const QRegularExpression line(QStringLiteral(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"));
  for (auto it = line.globalMatch(info); it.hasNext();) {
    const auto m = it.next();
    sizes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
  }
  return sizes;
}

inline QString pdfFonts(const QByteArray& pdf) { return runTool(QStringLiteral("pdffonts"), {}, pdf); }

// The text layer; page numbers count from 1, 0 means all pages. White space and bidi marks are
// removed because pdftotext cuts right-to-left text where the glyph runs break. (It also writes
// the lam-alef ligature as alef-lam, so words to look for should avoid "لا".)
inline QString pdfTextCompact(const QByteArray& pdf, int firstPage = 0, int lastPage = 0) {
  QStringList args;
  if (firstPage > 0) args << QStringLiteral("-f") << QString::number(firstPage);
  if (lastPage > 0) args << QStringLiteral("-l") << QString::number(lastPage);
  return compact(runTool(QStringLiteral("pdftotext"), args, pdf));
}

// The text layer as MuPDF reads it (mutool, from Debian's mupdf-tools), compacted like
// pdfTextCompact.
inline QString mupdfTextCompact(const QByteArray& pdf) {
  return compact(runTool(QStringLiteral("mutool"),
                         {QStringLiteral("draw"), QStringLiteral("-F"), QStringLiteral("txt"), QStringLiteral("-o"),
                          QStringLiteral("-")},
                         pdf));
}

inline QString persianDigits(QString text) {
  for (QChar& c : text) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) c = QChar(0x06F0 + (c.unicode() - '0'));
  }
  return text;
}

inline QStringList sampleHeaders() {
  return {QStringLiteral("ردیف"),      QStringLiteral("کد"),        QStringLiteral("نام کالا"),
          QStringLiteral("واحد"),      QStringLiteral("تعداد"),     QStringLiteral("قیمت خرید"),
          QStringLiteral("قیمت فروش"), QStringLiteral("موجودی"),    QStringLiteral("جمع (ریال)")};
}

// Row i (from 0) of the sample: nine Persian cells, the name varying with i.
inline QStringList sampleRow(int i) {
  static const QStringList names{QStringLiteral("پنیر لیقوان"), QStringLiteral("شیر پرچرب"),
                                 QStringLiteral("نان بربری"), QStringLiteral("ماست محلی"),
                                 QStringLiteral("چای ایرانی"), QStringLiteral("برنج هاشمی")};
  static const QStringList units{QStringLiteral("عدد"), QStringLiteral("کیلوگرم"), QStringLiteral("بسته")};
  const qint64 price = 120000 + qint64(i % 97) * 2500;
  const QString money = persianDigits(QLocale(QLocale::English).toString(price)) + QStringLiteral(" ریال");
  return {persianDigits(QString::number(i + 1)), persianDigits(QString::number(1000 + i)),
          names[i % names.size()], units[i % units.size()], persianDigits(QString::number(i % 7 + 1)),
          money, money, persianDigits(QString::number(i % 40)), money};
}

// A products-list-like flowing document: a title, a `rows`-row nine-column table whose
// columns run right to left as the reader sees them, a closing sentence and page numbers.
inline Document sampleTableDocument(int rows, PageFormat format = PageFormat::a4()) {
  TextTableOptions options;
  // Columns are laid out from the left, so the first column on the right is given last.
  QStringList headers = sampleHeaders();
  std::reverse(headers.begin(), headers.end());
  options.headers = headers;
  options.rows.reserve(size_t(rows));
  for (int i = 0; i < rows; ++i) {
    QStringList row = sampleRow(i);
    std::reverse(row.begin(), row.end());
    options.rows.push_back(row);
  }
  options.columns = {TableColumn::flex(1.5), TableColumn::flex(1), TableColumn::flex(1.5),
                  TableColumn::flex(1.5), TableColumn::fixed(32), TableColumn::fixed(40),
                  TableColumn::flex(2),   TableColumn::fixed(40), TableColumn::fixed(30)};
  options.headerBackground = Color::grey(0.9);
  for (int c = 0; c < 9; ++c) options.alignments[c] = c == 6 ? HAlign::Right : HAlign::Center;

  FlowPages pages;
  pages.format = format;
  pages.margins = EdgeInsets::all(24);
  pages.body.emplace_back(Text{QStringLiteral("لیست کالاها"), {14, FontWeight::Bold}, HAlign::Center});
  pages.body.push_back(space(12));
  pages.body.emplace_back(textTable(options));
  pages.body.push_back(space(8));
  pages.body.emplace_back(Text{QStringLiteral("مشتری گرامی، از خرید شما سپاسگزاریم."), {10}});
  pages.pageFooter = [](int page, int count) -> Widget {
    return Text{persianDigits(QStringLiteral("صفحه %1 از %2").arg(page).arg(count)), {7}, HAlign::Center};
  };
  Document document;
  document.title = QStringLiteral("لیست کالاها");
  document.add(std::move(pages));
  return document;
}

}  // namespace kalvora::print::testing
