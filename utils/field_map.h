#pragma once
// Field mapping between records that list their public fields by name.
//
//   struct Offer {
//     int price = 0;
//     std::string title;
//     static constexpr auto Fields() {
//       return std::make_tuple(ink::Field("price", &Offer::price), ink::Field("title", &Offer::title));
//     }
//   };
//   MapFields(offer, reply);   // copies price and title when reply lists them too
//
// For every field the target lists, a source field of the same name is
// copied into it; target fields without a namesake keep their value, and
// source fields without one are ignored. A namesake whose value cannot be
// assigned to the target's field throws std::invalid_argument naming the
// field (nothing after it is copied; fields before it already are).

#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace ink {

template <class C, class V>
struct FieldRef {
  std::string_view name;
  V C::*member;
};

template <class C, class V>
constexpr FieldRef<C, V> Field(std::string_view name, V C::*member) {
  return {name, member};
}

template <class R>
concept ListsFields = requires { R::Fields(); };

namespace detail {

template <class T, class S, class CT, class VT, class CS, class VS>
void copyNamesake(T& target, const FieldRef<CT, VT>& to, const S& source, const FieldRef<CS, VS>& from) {
  if (to.name != from.name) return;
  if constexpr (std::is_assignable_v<VT&, const VS&>) {
    target.*to.member = source.*from.member;
  } else {
    throw std::invalid_argument("MapFields: field '" + std::string(to.name) + "' has a type that does not fit");
  }
}

template <class T, class S, class CT, class VT, class SourceFields>
void copyFromNamesakes(T& target, const FieldRef<CT, VT>& to, const S& source, const SourceFields& fields) {
  std::apply([&](const auto&... from) { (copyNamesake(target, to, source, from), ...); }, fields);
}

}  // namespace detail

template <ListsFields T, ListsFields S>
T& MapFields(T& target, const S& source) {
  const auto sourceFields = S::Fields();
  std::apply([&](const auto&... to) { (detail::copyFromNamesakes(target, to, source, sourceFields), ...); },
             T::Fields());
  return target;
}

}  // namespace ink
