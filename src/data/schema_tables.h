// The twelve tables in creation order, for the code that walks all of them (the schema of
// either engine).
#pragma once

#include "data/records.h"

namespace kalvora::data::schema {

template <class Row>
struct Tag {};

template <class F>
void forEachTable(F&& f) {
  f(Tag<User>{});
  f(Tag<Product>{});
  f(Tag<StoreInfo>{});
  f(Tag<Party>{});
  f(Tag<Invoice>{});
  f(Tag<InvoiceItem>{});
  f(Tag<Payment>{});
  f(Tag<Cashbox>{});
  f(Tag<CashboxTransaction>{});
  f(Tag<Cheque>{});
  f(Tag<Expense>{});
  f(Tag<Income>{});
}

}  // namespace kalvora::data::schema
