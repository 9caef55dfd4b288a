/*
 * Loads the two embedded faces and checks that they are the only fonts a PDF ends up with, that
 * other files are refused in their place, and that ligatures can be read back as letters. The
 * rendering tests go from a Document through PdfRenderer to the finished bytes and then inspect
 * those, through the font list or by inflating the streams and reading their ToUnicode entries.
 */
#include "print/pdf_fonts.h"

#include <QFile>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "assets/asset_paths.h"
#include "print/pdf_renderer.h"
#include "print/pdf_tools.h"
#include "print/print_error.h"

namespace kalvora::print {
namespace {

TEST(PdfFontsTest, EmbeddedFacesAreReachableAndLoad) {
  ASSERT_TRUE(QFile(QString::fromLatin1(assets::kRegularFont)).exists());
  ASSERT_TRUE(QFile(QString::fromLatin1(assets::kBoldFont)).exists());
  const auto first = PdfFonts::load();
  const auto second = PdfFonts::load();
  EXPECT_EQ(first->family(), QStringLiteral("Vazirmatn"));
  EXPECT_NE(first->fontMap(), nullptr);
  EXPECT_NE(first->fontMap(), second->fontMap());  // each screen owns its own map
}

// Letters the faces lack must not be drawn with a system font: only the two faces appear.
TEST(PdfFontsTest, NoSystemFontStandsInForMissingGlyphs) {
  FixedPage page;
  page.content = Column{.children = {Text{QStringLiteral("漢字 ✓ ሰላም"), {12}},
                                     Text{QStringLiteral("متن"), {12, FontWeight::Bold}}}};
  const QByteArray pdf = PdfRenderer(PdfFonts::load()).render(Document{}.add(std::move(page)));
  // The font list opens with two heading lines, which are dropped. Without the assert an empty
  // list would pass, as the loop would check nothing.
  const QStringList lines = testing::pdfFonts(pdf).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
  ASSERT_FALSE(lines.isEmpty());
  for (const QString& line : lines) {
    // The plus sign ends the tag that PDF puts before the name of an embedded subset, so the check
    // covers both the family and the embedding.
    EXPECT_TRUE(line.contains(QLatin1String("+Vazirmatn-"))) << line.toStdString();
  }
}

TEST(PdfFontsTest, FilesThatAreNotTheTwoFacesAreRefused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString junk = dir.filePath(QStringLiteral("junk.ttf"));
  {
    // The inner scope closes the file, so its bytes are written out before loadFrom reads it.
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
  }
  const auto copy = [&](const char* resource, const QString& name) {
    const QString path = dir.filePath(name);
    QFile::copy(QString::fromLatin1(resource), path);
    return path;
  };
  const QString regular = copy(assets::kRegularFont, QStringLiteral("r.ttf"));
  const QString bold = copy(assets::kBoldFont, QStringLiteral("b.ttf"));
  // The good pair is tried first. It shows that the copies are sound, so the refusals below are
  // due to the pairing and not to a failed copy.
  ASSERT_NO_THROW(PdfFonts::loadFrom(regular, bold));

  const struct {
    QString regular, bold;
  } cases[] = {
      {junk, bold},
      {regular, junk},
      {dir.filePath(QStringLiteral("missing.ttf")), bold},
      {bold, regular},  // swapped faces
      {regular, regular},
  };
  // Valid fonts are not enough: each face must be in its own place, so swapping them or giving the
  // regular one twice must fail like junk or a missing file.
  for (const auto& c : cases) {
    try {
      PdfFonts::loadFrom(c.regular, c.bold);
      ADD_FAILURE() << "accepted " << c.regular.toStdString() << " + " << c.bold.toStdString();
    } catch (const PrintError& error) {
      EXPECT_FALSE(error.message().isEmpty());
    }
  }
}

// The PDF's deflated streams, inflated.
QStringList inflatedStreams(const QByteArray& pdf) {
  QStringList streams;
  const QRegularExpression streamStart(QStringLiteral(">>\\s*stream\\r?\\n"));
  for (qsizetype at = 0;;) {
    // Latin-1 turns one byte into one character, so positions found in the string are also valid
    // in the byte array.
    const QRegularExpressionMatch m = streamStart.match(QString::fromLatin1(pdf), at);
    if (!m.hasMatch()) break;
    const qsizetype start = m.capturedEnd(), end = pdf.indexOf("endstream", start);
    if (end < 0) break;
    // The search goes on from the end of this stream, so its binary content is not mistaken for
    // the start of another.
    at = end;
    QByteArray deflated = pdf.mid(start, end - start);
    deflated.prepend(QByteArray(4, '\xff'));  // qUncompress wants a size first; any large one does
    // qUncompress gives an empty result for data it cannot inflate, so a stream stored in another
    // form becomes an empty string in the list.
    streams << QString::fromLatin1(qUncompress(deflated));
  }
  return streams;
}

// Every ToUnicode entry's code points ("<glyph> <code points>").
QStringList toUnicodeTargets(const QStringList& streams) {
  QStringList targets;
  const QRegularExpression entry(QStringLiteral("<([0-9a-f]+)> <([0-9a-f]+)>"));
  for (const QString& text : streams) {
    // Pairs of hex numbers can occur in other streams too, so only character maps are read.
    if (!text.contains(QLatin1String("beginbfchar"))) continue;
    for (auto it = entry.globalMatch(text); it.hasNext();) targets << it.next().captured(2);
  }
  return targets;
}

TEST(PdfFontsTest, TheLamAlefLigatureIsNamedByItsLettersInTheTextLayer) {
  QFile resource(QString::fromLatin1(assets::kRegularFont));
  ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
  const QByteArray original = resource.readAll();
  // Both fonts come from the same bytes. The first proves that the face had these codes, so their
  // absence in the second is the work of withoutPresentationFormCodes.
  const QRawFont before(original, 12), after(withoutPresentationFormCodes(original), 12);
  // Every presentation form goes (the lam-alef ligatures, a medial meem, the final heh with
  // hamza); the letters themselves and the byte-order mark stay.
  for (const char16_t c : {u'\uFEFB', u'\uFEFC', u'\uFEF5', u'\uFEF4', u'\uFBA5', u'\uFB8B'}) {
    EXPECT_TRUE(before.supportsCharacter(QChar(c)));
    EXPECT_FALSE(after.supportsCharacter(QChar(c)));
  }
  for (const char16_t c : {u'\u0644', u'\u0627', u'\uFEFF', u'\u06A9', u'\u0647', u'\u0654', u'\u06C0', u'\u200C'})
    EXPECT_TRUE(after.supportsCharacter(QChar(c)));
  EXPECT_EQ(withoutPresentationFormCodes("not a font"), "not a font");

  // Cairo names each glyph by the code the map gives it and falls back to marked-content
  // "ActualText" where that is not the text: the ligature must come out as lam and alef.
  FixedPage page;
  page.content = Column{.children = {Text{QStringLiteral("کالاها"), {12}}, Text{QStringLiteral("\uFEFBو"), {12}},
                                     Text{QStringLiteral("لأ"), {12, FontWeight::Bold}}}};
  const QByteArray pdf = PdfRenderer(PdfFonts::load()).render(Document{}.add(std::move(page)));
  const QStringList streams = inflatedStreams(pdf);
  // This proves that page content was really inflated; otherwise the search for ActualText below
  // would pass on empty strings.
  ASSERT_TRUE(std::any_of(streams.begin(), streams.end(), [](const QString& s) { return s.contains(QLatin1String("Tj")) || s.contains(QLatin1String("TJ")); }));
  const QStringList targets = toUnicodeTargets(streams);
  // The targets are UTF-16 in hex: 0644 is lam and 0627 alef, so one glyph stands for two letters.
  // In the next check 0623 is alef with hamza above, from the bold text.
  EXPECT_TRUE(targets.contains(QStringLiteral("06440627"))) << targets.join(' ').toStdString();
  EXPECT_TRUE(targets.contains(QStringLiteral("06440623"))) << targets.join(' ').toStdString();
  // Codes from U+FE70 to U+FEFF are Arabic presentation forms, so a target that starts with fe
  // would give a reader the shape instead of the letters.
  for (const QString& target : targets) EXPECT_FALSE(target.startsWith(QLatin1String("fe"))) << target.toStdString();
  for (const QString& stream : streams) EXPECT_FALSE(stream.contains(QLatin1String("ActualText")));
}

}  // namespace
}  // namespace kalvora::print
