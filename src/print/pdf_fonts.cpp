// Pango, GLib and fontconfig first: GIO's headers use the word Qt defines as a macro.
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "print/pdf_fonts.h"

#include <QCryptographicHash>
#include <QSet>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <mutex>

#include "assets/asset_paths.h"
#include "print/print_error.h"

namespace kalvora::print {

Q_LOGGING_CATEGORY(lcFonts, "kalvora.print")

namespace {

quint16 read16(const QByteArray& b, qsizetype at) {
  return quint16((quint8(b[at]) << 8) | quint8(b[at + 1]));
}
void write16(QByteArray& b, qsizetype at, quint16 v) {
  b[at] = char(v >> 8);
  b[at + 1] = char(v & 0xff);
}

}  // namespace

QByteArray withoutPresentationFormCodes(QByteArray font) {
  // Arabic Presentation Forms-A and -B (not U+FEFF, the byte-order mark that ends the block).
  const auto presentationForms = [](quint16 start, quint16 end) {
    return (start >= 0xFB50 && end <= 0xFDFF) || (start >= 0xFE70 && end <= 0xFEFE);
  };
  const auto fits = [&](qsizetype at, qsizetype size) { return at >= 0 && at + size <= font.size(); };
  if (!fits(0, 12)) return font;
  const int tables = read16(font, 4);
  qsizetype cmap = -1;
  for (int i = 0; i < tables && fits(12 + 16 * i, 16); ++i) {
    if (font.mid(12 + 16 * i, 4) == "cmap") {
      const qsizetype at = 12 + 16 * i + 8;
      cmap = qsizetype((quint32(read16(font, at)) << 16) | read16(font, at + 2));
    }
  }
  if (!fits(cmap, 4)) return font;
  QSet<qsizetype> done;
  for (int i = 0, n = read16(font, cmap + 2); i < n && fits(cmap + 4 + 8 * i, 8); ++i) {
    const qsizetype at = cmap + 4 + 8 * i + 4;
    const qsizetype sub = cmap + qsizetype((quint32(read16(font, at)) << 16) | read16(font, at + 2));
    if (done.contains(sub) || !fits(sub, 14) || read16(font, sub) != 4) continue;
    done.insert(sub);
    const int segments = read16(font, sub + 6) / 2;
    const qsizetype ends = sub + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                    offsets = deltas + 2 * segments;
    if (!fits(offsets, 2 * segments)) continue;
    for (int g = 0; g < segments; ++g) {
      const quint16 start = read16(font, starts + 2 * g), end = read16(font, ends + 2 * g);
      if (!presentationForms(start, end)) continue;
      // The segment keeps its place in the sorted table but maps its one remaining code to
      // glyph 0, "no glyph"; the codes before it fall in no segment at all.
      write16(font, starts + 2 * g, end);
      write16(font, deltas + 2 * g, quint16(0x10000 - end));
      write16(font, offsets + 2 * g, 0);
    }
  }
  return font;
}

namespace {

// Copies a resource font into a private folder once per process. The file name carries a hash
// of the content, so an updated build never reads a stale copy left by an older one.
QString extractedCopy(const QString& resource) {
  QFile source(resource);
  if (!source.open(QIODevice::ReadOnly)) {
    throw PrintError(QStringLiteral("font %1 cannot be read: %2").arg(resource, source.errorString()));
  }
  const QByteArray bytes = withoutPresentationFormCodes(source.readAll());
  const QString hash = QString::fromLatin1(
      QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));

  QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (base.isEmpty()) base = QDir::tempPath();
  const QString folder = base + QStringLiteral("/pdf-fonts");
  const QString path =
      folder + QLatin1Char('/') + hash + QLatin1Char('-') + QFileInfo(resource).fileName();
  if (QFileInfo(path).size() == bytes.size()) return path;

  if (!QDir().mkpath(folder)) {
    throw PrintError(QStringLiteral("font folder %1 cannot be created").arg(folder));
  }
  QSaveFile target(path);
  if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit()) {
    throw PrintError(QStringLiteral("font %1 cannot be written: %2").arg(path, target.errorString()));
  }
  return path;
}

// Reads the family and weight a font file declares; throws when it is no usable font.
QString familyOf(const QString& path, int* weight) {
  const QByteArray file = QFile::encodeName(path);
  int count = 0;
  FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.constData()), 0,
                                       nullptr, &count);
  if (!pattern) {
    throw PrintError(QStringLiteral("font %1 cannot be loaded: not a font file").arg(path));
  }
  FcChar8* family = nullptr;
  QString name;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch) {
    name = QString::fromUtf8(reinterpret_cast<const char*>(family));
  }
  if (FcPatternGetInteger(pattern, FC_WEIGHT, 0, weight) != FcResultMatch) *weight = FC_WEIGHT_REGULAR;
  FcPatternDestroy(pattern);
  if (name.isEmpty()) throw PrintError(QStringLiteral("font %1 has no family name").arg(path));
  return name;
}

}  // namespace

std::shared_ptr<const PdfFonts> PdfFonts::load() {
  kalvora::assets::ensureLinked();
  // Extraction is the slow part; the copies stay valid for the life of the process.
  static std::mutex mutex;
  static QString regular, bold;
  {
    const std::lock_guard lock(mutex);
    if (regular.isEmpty() || bold.isEmpty()) {
      const QString r = extractedCopy(QString::fromLatin1(assets::kRegularFont));
      const QString b = extractedCopy(QString::fromLatin1(assets::kBoldFont));
      regular = r;
      bold = b;
    }
  }
  return loadFrom(regular, bold);
}

std::shared_ptr<const PdfFonts> PdfFonts::loadFrom(const QString& regularPath, const QString& boldPath) {
  int regularWeight = 0, boldWeight = 0;
  const QString family = familyOf(regularPath, &regularWeight);
  const QString boldFamily = familyOf(boldPath, &boldWeight);
  if (boldFamily != family || boldWeight <= regularWeight) {
    throw PrintError(QStringLiteral("fonts %1 and %2 are not the regular and bold faces of one family")
                         .arg(regularPath, boldPath));
  }

  // An empty configuration: no system fonts, no system rules; only our two faces.
  FcConfig* config = FcConfigCreate();
  for (const QString& path : {regularPath, boldPath}) {
    const QByteArray file = QFile::encodeName(path);
    if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.constData()))) {
      FcConfigDestroy(config);
      throw PrintError(QStringLiteral("font %1 cannot be registered").arg(path));
    }
  }

  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (!map || !PANGO_IS_FC_FONT_MAP(map)) {
    if (map) g_object_unref(map);
    FcConfigDestroy(config);
    throw PrintError(QStringLiteral("no FreeType font support in Pango"));
  }
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
  FcConfigDestroy(config);  // the font map keeps its own reference
  // Points in, points out: the PDF surface measures in points.
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72.0);
  qCDebug(lcFonts) << "PDF fonts registered:" << family << regularPath << boldPath;
  return std::shared_ptr<const PdfFonts>(new PdfFonts(map, family));
}

PdfFonts::PdfFonts(PangoFontMap* fontMap, QString family)
    : _fontMap(fontMap), _family(std::move(family)) {}

PdfFonts::~PdfFonts() { g_object_unref(_fontMap); }

}  // namespace kalvora::print
