// AboutScreen: the store's own card with the program version, and the maker's contact card.
#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

#include "data/records.h"

class QStackedWidget;

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::ui {

class AboutScreen : public QWidget {
  Q_OBJECT
 public:
  using UrlLauncher = std::function<bool(const QUrl&)>;

  explicit AboutScreen(data::AppDatabase& db, QWidget* parent = nullptr);

  // Replaces the call that opens links, which is otherwise the desktop's own. The function must be
  // callable, because _launchUrl calls it without a check.
  void setUrlLauncher(UrlLauncher launcher) { _launch = std::move(launcher); }
  bool isLoading() const { return _loading; }

 signals:
  void backRequested();

 private:
  void _load();
  QWidget* _buildStoreInfoCard(const std::optional<data::StoreInfo>& info);
  QWidget* _buildStoreLogo(const std::optional<data::StoreInfo>& info);
  QWidget* _buildDeveloperInfoCard();
  QWidget* _buildDeveloperLogo();
  void _launchUrl(const QString& url);

  data::AppDatabase& _db;
  UrlLauncher _launch;
  // Turns false once _load has put the cards up, also when the store record could not be read.
  bool _loading = true;
  // Page 0 is the busy circle; _load adds the cards after it.
  QStackedWidget* _pages;
};

}  // namespace kalvora::ui
