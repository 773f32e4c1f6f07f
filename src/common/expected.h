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

// A result dropped unread is an error nobody heard of; where one may truly be
// ignored, the caller says so with a (void) cast and a reason.
template <class T, class E>
class [[nodiscard]] Expected {
 public:
  using value_type = T;
  using error_type = E;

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

// Passes an error up, or declares (or assigns) `decl` from the value:
//   LUMVALE_TRY(auto rows, read_rows(db, sql));
// `expr` is evaluated once into a hidden local, and the value is moved out of
// it, so move-only values work. Several statements: never the unbraced body
// of an `if`. The enclosing function's result must take the error type.
#define LUMVALE_TRY(decl, expr) LUMVALE_TRY_IMPL_(decl, expr, LUMVALE_TRY_NAME_(__COUNTER__))
// Passes an error up from a step whose value is not needed.
#define LUMVALE_TRY_VOID(expr)                                                              \
  do {                                                                                      \
    if (auto lumvale_try_step_ = (expr); !lumvale_try_step_) {                              \
      return ::lumvale::unexpected(std::move(lumvale_try_step_).error());                  \
    }                                                                                       \
  } while (false)

#define LUMVALE_TRY_NAME_(n) LUMVALE_TRY_CAT_(lumvale_try_, n)
#define LUMVALE_TRY_CAT_(a, b) a##b
#define LUMVALE_TRY_IMPL_(decl, expr, tmp)                          \
  auto tmp = (expr);                                                 \
  if (!tmp) return ::lumvale::unexpected(std::move(tmp).error());   \
  decl = std::move(tmp).value()
