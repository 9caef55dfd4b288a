/*
 * Rethrows the exception being handled and picks its text by type, trying the specific types
 * before std::exception.
 */
#include "ui/widgets/error_text.h"

#include <exception>

#include "data/database_error.h"
#include "ledger/posting_error.h"
#include "print/print_error.h"

namespace kalvora::ui {

QString currentErrorText() {
  try {
    // With no exception being handled, a bare throw ends the program through std::terminate.
    throw;
  } catch (const data::DataError& e) {
    return e.text();
  } catch (const print::PrintError& e) {
    return e.message();
  } catch (const ledger::PostingError& e) {
    return e.text();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("خطای ناشناخته");
  }
}

}  // namespace kalvora::ui
