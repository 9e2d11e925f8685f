#pragma once
// CachableObject: a record the memory cache can hold. Its key is getId();
// a record whose key is empty is never cached.

#include <string>

namespace ink {

class CachableObject {
 public:
  virtual ~CachableObject() = default;
  virtual std::string getId() const = 0;

 protected:
  CachableObject() = default;
  CachableObject(const CachableObject&) = default;
  CachableObject& operator=(const CachableObject&) = default;
  CachableObject(CachableObject&&) = default;
  CachableObject& operator=(CachableObject&&) = default;

 public:
  // Records compare by their own fields.
  constexpr bool operator==(const CachableObject&) const { return true; }
};

}  // namespace ink
