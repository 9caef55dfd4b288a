#include "ui/screens/settings/server_book_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "data/book_location.h"
#include "data/database_error.h"
#include "state/auth_provider.h"
#include "ui/icons.h"
#include "ui/screens/settings/store_settings_screen.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {

ServerBookCard* ServerBookCard::addTo(StoreSettingsScreen& screen, const QString& location,
                                      const state::AuthProvider& auth, Switch onSwitch,
                                      ServerBookDialog::Checker checker) {
  return new ServerBookCard(screen, location, auth, std::move(onSwitch), std::move(checker));
}

ServerBookCard::ServerBookCard(StoreSettingsScreen& screen, const QString& location, const state::AuthProvider& auth,
                               Switch onSwitch, ServerBookDialog::Checker checker)
    : QObject(&screen),
      _screen(&screen),
      _location(location),
      _auth(auth),
      _onSwitch(std::move(onSwitch)),
      _checker(std::move(checker)) {
  QWidget* parent = screen.cardParent();
  const bool server = data::isServerBook(location);
  auto* where = new QLabel(
      server ? QStringLiteral("دفتر این رایانه روی سرور است: %1").arg(data::ltr(data::bookLocationDisplay(location)))
             : QStringLiteral("دفتر این رایانه در فایلی روی همین رایانه است: %1").arg(data::ltr(location)),
      parent);
  where->setObjectName(QStringLiteral("bookLocationText"));
  where->setTextFormat(Qt::PlainText);  // a path or a name is shown as written
  where->setWordWrap(true);
  where->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* note = new QLabel(QStringLiteral("فروشگاهی با چند صندوق، دفتر را روی سروری با PostgreSQL نگه می‌دارد تا همه‌ی "
                                         "صندوق‌ها در یک دفتر ثبت کنند. پس از تغییر، برنامه دفتر تازه را باز می‌کند و "
                                         "باید دوباره وارد شوید؛ دفتر فعلی دست‌نخورده می‌ماند و چیزی از آن به سرور "
                                         "برده نمی‌شود."),
                          parent);
  note->setWordWrap(true);
  note->setProperty("role", "muted");

  auto* choose = new QPushButton(makeIcon(IconKind::Link, QColor(0x19, 0x76, 0xD2)),
                                 server ? QStringLiteral("تغییر دفتر روی سرور") : QStringLiteral("انتخاب دفتر روی سرور"),
                                 parent);
  choose->setObjectName(QStringLiteral("chooseServerBookButton"));
  choose->setProperty("variant", "outlined");
  choose->setMinimumHeight(40);
  connect(choose, &QPushButton::clicked, this, &ServerBookCard::_choose);
  auto* buttons = new QWidget(parent);
  auto* buttonsLayout = new QHBoxLayout(buttons);
  buttonsLayout->setContentsMargins(0, 0, 0, 0);
  buttonsLayout->addWidget(choose);
  buttonsLayout->addStretch(1);

  QList<QWidget*> children{where, note, buttons};
  if (!auth.isManager()) {
    auto* managerOnly = new QLabel(QStringLiteral("فقط مدیر می‌تواند محل دفتر را تغییر دهد."), parent);
    managerOnly->setObjectName(QStringLiteral("serverBookManagerOnly"));
    managerOnly->setProperty("role", "muted");
    children.prepend(managerOnly);
    choose->setEnabled(false);
  }
  screen.addSettingsCard(QStringLiteral("دفتر مشترک چند صندوق"), int(IconKind::Link), children,
                         QStringLiteral("serverBookSection"));
}

void ServerBookCard::_choose() {
  if (!_auth.isManager()) return;
  const std::optional<data::ServerBookAddress> current = data::parseServerBookLocation(_location);
  const std::optional<QString> chosen = ServerBookDialog::ask(
      _screen, current.value_or(data::ServerBookAddress{}),
      QStringLiteral("پس از تأیید، برنامه دفتر روی سرور را باز می‌کند و باید دوباره وارد شوید."), _checker);
  if (!chosen) return;
  if (*chosen == _location) {
    Toast::show(_screen, QStringLiteral("همین دفتر هم‌اکنون باز است."));
    return;
  }
  // The manager may have been logged out while the dialog was open.
  if (!_auth.isManager()) return;
  _onSwitch(*chosen);
}

}  // namespace kalvora::ui
