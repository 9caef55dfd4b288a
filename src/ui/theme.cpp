/*
 * Sets up the look and the keyboard behaviour that the whole application shares. applyTheme is the
 * entry point: it installs the Enter key filter, loads the embedded fonts, then sets the default
 * font, direction, locale, Qt's own translations and the style sheet. Fonts and filter are each
 * set up once and guarded by a static variable, so repeated calls do not repeat that work. Widgets
 * take part in the style sheet through object names and through properties such as "variant" and
 * "role".
 */
#include "ui/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

#include "assets/asset_paths.h"

Q_LOGGING_CATEGORY(lcTheme, "kalvora.ui")

namespace kalvora::ui {

// The static result has three values: -1 before the first call, then 0 for failure or 1 for
// success. Later calls return the remembered answer, so a failed load is not tried again while the
// program runs.
bool loadApplicationFonts() {
  static int result = -1;
  if (result >= 0) return result == 1;
  assets::ensureLinked();
  bool ok = true;
  // Goes on after a failure, so one face that cannot be loaded does not keep the other from being
  // registered. Qt reports failure with a negative id.
  for (const char* path : {assets::kRegularFont, assets::kBoldFont}) {
    if (QFontDatabase::addApplicationFont(QString::fromLatin1(path)) < 0) {
      qCWarning(lcTheme) << "could not load font" << path;
      ok = false;
    }
  }
  result = ok ? 1 : 0;
  return ok;
}

// Rules that thicken a border take the same amount off the padding, so a field does not shift when
// it gains focus or turns invalid. A normal line edit has 1 + 8 = 9 pixels above the text and 2 +
// 7 = 9 when focused; in compact density it is 1 + 3 and 2 + 2. A new state with another border
// width should keep that sum. Rules on a property need the widget polished again if the property
// changes after it was first shown.
QString styleSheet() {
  // Material-like: light surfaces, rounded cards, the seed colour for primary actions.
  return QStringLiteral(R"(
* { font-family: "Vazirmatn"; }
QMainWindow, QWidget#screen { background: #F4F8FC; }
QFrame#appBar { background: #FFFFFF; border: none; border-bottom: 1px solid #DCE6F0; }
QLabel#appBarTitle { font-size: 15pt; color: #1A1C1E; }
QFrame#card { background: #FFFFFF; border-radius: 14px; border: 1px solid #E3EAF2; }
QLabel#errorText, QLabel[role="fieldError"] { color: #C62828; }
QLabel[role="hint"] { color: #757575; }
QLineEdit {
  background: #FFFFFF; border: 1px solid #90A4AE; border-radius: 6px;
  padding: 8px 10px; min-height: 22px; selection-background-color: #BBDEFB; color: #1A1C1E;
}
QLineEdit:focus { border: 2px solid #2196F3; padding: 7px 9px; }
QLineEdit[invalid="true"] { border: 2px solid #C62828; padding: 7px 9px; }
*[density="compact"] QLineEdit { padding: 3px 8px; min-height: 20px; }
*[density="compact"] QLineEdit:focus, *[density="compact"] QLineEdit[invalid="true"] { padding: 2px 7px; }
QPushButton {
  background: #2196F3; color: #FFFFFF; border: none; border-radius: 20px;
  padding: 9px 22px; min-height: 22px; font-weight: bold; text-align: center;
}
QPushButton:hover { background: #1E88E5; }
QPushButton:pressed { background: #1976D2; }
QPushButton:focus { outline: none; border: 2px solid #0D47A1; }
QPushButton:disabled { background: #CFD8DC; color: #78909C; }
QPushButton[variant="outlined"] { background: transparent; color: #1976D2; border: 1px solid #90A4AE; }
QPushButton[variant="outlined"]:hover { background: #E3F2FD; }
QPushButton[variant="outlined"]:disabled { color: #90A4AE; border-color: #CFD8DC; }
QPushButton[variant="text"] { background: transparent; color: #1976D2; border: none; padding: 4px 10px; font-weight: normal; }
QPushButton[variant="text"]:hover { background: #E3F2FD; }
QPushButton[variant="text"]:disabled { color: #90A4AE; }
QToolButton { border: none; background: transparent; padding: 2px; }
QPushButton[variant="chip"] { background: #FFFFFF; color: #37474F; border: 1px solid #90A4AE; border-radius: 16px;
  padding: 4px 14px; font-weight: normal; }
*[density="compact"] QPushButton[variant="chip"] { padding: 2px 9px; min-height: 20px; }
QPushButton[variant="chip"]:checked { background: #E3F2FD; color: #0D47A1; border-color: #2196F3; }
QPushButton[variant="danger"] { background: #D32F2F; color: #FFFFFF; }
QPushButton[variant="danger"]:hover { background: #C62828; }
QPushButton[variant="danger"]:disabled { background: #EF9A9A; color: #FFFFFF; }
QLabel[role="dialogTitle"] { font-size: 14pt; font-weight: bold; }
QDialog { background: #FFFFFF; }
QLabel[role="muted"] { color: #607D8B; }
QLabel[role="emptyText"], QLabel[role="refusal"] { color: #607D8B; font-size: 12pt; }
QLabel[role="screenHeading"] { font-size: 18pt; font-weight: bold; }
QLabel[role="cardTitle"] { font-size: 12pt; font-weight: bold; }
QLabel[role="cardTitleAccent"] { font-size: 12pt; font-weight: bold; color: #1565C0; }
QLabel[role="accentTitle"] { color: #1565C0; }
QLabel[role="fieldLabel"] { color: #455A64; }
QLabel[role="caption"], QLabel[role="versionLine"] { color: #757575; font-size: 9pt; }
QLabel[role="tagline"], QLabel[role="tileTitle"] { color: #78909C; font-size: 10pt; }
QLabel[role="tileValue"] { color: #1A1C1E; }
QLabel[role="strong"] { font-weight: bold; }
QLabel[role="bodyLarge"] { font-size: 11pt; }
QLabel[role="small"], QPushButton[role="small"] { font-size: 9pt; }
QLabel[tone="note"] { color: #757575; }
QLabel[role="successMark"] { color: #2E7D32; font-size: 48pt; }
QLabel[role="warningText"] { color: #8D6E00; }
QLabel[role="successText"] { color: #2E7D32; }
QLabel[role="decorSquare"] { background: #F1F5F9; border-radius: 10px; }
QLabel[role="decorRound"] { background: #2196F3; border-radius: 20px; }
QFrame[role="divider"] { background: #E3EAF2; border: none; min-height: 1px; max-height: 1px; }
QFrame[role="panel"], QFrame[role="tile"] { background: #FFFFFF; border-radius: 14px; border: 1px solid #E3EAF2; }
QFrame#passwordWarning { background: #FFF8E1; border: 1px solid #FFB300; border-radius: 10px; }
QWidget#dashboardScreen, QWidget#dashboardPage { background: #F4F8FC; }
QFrame#dashboardHeader { background: #FFFFFF; border-bottom: 1px solid #E3EAF2; }
QLabel#storeLogoBox { border: 1px solid #BDBDBD; border-radius: 12px; background: #F5F5F5; }
QLabel#storeLogoBox[logoState="picture"] { background: #FFFFFF; }
QLabel#storeLogoBox[logoState="missing"] { border-color: #FFCDD2; }
QLabel#developerLogo { border: 1px solid #BDBDBD; border-radius: 8px; background: #FFFFFF; }
QLabel#logoPreview { background: #EEEEEE; border-radius: 12px; }
QLabel#logoPreview[previewState="missing"] { background: #FAFAFA; }
QLabel#logoPreview[previewState="picture"] { background: transparent; }
QLabel#picturePanel { background: #F5F5F5; border: 1px solid #BDBDBD; border-radius: 8px; }
QLabel#toast { background: #323232; color: #FFFFFF; border-radius: 6px; padding: 12px 18px; }
QPlainTextEdit { background: #FFFFFF; border: 1px solid #90A4AE; border-radius: 6px; padding: 4px; }
QPushButton[variant="dangerOutlined"] { background: transparent; color: #B71C1C; border: 1px solid #B71C1C; }
QPushButton[variant="dangerOutlined"]:hover { background: #FFEBEE; }
/* text-align follows the layout direction: "left" is the reading start, the right edge here. */
QPushButton[variant="link"] { background: transparent; color: #1565C0; text-decoration: underline; border: none;
  padding: 2px 0; text-align: left; font-weight: normal; }
QPushButton[variant="link"]:focus { border: 1px dotted #1565C0; }
QLabel[role="totals"] { color: #1A1C1E; font-weight: bold; padding: 4px 8px; }
QTableView { background: #FFFFFF; border: 1px solid #E0E6EC; border-radius: 8px; selection-background-color: #E3F2FD;
  selection-color: #1A1C1E; }
QTableView::item { border-bottom: 1px solid #ECEFF1; padding: 0 6px; }
QHeaderView::section { background: #ECEFF1; color: #37474F; font-weight: bold; border: none;
  border-bottom: 1px solid #CFD8DC; padding: 8px 4px; }
)");
}

namespace {

// Enter on a focused button presses it, as Space does: keyboard users move with Tab and
// confirm with Enter everywhere, not only on a dialog's default button.
class EnterPressesButtons : public QObject {
 public:
  using QObject::QObject;
  // Installed on the application, so it sees the events of all its objects before they do.
  // Returning false lets the event go on as usual; returning true swallows it. Enter in a line
  // edit passes through untouched, which keeps signals such as returnPressed working.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Key_Return is the main key and Key_Enter the one on the number pad. The latter carries
    // KeypadModifier, which is masked out so that both count as plain Enter. With Ctrl, Shift or
    // Alt held, the press is left alone.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    // The cast gives null for anything that is not a button, and those events go on to their
    // receiver.
    auto* button = qobject_cast<QAbstractButton*>(watched);
    // Key presses reach the button that has the keyboard focus.
    if (!button || !button->isEnabled() || !button->isVisible()) return false;
    // click() acts as a mouse click does: it emits clicked and toggles a checkable button. The
    // event is then swallowed so that the same press is not handled again, for instance by a
    // dialog's default button.
    button->click();
    return true;
  }
};

}  // namespace

// The static pointer makes a second call do nothing. The filter is a child of the application,
// which deletes it.
void installKeyboardHabits(QApplication& app) {
  static EnterPressesButtons* filter = nullptr;
  if (filter) return;
  filter = new EnterPressesButtons(&app);
  app.installEventFilter(filter);
}

// Needs a constructed QApplication, and is best called before the first widget is made, so that
// widgets start out with this font, direction and locale.
void applyTheme(QApplication& app) {
  installKeyboardHabits(app);
  loadApplicationFonts();
  // The faces are registered just before this, since the family name can be resolved only once Qt
  // knows them. A failed load does not stop the theme: Qt then picks a substitute font.
  QFont font(QString::fromLatin1(kFontFamily));
  font.setPointSizeF(10.5);
  QApplication::setFont(font);
  QApplication::setLayoutDirection(Qt::RightToLeft);
  // Affects QLocale objects default-constructed from here on, and with them the way widgets format
  // numbers and dates.
  QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
  auto* translator = new QTranslator(&app);
  // Looks for the translation file of Qt's own texts by locale, trying names such as qtbase_fa_IR
  // and then the shorter qtbase_fa. If none is found the translator is not installed, and Qt's
  // standard texts stay in English.
  if (translator->load(QLocale(QLocale::Persian, QLocale::Iran), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  }
  app.setStyleSheet(styleSheet());
}

}  // namespace kalvora::ui
