#include "print/pdf_fonts.h"

#include <QFile>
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
  const QStringList lines = testing::pdfFonts(pdf).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
  ASSERT_FALSE(lines.isEmpty());
  for (const QString& line : lines) {
    EXPECT_TRUE(line.contains(QLatin1String("+Vazirmatn-"))) << line.toStdString();
  }
}

TEST(PdfFontsTest, FilesThatAreNotTheTwoFacesAreRefused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString junk = dir.filePath(QStringLiteral("junk.ttf"));
  {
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
  for (const auto& c : cases) {
    try {
      PdfFonts::loadFrom(c.regular, c.bold);
      ADD_FAILURE() << "accepted " << c.regular.toStdString() << " + " << c.bold.toStdString();
    } catch (const PrintError& error) {
      EXPECT_FALSE(error.message().isEmpty());
    }
  }
}

}  // namespace
}  // namespace kalvora::print
