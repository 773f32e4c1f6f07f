/*
 * Holds either a value or an error in one variant, index 0 for the value and 1 for the error.
 * `unexpected` wraps an error in a type of its own, so a return statement picks the right
 * constructor even if both types are the same. Test the object before reading it: asking for the
 * side it does not hold throws std::bad_variant_access.
 */
#pragma once
// A value or an error, for results that cross the command boundary as values.

#include <utility>
#include <variant>

namespace lumvale {

template <class E>
struct Unexpected {
  E error;
};

template <class E>
Unexpected<std::decay_t<E>> unexpected(E&& e) {
  return {std::forward<E>(e)};
}

template <class T, class E>
class Expected {
 public:
  using value_type = T;
  using error_type = E;

  // Implicit on purpose of use: a function can return a plain T as its success.
  Expected(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  template <class G>
  Expected(Unexpected<G> e) : v_(std::in_place_index<1>, std::move(e.error)) {}

  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const T& value() const& { return std::get<0>(v_); }
  T& operator*() & { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  E& error() & { return std::get<1>(v_); }
  E&& error() && { return std::get<1>(std::move(v_)); }
  const E& error() const& { return std::get<1>(v_); }

 private:
  std::variant<T, E> v_;
};

// Success without a value.
struct Unit {};

}  // namespace lumvale
