/*
 * Shows the figures of one day as cards, a cashbox table and a cash count, and prints them as an X
 * report or closes the day with a numbered Z report. _reload() reads the books for _day into
 * _figures and rebuilds the screen from them; it runs when the day changes, when a watched table
 * changes, and before and after a close. printX() and closeDay() both start with it and stop when
 * there are no figures. Both build their PDF through _buildPdf() and hand it to offer(), which
 * prints or saves it.
 */
#include "ui/screens/reports/day_close_screen.h"
#include "ui/forms/number_field.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/date_utils.h"
#include "core/number_utils.h"
#include "data/app_database.h"
#include "documents/pdf_output.h"
#include "state/csv_exchange.h"
#include "state/day_close_counter.h"
#include "state/store_info_provider.h"
#include "ui/forms/amount_field.h"
#include "ui/lists/list_columns.h"
#include "ui/screens/reports/report_widgets.h"
#include "ui/widgets/back_button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/jalali_date_picker.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/first_field_focus.h"

Q_LOGGING_CATEGORY(lcDayClose, "kalvora.ui.reports.dayclose")

namespace kalvora::ui {

namespace {

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Qt style sheets do not look at a property again after the widget was polished, so a role changed
// at run time needs this round of unpolish and polish. The constructor can set roles plainly
// because its widgets have not been shown yet.
void setRole(QLabel* label, const char* role) {
  label->setProperty("role", role);
  label->style()->unpolish(label);
  label->style()->polish(label);
}

}  // namespace

DayCloseScreen::DayCloseScreen(data::AppDatabase& db, PrintService& printer, QSettings& settings, QWidget* parent)
    : QWidget(parent), _db(db), _printer(printer), _settings(settings), _reportsFolder(state::defaultReportsFolder()),
      _day(core::today()) {
  setObjectName(QStringLiteral("dayCloseScreen"));
  const ReportFrame parts = makeReportFrame(this, QStringLiteral("بستن روز"), [this] { emit backRequested(); });
  ScreenFrame* frame = parts.frame;
  QWidget* controls = parts.controls;
  QHBoxLayout* row = parts.row;
  auto* dayLabel = new QLabel(QStringLiteral("روز"), controls);
  dayLabel->setProperty("role", "fieldLabel");
  row->addWidget(dayLabel);
  _dayButton = new QPushButton(controls);
  _dayButton->setObjectName(QStringLiteral("dayButton"));
  _dayButton->setProperty("variant", "outlined");
  row->addWidget(_dayButton);
  _closedLabel = new QLabel(controls);
  _closedLabel->setObjectName(QStringLiteral("closedLabel"));
  _closedLabel->setProperty("role", "muted");
  row->addWidget(_closedLabel);
  row->addStretch(1);
  auto* paperLabel = new QLabel(QStringLiteral("کاغذ"), controls);
  paperLabel->setProperty("role", "fieldLabel");
  row->addWidget(paperLabel);
  _paperCombo = new QComboBox(controls);
  _paperCombo->setObjectName(QStringLiteral("paperCombo"));
  // _paperFormat() reads the choice by index: 0 is A4, 1 is A5, 2 is the 80 mm roll. The order
  // here and the cases there must change together.
  _paperCombo->addItems({QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("۸۰ میلی‌متری")});
  row->addWidget(_paperCombo);
  auto* xButton = new QPushButton(QStringLiteral("گزارش X"), controls);
  xButton->setObjectName(QStringLiteral("xButton"));
  xButton->setProperty("variant", "outlined");
  row->addWidget(xButton);
  auto* zButton = new QPushButton(QStringLiteral("بستن روز"), controls);
  zButton->setObjectName(QStringLiteral("zButton"));
  row->addWidget(zButton);
  frame->body()->addWidget(controls);

  auto* scroll = new QScrollArea(frame);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(scroll);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(12);
  // This widget and its grid live as long as the screen; _reload() replaces only the cards inside.
  _sections = new QWidget(content);
  _sectionGrid = new QGridLayout(_sections);
  _sectionGrid->setContentsMargins(0, 0, 0, 0);
  _sectionGrid->setSpacing(12);
  column->addWidget(_sections);

  QVBoxLayout* boxesBody = nullptr;
  QFrame* boxes = makeTitledCard(QStringLiteral("صندوق‌ها"), content, &boxesBody);
  _cashboxTable = makeReportTable(QStringLiteral("cashboxTable"), boxes);
  // The page scrolls, not the table: every cashbox and the totals row stay in sight, and the
  // columns share the card's width.
  _cashboxTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _cashboxTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  _cashboxTable->horizontalHeader()->setMinimumSectionSize(90);
  boxesBody->addWidget(_cashboxTable);
  column->addWidget(boxes);

  QVBoxLayout* countBody = nullptr;
  QFrame* count = makeTitledCard(QStringLiteral("شمارش صندوق"), content, &countBody);
  auto* countRow = new QHBoxLayout;
  countRow->setSpacing(8);
  auto* boxLabel = new QLabel(QStringLiteral("صندوق"), count);
  boxLabel->setProperty("role", "fieldLabel");
  countRow->addWidget(boxLabel);
  _cashboxCombo = new QComboBox(count);
  _cashboxCombo->setObjectName(QStringLiteral("cashboxCombo"));
  _cashboxCombo->setMinimumWidth(180);
  countRow->addWidget(_cashboxCombo);
  auto* countedLabel = new QLabel(QStringLiteral("وجه شمارش‌شده (ریال)"), count);
  countedLabel->setProperty("role", "fieldLabel");
  countRow->addWidget(countedLabel);
  _countedField = new QLineEdit(count);
  _countedField->setObjectName(QStringLiteral("countedField"));
  _countedField->setMinimumWidth(180);
  makeAmountField(_countedField);
  countRow->addWidget(_countedField);
  countRow->addStretch(1);
  countBody->addLayout(countRow);
  _expectedLabel = new QLabel(count);
  _expectedLabel->setObjectName(QStringLiteral("expectedLabel"));
  _expectedLabel->setProperty("role", "bodyLarge");
  countBody->addWidget(_expectedLabel);
  _differenceLabel = new QLabel(count);
  _differenceLabel->setObjectName(QStringLiteral("differenceLabel"));
  countBody->addWidget(_differenceLabel);
  column->addWidget(count);
  // Takes up the spare height, so the cards stay together at the top of a tall window.
  column->addStretch(1);
  scroll->setWidget(content);
  frame->body()->addWidget(scroll, 1);

  focusFirstFieldOnEntry(this, _dayButton);
  connect(_dayButton, &QPushButton::clicked, this, &DayCloseScreen::_pickDay);
  connect(xButton, &QPushButton::clicked, this, &DayCloseScreen::printX);
  connect(zButton, &QPushButton::clicked, this, [this] { closeDay(); });
  // _showCount() reads the box and the field and writes both labels, so the two connections wait
  // until all four exist.
  connect(_cashboxCombo, &QComboBox::currentIndexChanged, this, &DayCloseScreen::_showCount);
  connect(_countedField, &QLineEdit::textChanged, this, &DayCloseScreen::_showCount);
  // The figures follow the books while the screen is open.
  _db.watch({QStringLiteral("invoices"), QStringLiteral("invoice_items"), QStringLiteral("payments"),
             QStringLiteral("cheques"), QStringLiteral("cashboxes"), QStringLiteral("cashbox_transactions"),
             QStringLiteral("incomes"), QStringLiteral("expenses")},
            [this] { _reload(); }, this);
}

void DayCloseScreen::setDay(const QDate& day) {
  // An invalid date would have no figures, and the same day again would only repeat the reading.
  if (!day.isValid() || day == _day) return;
  _day = day;
  _reload();
}

void DayCloseScreen::_pickDay() {
  if (const std::optional<QDateTime> picked = JalaliDatePicker::pick(this, _day.startOfDay(Qt::LocalTime)))
    setDay(picked->date());
}

// Brings the whole screen in line with _day and the books. The day and its closed mark are set
// first, so they are right even when reading the figures fails.
void DayCloseScreen::_reload() {
  _dayButton->setText(core::formatJalali(_day.startOfDay(Qt::LocalTime)));
  const std::optional<int> closed = state::DayCloseCounter(_settings, _db.path()).numberOfDay(_day);
  _closedLabel->setText(closed ? QStringLiteral("این روز با گزارش Z شماره %1 بسته شده است.")
                                     .arg(core::toPersianDigits(QString::number(*closed)))
                               : QString());
  try {
    _figures = reports::readDayClose(_db, _day);
  } catch (const std::exception& e) {
    qCWarning(lcDayClose).noquote() << "Day close read error: " << e.what();
    // Without figures printX(), closeDay() and _counted() all stop, so the numbers read before
    // cannot end up on paper under this day.
    _figures.reset();
    Toast::show(this, QStringLiteral("خطا در تهیه گزارش: ") + errorText(e));
    return;
  }

  // takeAt() hands over the layout item but not the widget in it, so both are deleted. Taking
  // index 0 each time works because the remaining items move up.
  while (QLayoutItem* item = _sectionGrid->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const std::vector<documents::DayCloseSection> sections = documents::dayCloseSections(*_figures);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    QVBoxLayout* body = nullptr;
    QFrame* card = makeTitledCard(sections[i].title, _sections, &body);
    card->setObjectName(QStringLiteral("card"));
    auto* lines = new QGridLayout;
    lines->setHorizontalSpacing(16);
    lines->setVerticalSpacing(4);
    lines->setColumnStretch(0, 1);
    for (int r = 0; r < int(sections[i].lines.size()); ++r) {
      const documents::DayCloseLine& line = sections[i].lines[std::size_t(r)];
      auto* l = new QLabel(line.label, card);
      auto* v = new QLabel(line.value, card);
      // Names a value by section and line, both counted from 0: value_1_2 is the third line of the
      // second card.
      v->setObjectName(QStringLiteral("value_%1_%2").arg(i).arg(r));
      // Amounts in one column at the left edge, whatever the direction of their text.
      v->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
      v->setTextInteractionFlags(Qt::TextSelectableByMouse);
      // Strong wins over part: a line marked as both is drawn strong and without the indent.
      if (line.strong) {
        l->setProperty("role", "strong");
        v->setProperty("role", "strong");
      } else if (line.part) {
        l->setProperty("role", "muted");
        l->setIndent(24);
      }
      lines->addWidget(l, r, 0);
      lines->addWidget(v, r, 1);
    }
    body->addLayout(lines);
    body->addStretch(1);
    // Two cards to a row, filled in order: the fifth, with i = 4, lands in row 2, column 0.
    _sectionGrid->addWidget(card, int(i / 2), int(i % 2));
    card->show();  // built again while the screen shows: a new child is hidden until shown
  }

  documents::ReportTable table;
  table.headers = documents::dayCloseCashboxHeaders();
  table.rows = documents::dayCloseCashboxRows(*_figures);
  // With two or more cashboxes the last row is taken as the totals and moved out of the body, so
  // that the table can treat it apart. With a single cashbox the rows stay as they are, and with
  // none back() is never called on an empty list.
  if (_figures->cashboxes.size() > 1) {
    table.totals = table.rows.back();
    table.rows.pop_back();
  }
  fillReportTable(_cashboxTable, table);
  // Has to follow the filling, since the height is the sum of the rows now in the table.
  _fitCashboxTable();

  // Remembered by cashbox id before the box is emptied, because the positions may differ in the
  // new list.
  const QVariant chosen = _cashboxCombo->currentData();
  {
    // Clearing and filling would emit currentIndexChanged and run _showCount() on a half-filled
    // box. It runs once instead, after the block.
    const QSignalBlocker block(_cashboxCombo);
    _cashboxCombo->clear();
    for (const reports::CashboxDayFigures& c : _figures->cashboxes) _cashboxCombo->addItem(c.name, c.id);
    const int again = chosen.isValid() ? _cashboxCombo->findData(chosen) : -1;
    // Keeps the chosen cashbox if it is still there, otherwise takes the first, and selects
    // nothing when there are none.
    _cashboxCombo->setCurrentIndex(again >= 0 ? again : (_cashboxCombo->count() > 0 ? 0 : -1));
  }
  _showCount();
}

void DayCloseScreen::_fitCashboxTable() {
  QHeaderView* header = _cashboxTable->horizontalHeader();
  for (int c = 0; c < _cashboxTable->columnCount(); ++c) header->setSectionResizeMode(c, QHeaderView::Stretch);
  // The header, the frame at top and bottom and the row heights, plus 2 spare pixels. With a
  // header of 30, a frame of 1 and four rows of 28 that is 30 + 2 + 112 = 144, fixed at 146. With
  // the scroll bar off, a smaller height would cut off the last rows.
  int height = header->sizeHint().height() + 2 * _cashboxTable->frameWidth();
  for (int r = 0; r < _cashboxTable->rowCount(); ++r) height += _cashboxTable->rowHeight(r);
  _cashboxTable->setFixedHeight(height + 2);
}

std::optional<documents::CountedCash> DayCloseScreen::_counted() const {
  // An empty field means that nothing was counted, not that zero was. Read as zero, it would
  // report the whole expected amount as missing. _figures is tested first because the cashbox is
  // looked up in it next.
  if (!_figures || _countedField->text().trimmed().isEmpty() || !readNumberField(_countedField).ok()) return std::nullopt;
  const reports::CashboxDayFigures* box = _figures->cashbox(_cashboxCombo->currentData().toLongLong());
  if (!box) return std::nullopt;
  return documents::CountedCash{box->name, box->closing, numberFieldValue(_countedField)};
}

void DayCloseScreen::_showCount() {
  const reports::CashboxDayFigures* box =
      _figures ? _figures->cashbox(_cashboxCombo->currentData().toLongLong()) : nullptr;
  _expectedLabel->setText(box ? QStringLiteral("مانده مورد انتظار در پایان روز: ") + core::formatRial(box->closing)
                              : QStringLiteral("صندوقی ثبت نشده است."));
  const std::optional<documents::CountedCash> counted = _counted();
  // Comes before the test of `counted`, which is also empty for unreadable text; the other way
  // round, the user would see the prompt to enter an amount instead of the reason for the refusal.
  if (const core::TypedNumber typed = readNumberField(_countedField); !typed.ok()) {
    _differenceLabel->setText(typed.refusal);
    return setRole(_differenceLabel, "fieldError");
  }
  if (!counted) {
    _differenceLabel->setText(box ? QStringLiteral("وجه شمارش‌شده را وارد کنید.") : QString());
    return setRole(_differenceLabel, "muted");
  }
  const reports::CashCount c = reports::compareCounted(counted->expected, counted->counted);
  _differenceLabel->setText(QStringLiteral("اختلاف: ") + documents::differenceText(c));
  // A shortage is drawn as an error and a surplus in the accent role; an exact count gets the
  // plain strong one.
  setRole(_differenceLabel, c.result == reports::CashCountResult::Short  ? "fieldError"
                            : c.result == reports::CashCountResult::Over ? "cardTitleAccent"
                                                                         : "strong");
}

// Needs _figures to hold a value, as it is dereferenced unchecked. Without a number the document
// is an X report, with one a Z report. The time and the count are taken at each call, so two
// documents built one after the other can differ in them.
print::Document DayCloseScreen::_buildDocument(const std::optional<int>& zNumber, print::PageFormat format) const {
  documents::DayClosePrintout printout{state::StoreInfoProvider::storeNameFor(_db), zNumber, core::now(), _counted()};
  return documents::dayCloseDocument(*_figures, printout, format);
}

QByteArray DayCloseScreen::_buildPdf(const std::optional<int>& zNumber) const {
  return documents::renderPdf(_buildDocument(zNumber, _paperFormat()));
}

std::function<void()> DayCloseScreen::_directRoll(const std::optional<int>& zNumber) {
  // An empty function tells offer() to use the print dialog. That is the case when no roll sender
  // is set or a sheet size is chosen.
  if (!_sendRoll || !_paperFormat().isRoll()) return {};
  // The layout leaves 4 mm blank on each side of a roll: the page is as wide as the printer's
  // strip and those margins.
  return [this, zNumber] {
    // Caught here so that the message speaks of building the report; the catch in offer() would
    // call it a PDF error.
    try {
      // Built anew for the printer's own width instead of reusing the 80 mm PDF. A printable strip
      // of 72 mm, for example, gives a page of 72 + 8 = 80 mm.
      _sendRoll(_buildDocument(zNumber, print::PageFormat::roll(_rollPrintableMm + 8)));
    } catch (const std::exception& e) {
      Toast::show(this, QStringLiteral("خطا در ساخت گزارش: ") + errorText(e));
    }
  };
}

print::PageFormat DayCloseScreen::_paperFormat() const {
  switch (_paperCombo->currentIndex()) {
    case 1: return print::PageFormat::a5();
    case 2: return print::PageFormat::roll(80);
    // Also covers index -1, when nothing is selected.
    default: return print::PageFormat::a4();
  }
}

namespace {

// `direct`, when given, prints instead of the print dialog (the counter's receipt printer).
void offer(QWidget* screen, PrintService& printer, const QByteArray& pdf, const QString& title, const QString& text,
           const QString& fileName, const QString& paper, const std::function<void()>& direct) {
  // An answer that is neither Print nor Save matches no branch below, so nothing is printed or
  // written.
  const ReportAction choice = askReportAction(screen, title, text, paper);
  try {
    if (choice == ReportAction::Print && direct) {
      direct();
    } else if (choice == ReportAction::Print) {
      printer.print(screen, pdf);
    } else if (choice == ReportAction::Save) {
      // An empty path means that no file was saved, and then there is no toast either.
      if (const std::optional<QString> path = printer.saveAs(screen, pdf, fileName))
        Toast::show(screen, QStringLiteral("فایل PDF ذخیره شد: ") + *path, Toast::kFilePathMs);
    }
  } catch (const std::exception& e) {
    qCWarning(lcDayClose).noquote() << "Print or save error: " << e.what();
    Toast::show(screen, (choice == ReportAction::Print ? QStringLiteral("خطا در چاپ PDF: ") : QStringLiteral("خطا در ذخیره PDF: ")) +
                            errorText(e));
  }
}

}  // namespace

void DayCloseScreen::printX() {
  // Reads the books again, so the report shows them as they are now and not as they were last
  // drawn.
  _reload();
  if (!_figures) return;
  QByteArray pdf;
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // No number is passed, so this path leaves the counter alone. A count that cannot be read does
    // not stop an X report: _counted() is empty then, and the report goes without it.
    pdf = _buildPdf(std::nullopt);
    QApplication::restoreOverrideCursor();
  } catch (const std::exception& e) {
    // Each setOverrideCursor() needs its own restore. Without this one the wait cursor would stay
    // over the toast and everything after it.
    QApplication::restoreOverrideCursor();
    qCWarning(lcDayClose).noquote() << "X report error: " << e.what();
    Toast::show(this, QStringLiteral("خطا در ساخت گزارش: ") + errorText(e));
    return;
  }
  offer(this, _printer, pdf, QStringLiteral("گزارش X"),
        QStringLiteral("گزارش X روز %1 آماده است. این گزارش شماره نمی‌گیرد و روز را نمی‌بندد.")
            .arg(core::formatJalali(_day.startOfDay(Qt::LocalTime))),
        documents::dayCloseFileName(_day, std::nullopt), _paperCombo->currentText(), _directRoll(std::nullopt));
}

// Returns the number issued, or nothing when the figures cannot be read, the count is refused, the
// user declines or the closing fails.
std::optional<int> DayCloseScreen::closeDay() {
  _reload();
  if (!_figures) return std::nullopt;
  // A counted figure the field does not read is never printed as some other number.
  if (const core::TypedNumber typed = readNumberField(_countedField); !typed.ok()) {
    Toast::show(this, typed.refusal);
    return std::nullopt;
  }
  state::DayCloseCounter counter(_settings, _db.path());
  // Serves only the question below. What is printed and returned later is the number that close()
  // hands back.
  const int number = counter.nextNumber();
  const QString dayText = core::formatJalali(_day.startOfDay(Qt::LocalTime));
  QString text = QStringLiteral("گزارش Z شماره %1 برای روز %2 ساخته و یک نسخه PDF از آن در پوشه گزارش‌ها نگه داشته می‌شود.")
                     .arg(core::toPersianDigits(QString::number(number)), dayText);
  // A day closed before can be closed again, under a further number. If it has number 12 and the
  // next is 15, the question names both, and the user decides.
  if (const std::optional<int> earlier = counter.numberOfDay(_day))
    text += QStringLiteral("\nاین روز پیش‌تر با گزارش Z شماره %1 بسته شده است.").arg(core::toPersianDigits(QString::number(*earlier)));
  text += QStringLiteral("\nآیا روز بسته شود؟");
  // The last exit before anything is issued: declining leaves the counter and the reports folder
  // untouched.
  if (!askYesNo(this, {QStringLiteral("بستن روز"), text, QStringLiteral("بستن روز"), QStringLiteral("انصراف")}))
    return std::nullopt;

  // The counter issues the number together with the kept copy: a failure, or a stop anywhere
  // on the way, leaves no gap, no number twice and no copy.
  state::DayCloseCounter::Closed closed;
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Both callbacks receive the number from the counter, so the file name and the printed report
    // carry the same one.
    closed = counter.close(
        _day, _reportsFolder, [this](int n) { return documents::dayCloseFileName(_day, n); },
        [this](int n) { return _buildPdf(n); });
    QApplication::restoreOverrideCursor();
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    qCWarning(lcDayClose).noquote() << "Z report error: " << e.what();
    Toast::show(this, QStringLiteral("خطا در بستن روز: ") + errorText(e));
    return std::nullopt;
  }
  // Shows the new number beside the day at once, before the dialog opens.
  _reload();
  // Passes on the bytes that close() returned instead of building the PDF again, so a copy printed
  // through the dialog or saved does not get a later time or another count. Only the direct roll
  // builds its own document.
  offer(this, _printer, closed.pdf, QStringLiteral("بستن روز"),
        QStringLiteral("روز %1 با گزارش Z شماره %2 بسته شد.\nنسخه PDF: %3")
            .arg(dayText, core::toPersianDigits(QString::number(closed.number)), QDir::toNativeSeparators(closed.path)),
        QFileInfo(closed.path).fileName(), _paperCombo->currentText(), _directRoll(closed.number));
  // Returned even if the user then neither prints nor saves, because the day is already closed.
  return closed.number;
}

}  // namespace kalvora::ui
