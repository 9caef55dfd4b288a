// The two Vazirmatn faces, registered in a private font configuration used only for documents.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

typedef struct _PangoFontMap PangoFontMap;

namespace kalvora::print {

// A font map that knows exactly the regular and the bold face and nothing else, so a glyph the
// faces lack never comes from a system font. Regular serves regular and italic text, bold
// serves bold and bold-italic. Screens load it when they first build a document and keep it.
class PdfFonts {
 public:
  // The faces embedded in the application; they are copied out of the resources once per
  // process. Throws PrintError when a face cannot be read or registered.
  static std::shared_ptr<const PdfFonts> load();
  // The same from two font files on disk.
  static std::shared_ptr<const PdfFonts> loadFrom(const QString& regularPath, const QString& boldPath);

  ~PdfFonts();
  PdfFonts(const PdfFonts&) = delete;
  PdfFonts& operator=(const PdfFonts&) = delete;

  // The family name to ask for, as the faces declare it.
  QString family() const { return _family; }
  // Owned by this object; shared by every layout built from it.
  PangoFontMap* fontMap() const { return _fontMap; }

 private:
  PdfFonts(PangoFontMap* fontMap, QString family);

  PangoFontMap* _fontMap;
  QString _family;
};

// The font file with its character map no longer reaching any glyph from the Arabic
// presentation-form codes (U+FB50..U+FDFF, U+FE70..U+FEFE). Shaping never needs those codes (the
// layout spells such characters out as the letters they stand for, and the font's own rules
// form the joined shapes), but Cairo names a glyph in the PDF's text layer by the code the map
// gives it: "ﻻ" instead of "لا", "ﮥ" instead of "هٔ", which readers then cannot search or copy.
// Without those codes a glyph is named by the text it was set from. Any other file is returned
// as it is.
QByteArray withoutPresentationFormCodes(QByteArray font);

}  // namespace kalvora::print
