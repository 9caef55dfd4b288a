// Value<T>: one column of a companion record, either absent or present (possibly null).
#pragma once

#include <concepts>
#include <optional>
#include <utility>

namespace kalvora::data {

template <class T>
class Value {
 public:
  Value() = default;  // absent
  Value(const T& v) : _v(v) {}
  Value(T&& v) : _v(std::move(v)) {}
  template <class U>
    requires(std::constructible_from<T, U> && !std::same_as<std::decay_t<U>, Value> &&
             !std::same_as<std::decay_t<U>, T>)
  Value(U&& u) : _v(T(std::forward<U>(u))) {}

  static Value absent() { return Value(); }
  bool present() const { return _v.has_value(); }
  const T& value() const { return *_v; }
  bool operator==(const Value&) const = default;

 private:
  std::optional<T> _v;
};

}  // namespace kalvora::data
