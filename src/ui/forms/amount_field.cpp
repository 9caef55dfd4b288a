#include "ui/forms/amount_field.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <memory>

#include "core/number_utils.h"
#include "ui/widgets/persian_thousand_separator_formatter.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {

QString amountTooLongMessage() {
  return QStringLiteral("حداکثر %1 رقم مجاز است.").arg(core::toPersianDigits(QString::number(kMaxAmountDigits)));
}

void limitDigits(QLineEdit* edit, int maxDigits) {
  auto lastGood = std::make_shared<QString>(edit->text());
  const auto digits = [](const QString& text) {
    int n = 0;
    for (const QChar c : text) n += c.isDigit() ? 1 : 0;
    return n;
  };
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, lastGood, digits, maxDigits] {
    if (digits(edit->text()) <= maxDigits) *lastGood = edit->text();
  });
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, lastGood, digits, maxDigits](const QString& text) {
    if (digits(text) <= maxDigits) return;
    edit->setText(*lastGood);
    Toast::show(edit, amountTooLongMessage());
  });
}

void makeRightToLeft(QPlainTextEdit* edit) {
  QTextOption option = edit->document()->defaultTextOption();
  option.setTextDirection(Qt::RightToLeft);
  option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
  edit->document()->setDefaultTextOption(option);
}

void makeAmountField(QLineEdit* edit, int maxDigits) {
  edit->setInputMethodHints(Qt::ImhDigitsOnly);
  auto* formatter = PersianThousandSeparatorFormatter::attach(edit);
  formatter->setMaxDigits(maxDigits);
  QObject::connect(formatter, &PersianThousandSeparatorFormatter::tooLong, edit,
                   [edit] { Toast::show(edit, amountTooLongMessage()); });
}

}  // namespace kalvora::ui
