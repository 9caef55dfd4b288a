// ScopedTimeZone: sets the process's time zone for one test and puts the old one back.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) : _old(qgetenv("TZ")), _hadOld(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~ScopedTimeZone() {
    if (_hadOld) qputenv("TZ", _old);
    else qunsetenv("TZ");
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  QByteArray _old;
  bool _hadOld;
};
