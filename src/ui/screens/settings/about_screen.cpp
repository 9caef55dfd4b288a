/*
 * Shows a busy circle until the event loop runs, then reads the store's record once and puts up a
 * scrolling page with two cards. The store card leaves out whatever the record lacks and still
 * appears when there is no record at all; the maker card is filled from build settings and does
 * not depend on the database. The card and logo builders return widgets without a parent, and the
 * layouts they are added to take them over. Clicks on the maker's links end in _launchUrl, which
 * hands the address to a replaceable launcher.
 */
#include "ui/screens/settings/about_screen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "assets/asset_paths.h"
#include "core/build_settings.h"
#include "core/number_utils.h"
#include "state/store_info_provider.h"
#include "ui/icons.h"
#include "ui/widgets/back_button.h"
#include "ui/screens/dashboard/cropped_picture.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/screen_frame.h"

Q_LOGGING_CATEGORY(lcAbout, "kalvora.about")

namespace kalvora::ui {

namespace {

// Side of the square logo boxes in both cards; the pictures are made slightly smaller than this so
// that they stay clear of the edge.
constexpr int kLogoBox = 80;

// Sets size and weight on the label's own font, so the family stays the inherited one. An object
// name is set only when given.
QLabel* text(const QString& value, qreal points, bool bold, QWidget* parent, const QString& name = {}) {
  auto* l = new QLabel(value, parent);
  if (!name.isEmpty()) l->setObjectName(name);
  l->setWordWrap(true);
  QFont font = l->font();
  font.setPointSizeF(points);
  font.setBold(bold);
  l->setFont(font);
  return l;
}

// Both cards share the object name "card", so the "section" property is what tells the store card
// from the maker card.
QFrame* cardFrame(const QString& name, QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setObjectName(QStringLiteral("card"));
  card->setProperty("section", name);
  return card;
}

QFrame* divider(QWidget* parent) {
  auto* d = new QFrame(parent);
  d->setFixedHeight(1);
  d->setProperty("role", "divider");
  return d;
}

QLabel* iconLabel(IconKind kind, QWidget* parent, const QColor& color = QColor(0x54, 0x6E, 0x7A)) {
  auto* l = new QLabel(parent);
  l->setPixmap(makeIcon(kind, color, 20).pixmap(20, 20));
  
  l->setAlignment(Qt::AlignTop);
  return l;
}

// A field that holds only spaces counts as missing. Calling this first is also what makes it valid
// to dereference the field afterwards.
bool blank(const data::OptText& t) { return !t || t->trimmed().isEmpty(); }

}  // namespace

AboutScreen::AboutScreen(data::AppDatabase& db, QWidget* parent) : QWidget(parent), _db(db) {
  setObjectName(QStringLiteral("aboutScreen"));
  setLayoutDirection(Qt::RightToLeft);
  // The default opens links with the desktop's handler. It is set before any button exists, and
  // setUrlLauncher can replace it later because the buttons look up _launch at the time of the
  // click.
  _launch = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new ScreenFrame(QStringLiteral("درباره برنامه"), this);
  outer->addWidget(frame);
  addBackButton(frame, this, [this] { emit backRequested(); });
  _pages = new QStackedWidget(frame);
  auto* loading = new QWidget(_pages);
  auto* loadingLayout = new QVBoxLayout(loading);
  loadingLayout->addWidget(new BusyIndicator(40), 0, Qt::AlignCenter);
  _pages->addWidget(loading);
  frame->body()->addWidget(_pages);
  // Deferred so that the constructor returns and the busy page can be shown before the database is
  // read. The timer is bound to this screen and does not fire once it is destroyed.
  QTimer::singleShot(0, this, &AboutScreen::_load);
}

// Runs once, from the constructor's timer. It adds a page each time it is called, so calling it
// again would stack a second set of cards.
void AboutScreen::_load() {
  std::optional<data::StoreInfo> info;
  try {
    info = state::StoreInfoProvider::readFirst(_db);
  } catch (const std::exception& e) {
    // A failed read is only logged: info stays empty and the store card falls back to its
    // defaults, so the maker's contacts can still be reached.
    qCWarning(lcAbout) << "Store info read error:" << e.what();
  }
  auto* scroll = new QScrollArea(_pages);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget();
  auto* centre = new QHBoxLayout(page);
  centre->setContentsMargins(16, 16, 16, 16);
  auto* column = new QWidget(page);
  // Keeps lines readable on a wide window; narrower windows shrink the column and the texts wrap.
  column->setMaximumWidth(900);
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(20);
  columnLayout->addWidget(_buildStoreInfoCard(info));
  columnLayout->addWidget(_buildDeveloperInfoCard());
  columnLayout->addStretch(1);
  centre->addStretch(0);
  centre->addWidget(column, 1);
  centre->addStretch(0);
  // The scroll area takes ownership of the page here, which is why it was created without a
  // parent.
  scroll->setWidget(page);
  _pages->addWidget(scroll);
  // Adding a page does not switch to it, so the busy page would stay in front without this call.
  _pages->setCurrentWidget(scroll);
  _loading = false;
}

// Builds the heading, the logo with the names beside it, and then one icon line for each kind of
// contact detail present. Each use of info is guarded, since it is empty when there is no record
// or the read failed.
QWidget* AboutScreen::_buildStoreInfoCard(const std::optional<data::StoreInfo>& info) {
  QFrame* card = cardFrame(QStringLiteral("store"), nullptr);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(10);
  auto* heading = text(QStringLiteral("اطلاعات فروشگاه شما"), 16, true, card);
  heading->setAlignment(Qt::AlignCenter);
  layout->addWidget(heading);
  auto* row = new QHBoxLayout();
  row->setSpacing(16);
  row->addWidget(_buildStoreLogo(info), 0, Qt::AlignTop);
  auto* names = new QVBoxLayout();
  // The program's name stands in when there is no store record; a record with an empty name is
  // shown as it is.
  names->addWidget(text(info ? info->storeName : QStringLiteral("Kalvora"), 18, true, card, QStringLiteral("storeNameText")));
  names->addWidget(text(QStringLiteral("نسخه برنامه: ") + core::toPersianDigits(QString::fromLatin1(core::build::kVersion)), 13, false, card, QStringLiteral("versionText")));
  if (info && !blank(info->managerName))
    names->addWidget(text(QStringLiteral("مدیر فروشگاه: ") + *info->managerName, 11, false, card, QStringLiteral("managerText")));
  names->addStretch(1);
  row->addLayout(names, 1);
  layout->addLayout(row);
  layout->addWidget(divider(card));

  // Adds one icon with a column of texts beside it. lines and names run in parallel, so names
  // needs an entry for each line: names[i] becomes the object name of lines[i].
  auto addLine = [&](IconKind kind, const QStringList& lines, const QStringList& names) {
    auto* line = new QHBoxLayout();
    line->addWidget(iconLabel(kind, card));
    auto* col = new QVBoxLayout();
    for (int i = 0; i < lines.size(); ++i) col->addWidget(text(lines[i], 11, false, card, names[i]));
    line->addLayout(col, 1);
    layout->addLayout(line);
  };
  if (info && !blank(info->address)) addLine(IconKind::Location, {QStringLiteral("آدرس: ") + *info->address}, {QStringLiteral("addressText")});
  // Phone and mobile share one icon. With both present the line has two texts, with one it has
  // one, and with neither the icon is left out as well.
  if (info) {
    QStringList lines, names;
    if (!blank(info->phone)) {
      lines << QStringLiteral("تلفن: ") + core::toPersianDigits(*info->phone);
      names << QStringLiteral("phoneText");
    }
    if (!blank(info->mobile)) {
      lines << QStringLiteral("موبایل: ") + core::toPersianDigits(*info->mobile);
      names << QStringLiteral("mobileText");
    }
    if (!lines.isEmpty()) addLine(IconKind::Phone, lines, names);
  }
  if (info && !blank(info->email)) addLine(IconKind::Email, {QStringLiteral("ایمیل: ") + *info->email}, {QStringLiteral("emailText")});
  return card;
}

// Ends in one of three states: "none" when no logo path is stored, "picture" when it loads, and
// "missing" when a path is stored but gives no picture. The last shows a red broken-image icon, so
// a lost file is not mistaken for a logo that was never chosen.
QWidget* AboutScreen::_buildStoreLogo(const std::optional<data::StoreInfo>& info) {
  auto* box = new QLabel();
  box->setObjectName(QStringLiteral("storeLogoBox"));
  box->setFixedSize(kLogoBox, kLogoBox);
  box->setAlignment(Qt::AlignCenter);
  QString state = QStringLiteral("none");
  if (info && !blank(info->logoPath)) {
    // The picture is 80 - 2 = 78 on each side, which leaves one pixel free around it in the
    // centred box.
    const QPixmap picture = croppedPicture(*info->logoPath, QSize(kLogoBox - 2, kLogoBox - 2), 10, devicePixelRatioF());
    if (!picture.isNull()) {
      state = QStringLiteral("picture");
      box->setPixmap(picture);
    } else {
      state = QStringLiteral("missing");
      box->setPixmap(makeIcon(IconKind::BrokenImage, QColor(0xD3, 0x2F, 0x2F), 36).pixmap(36, 36));
    }
  }
  if (state == QLatin1String("none")) {
    box->setPixmap(makeIcon(IconKind::Store, QColor(0x9E, 0x9E, 0x9E), 36).pixmap(36, 36));
  }
  box->setProperty("logoState", state);
  // Style sheet rules that test a property are not evaluated again when it changes; unpolishing
  // and polishing makes the box take the look for its logoState.
  box->style()->unpolish(box);
  box->style()->polish(box);
  return box;
}

QWidget* AboutScreen::_buildDeveloperLogo() {
  auto* box = new QLabel();
  box->setObjectName(QStringLiteral("developerLogo"));
  box->setFixedSize(kLogoBox, kLogoBox);
  box->setAlignment(Qt::AlignCenter);
  assets::ensureLinked();
  QPixmap logo(QString::fromLatin1(assets::kDevLogo));
  // A picture that cannot be loaded gives a null pixmap, and a person icon takes its place so the
  // box is not left empty.
  if (!logo.isNull()) {
    box->setPixmap(logo.scaled(QSize(kLogoBox - 4, kLogoBox - 4) * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  } else {
    box->setPixmap(makeIcon(IconKind::Person, QColor(0x9E, 0x9E, 0x9E), 36).pixmap(36, 36));
  }
  return box;
}

QWidget* AboutScreen::_buildDeveloperInfoCard() {
  const QString maker = QString::fromUtf8(core::build::kMakerName);
  QFrame* card = cardFrame(QStringLiteral("maker"), nullptr);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(10);
  auto* heading = text(QStringLiteral("اطلاعات سازنده برنامه"), 16, true, card);
  heading->setAlignment(Qt::AlignCenter);
  layout->addWidget(heading);
  auto* row = new QHBoxLayout();
  row->setSpacing(16);
  row->addWidget(_buildDeveloperLogo(), 0, Qt::AlignTop);
  auto* names = new QVBoxLayout();
  names->addWidget(text(maker, 16, true, card, QStringLiteral("makerNameText")));
  auto* role = text(QStringLiteral("طراح و توسعه‌دهنده نرم‌افزار"), 13, false, card);
  role->setProperty("tone", "note");
  names->addWidget(role);
  names->addStretch(1);
  row->addLayout(names, 1);
  layout->addLayout(row);
  layout->addWidget(divider(card));
  auto* paragraph = text(QStringLiteral("این برنامه توسط ") + maker +
                             QStringLiteral(" ساخته و توسعه داده شده است. برای سفارش یا پشتیبانی می‌توانید از راه‌های ارتباطی زیر استفاده کنید."),
                         11, false, card);
  paragraph->setAlignment(Qt::AlignJustify);
  layout->addWidget(paragraph);

  auto* links = new QHBoxLayout();
  links->addWidget(iconLabel(IconKind::Link, card, QColor(0x19, 0x76, 0xD2)), 0, Qt::AlignTop);
  auto* linkColumn = new QVBoxLayout();
  linkColumn->setSpacing(2);
  // One row for each link: the button's object name, its visible label, and the address, which is
  // both shown after the label and opened. A new link needs only a new row.
  const struct {
    const char* name;
    const char* label;
    const char* url;
  } items[] = {{"telegramLink", "تلگرام: ", core::build::kMakerTelegram},
               {"whatsappLink", "واتساپ: ", core::build::kMakerWhatsApp},
               {"instagramLink", "اینستاگرام: ", core::build::kMakerInstagram},
               {"websiteLink", "وب سایت ما: ", core::build::kMakerWebsite}};
  for (const auto& item : items) {
    const QString url = QString::fromUtf8(item.url);
    auto* button = new QPushButton(QString::fromUtf8(item.label) + url, card);
    button->setObjectName(QString::fromLatin1(item.name));
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("variant", "link");
    // The address is captured by value because the loop's copy is gone by the time of a click.
    connect(button, &QPushButton::clicked, this, [this, url] { _launchUrl(url); });
    // In a right-to-left layout AlignRight alone is mirrored to the left; AlignAbsolute keeps the
    // buttons at the physical right, beside their icon.
    linkColumn->addWidget(button, 0, Qt::AlignRight | Qt::AlignAbsolute);
  }
  links->addLayout(linkColumn, 1);
  layout->addLayout(links);
  auto* note = text(QStringLiteral("هرگونه مشکل، خرابی، نظر یا انتقادات و پیشنهادات خود را برایمان ارسال نمایید. "), 9, false, card);
  note->setAlignment(Qt::AlignJustify);
  note->setProperty("tone", "note");
  layout->addWidget(note);
  return card;
}

void AboutScreen::_launchUrl(const QString& url) {
  // The maker's links are build settings, not downloaded text: handed over as they are.
  if (!_launch(QUrl(url))) qCWarning(lcAbout) << "No application opened" << url;
}

}  // namespace kalvora::ui
