// ScanBurstFilter: tells a barcode scanner from a person typing, in the fields it watches. A
// scanner sends a code's characters and Enter within a few milliseconds of each other; no hand
// types that fast, so such a burst is read as a code and the field keeps what it held before.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLineEdit;

namespace kalvora::ui {

class ScanBurstFilter : public QObject {
  Q_OBJECT
 public:
  // The longest pause between two keys of one burst. Scanners send a key every 1–20 ms; the
  // quickest typists leave 50 ms or more between keys.
  static constexpr qint64 kGapMs = 35;

  // `isCode` says whether a burst's text is a code to act on (otherwise the keys stay typed).
  explicit ScanBurstFilter(std::function<bool(const QString& text)> isCode, QObject* parent = nullptr);

  void watch(QLineEdit* field);
  // Milliseconds on a monotonic clock; tests replace it.
  void setClock(std::function<qint64()> clock) { _clock = std::move(clock); }

 signals:
  // A burst ended with Enter in `field`; the field already shows its text from before the burst.
  void scanned(const QString& code, QLineEdit* field);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<bool(const QString&)> _isCode;
  std::function<qint64()> _clock;
  QElapsedTimer _timer;
  QPointer<QLineEdit> _field;  // where the run of quick keys is landing
  QString _before;             // the field's text before the run's first key
  QString _text;               // the run's characters
  qint64 _last = -1;
};

}  // namespace kalvora::ui
