// LiveQuery: a watched query that runs its fetch now and again after every committed write
// to one of its tables, at most once per event-loop turn.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

namespace kalvora::data {

class LiveQuery : public QObject {
  Q_OBJECT
 public:
  LiveQuery(QSet<QString> tables, std::function<void()> fetch, QObject* parent = nullptr)
      : QObject(parent), _tables(std::move(tables)), _fetch(std::move(fetch)) {}

  const QSet<QString>& tables() const { return _tables; }
  void refresh() {
    if (_fetch) _fetch();
    emit delivered();
  }

 signals:
  void delivered();

 private:
  QSet<QString> _tables;
  std::function<void()> _fetch;
};

}  // namespace kalvora::data
