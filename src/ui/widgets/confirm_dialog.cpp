/*
 * Builds a modal dialog from the question's texts, runs it and turns its result into a bool.
 */
#include "ui/widgets/confirm_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvora::ui {

bool askYesNo(QWidget* parent, const Question& question) {
  // Lives on the stack and owns its widgets as children, so they all go when the function returns.
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("questionDialog"));
  dialog.setWindowTitle(question.title);
  dialog.setLayoutDirection(Qt::RightToLeft);
  dialog.setModal(true);
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(24, 20, 24, 16);
  auto* title = new QLabel(question.title, &dialog);
  title->setProperty("role", "dialogTitle");
  layout->addWidget(title);
  auto* text = new QLabel(question.text, &dialog);
  text->setObjectName(QStringLiteral("questionText"));
  text->setWordWrap(true);
  // A wrapping label can shrink to a narrow column; this keeps the lines readable.
  text->setMinimumWidth(320);
  layout->addWidget(text);
  layout->addSpacing(8);

  auto* buttons = new QHBoxLayout();
  // The row is mirrored by the right-to-left direction: the stretch takes the right side and "yes"
  // ends up leftmost.
  buttons->addStretch(1);
  auto* no = new QPushButton(question.noText, &dialog);
  no->setObjectName(QStringLiteral("noButton"));
  no->setProperty("variant", "text");
  auto* yes = new QPushButton(question.yesText, &dialog);
  yes->setObjectName(QStringLiteral("yesButton"));
  if (question.yesIsDestructive) {
    yes->setProperty("variant", "danger");
  }
  buttons->addWidget(no);
  buttons->addWidget(yes);
  layout->addLayout(buttons);
  QObject::connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(no, &QPushButton::clicked, &dialog, &QDialog::reject);
  // Enter alone never confirms a destructive action; a save it does.
  (question.yesIsDefault ? yes : no)->setDefault(true);
  (question.yesIsDefault ? yes : no)->setFocus();
  // exec runs its own event loop, so timers and network replies elsewhere in the program are still
  // handled while the question is open.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace kalvora::ui
