#pragma once
// Asset templates and scenes share one JSON format: an object tree whose
// components carry their fields (see docs/object-format.md). Component
// types register their type name and fields once with the
// ComponentRegistry; the loader builds objects from documents and the
// writer turns live objects back into documents.
//
//   registry.add<Pencil>("Pencil")
//       .field("speed", &Pencil::speed)
//       .field("tip", &Pencil::tip);          // Handle<SceneObject>: {"ref": "Pencil/Tip"}
//
// Field values: numbers, bools, texts, enums (as numbers), Vec2/Vec3 ([x,y,z]),
// Color ([r,g,b,a]), Quat (Euler degrees [x,y,z]), lists, records with
// nlohmann to_json/from_json, references to objects or components inside
// the same document ({"ref": "Root/Child"}), and references to other assets
// ({"asset": "Prefabs/hint_point"}). A field missing from a document keeps
// its default; a field that does not parse keeps its default and logs a
// warning naming the asset, the object and the field.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/handle.h"
#include "engine/base/json_document.h"
#include "engine/base/math.h"
#include "engine/base/shape.h"
#include "engine/core/component.h"

namespace engine {

class SceneObject;
class World;
class ObjectTemplate;
class Resources;

using Json = nlohmann::json;

// Checked reads of one value for field codecs and from_json functions.
// Documents are outside data: a plain cast of a number that does not fit
// its target (1e39 to a float, 1e10 to an int) is undefined behaviour.
// These throw std::invalid_argument with a short reason instead; the loader
// reports it naming the asset, object and field, and keeps the default.
// readNumber<T> takes integral types (whole numbers within T's range, "5.0"
// counts), float (finite, within the float range) and double (finite).
template <class T>
T readNumber(const Json& j);
// The member `key` read with readNumber (or as a bool / text for those
// types), `fallback` when the object has no such member or it is null.
template <class T>
T memberOr(const Json& object, std::string_view key, T fallback);

// The shortest decimal that reads back as the same float, as a double, so
// documents show 0.7 rather than 0.699999988.
double jsonFloat(float value);

// JSON forms of the value types.
void to_json(Json& j, const Vec2& v);
void from_json(const Json& j, Vec2& v);
void to_json(Json& j, const Vec3& v);
void from_json(const Json& j, Vec3& v);
void to_json(Json& j, const Color& c);
void from_json(const Json& j, Color& c);
void to_json(Json& j, const Rect& r);
void from_json(const Json& j, Rect& r);
void to_json(Json& j, const ImageRef& r);
void from_json(const Json& j, ImageRef& r);
void to_json(Json& j, const Shape& s);
void from_json(const Json& j, Shape& s);

// A reference to another asset template, by resource path.
struct AssetRef {
  std::string path;
  std::shared_ptr<const ObjectTemplate> get() const;  // loads (cached) on first use; nullptr when missing
  bool empty() const { return path.empty(); }
  bool operator==(const AssetRef& o) const { return path == o.path; }
};

// What a field reader needs while a document is being instantiated.
class LoadContext {
 public:
  LoadContext(World& world, const ObjectTemplate& doc) : world_(world), doc_(doc) {}
  World& world() const { return world_; }
  const ObjectTemplate& document() const { return doc_; }
  // The live object built for a document path ("Root/Child"), or nullptr.
  SceneObject* objectAt(std::string_view path) const;
  // Runs after every object and component of the document exists.
  void defer(std::function<void()> fixup) { fixups_.push_back(std::move(fixup)); }
  void warn(const std::string& message) const;

  // Bookkeeping of the instantiation.
  std::unordered_map<std::string, SceneObject*> built;
  std::string currentObject;
  std::string currentField;
  std::vector<std::function<void()>> fixups_;

 private:
  World& world_;
  const ObjectTemplate& doc_;
};

// What a field writer needs while objects are being written.
class SaveContext {
 public:
  // Document path of a live object inside the tree being written, or "".
  std::string pathOf(const SceneObject* object) const;
  std::unordered_map<const SceneObject*, std::string> paths;
};

template <class T>
T readNumber(const Json& j) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  if constexpr (std::is_floating_point_v<T>) {
    if constexpr (std::is_same_v<T, float>) {
      if (auto f = jsonToFloat(j)) return *f;
      throw std::invalid_argument("needs a number within the float range, not " + describeJson(j));
    } else {
      if (j.is_number() && std::isfinite(j.get<double>())) return static_cast<T>(j.get<double>());
      throw std::invalid_argument("needs a number, not " + describeJson(j));
    }
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    if (j.is_number_unsigned()) return j.get<std::uint64_t>();
    if (auto n = jsonToInt(j, 0, INT64_MAX)) return static_cast<std::uint64_t>(*n);
    throw std::invalid_argument("needs a whole number 0.." + std::to_string(UINT64_MAX) + ", not " + describeJson(j));
  } else {
    constexpr auto lo = static_cast<std::int64_t>(std::numeric_limits<T>::min());
    constexpr auto hi = static_cast<std::int64_t>(std::numeric_limits<T>::max());
    if (auto n = jsonToInt(j, lo, hi)) return static_cast<T>(*n);
    throw std::invalid_argument("needs a whole number " + std::to_string(lo) + ".." + std::to_string(hi) + ", not " +
                                describeJson(j));
  }
}

template <class T>
T memberOr(const Json& object, std::string_view key, T fallback) {
  if (!object.is_object()) throw std::invalid_argument("needs an object, not " + describeJson(object));
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return fallback;
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) throw std::invalid_argument("\"" + std::string(key) + "\" needs true or false");
    return it->template get<bool>();
  } else if constexpr (std::is_arithmetic_v<T>) {
    try {
      return readNumber<T>(*it);
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument("\"" + std::string(key) + "\" " + e.what());
    }
  } else {
    return it->template get<T>();
  }
}

template <class T>
struct FieldCodec {
  static void read(T& value, const Json& j, LoadContext&) {
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) throw std::invalid_argument("needs true or false, not " + describeJson(j));
      value = j.get<bool>();
    } else if constexpr (std::is_arithmetic_v<T>) {
      value = readNumber<T>(j);
    } else {
      j.get_to(value);
    }
  }
  static Json write(const T& value, SaveContext&) { return Json(value); }
};

template <class T>
struct FieldCodec<Handle<T>> {
  static void read(Handle<T>& value, const Json& j, LoadContext& ctx);
  static Json write(const Handle<T>& value, SaveContext& ctx);
};

template <>
struct FieldCodec<float> {
  static void read(float& value, const Json& j, LoadContext&) { value = readNumber<float>(j); }
  static Json write(const float& value, SaveContext&) { return Json(jsonFloat(value)); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void read(std::vector<T>& value, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) throw std::invalid_argument("needs an array, not " + describeJson(j));
    // Read aside: an item that does not parse leaves the field as it was.
    // Reserved, and moved in whole (the buffer changes hands), so deferred
    // reference fix-ups keep pointing at the items.
    std::vector<T> read;
    read.reserve(j.size());
    for (const Json& e : j) {
      read.emplace_back();
      FieldCodec<T>::read(read.back(), e, ctx);
    }
    value = std::move(read);
  }
  static Json write(const std::vector<T>& value, SaveContext& ctx) {
    Json arr = Json::array();
    for (const T& e : value) arr.push_back(FieldCodec<T>::write(e, ctx));
    return arr;
  }
};

template <>
struct FieldCodec<AssetRef> {
  static void read(AssetRef& value, const Json& j, LoadContext&) {
    value.path = j.is_null() ? std::string() : j.at("asset").get<std::string>();
  }
  static Json write(const AssetRef& value, SaveContext&) {
    return value.path.empty() ? Json(nullptr) : Json{{"asset", value.path}};
  }
};

template <>
struct FieldCodec<Quat> {
  static void read(Quat& q, const Json& j, LoadContext&) { q = Quat::euler(j.get<Vec3>()); }
  static Json write(const Quat& q, SaveContext&) { return Json(q.eulerAngles()); }
};

template <class E>
  requires std::is_enum_v<E>
struct FieldCodec<E> {
  static void read(E& value, const Json& j, LoadContext&) {
    value = static_cast<E>(readNumber<std::underlying_type_t<E>>(j));
  }
  static Json write(const E& value, SaveContext&) { return Json(static_cast<std::underlying_type_t<E>>(value)); }
};

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, LoadContext&)> read;
  std::function<Json(const Component&, SaveContext&)> write;
};

struct ComponentType {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  const ComponentType* base = nullptr;  // fields of a registered base come first
};

class ComponentRegistry {
 public:
  template <class T>
  class Builder {
   public:
    Builder(ComponentRegistry& r, ComponentType& t) : registry_(r), type_(t) {}
    template <class C, class V>
    Builder& field(std::string name, V C::*member) {
      static_assert(std::is_base_of_v<C, T>);
      type_.fields.push_back(FieldInfo{
          std::move(name),
          [member](Component& c, const Json& j, LoadContext& ctx) {
            FieldCodec<V>::read(static_cast<T&>(c).*member, j, ctx);
          },
          [member](const Component& c, SaveContext& ctx) {
            return FieldCodec<V>::write(static_cast<const T&>(c).*member, ctx);
          }});
      return *this;
    }
    // Inherits the fields of a registered base type.
    template <class B>
    Builder& base() {
      type_.base = registry_.findType(typeid(B));
      return *this;
    }

   private:
    ComponentRegistry& registry_;
    ComponentType& type_;
  };

  template <class T>
  Builder<T> add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    auto t = std::make_unique<ComponentType>();
    t->name = name;
    t->type = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      t->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    ComponentType& ref = *t;
    byType_[ref.type] = &ref;
    byName_[std::move(name)] = std::move(t);
    return Builder<T>(*this, ref);
  }
  const ComponentType* find(std::string_view name) const;
  const ComponentType* findType(std::type_index type) const;
  const ComponentType* typeOf(const Component& c) const { return findType(typeid(c)); }
  // All fields of a type, those of its bases first.
  std::vector<const FieldInfo*> fieldsOf(const ComponentType& type) const;

 private:
  std::unordered_map<std::string, std::unique_ptr<ComponentType>> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
};

// A parsed object-tree document (an asset template or a scene). Parsed once
// and cached by Resources; immutable afterwards.
class ObjectTemplate {
 public:
  struct ComponentNode {
    std::string type;
    Json fields;
    bool enabled = true;
  };
  struct Node {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{};
    Vec3 rotation{};  // Euler degrees
    Vec3 scale{1, 1, 1};
    std::vector<ComponentNode> components;
    std::vector<size_t> children;
    std::string path;  // "Root/Child"
  };

  // What one document may hold (docs/object-format.md). A document beyond
  // these is refused with a message naming the object; parsing and
  // building are linear in the document's size.
  static constexpr size_t kMaxObjects = 50000;            // roots and children, all levels
  static constexpr size_t kMaxComponents = 100000;        // all objects together
  static constexpr size_t kMaxComponentsPerObject = 256;
  static constexpr int kMaxDepth = 64;                    // levels of children below a root

  // Parses a document; nullptr with `error` set when it is not one.
  static std::shared_ptr<ObjectTemplate> parse(const Json& doc, std::string resourcePath, std::string* error);
  // Writes live objects (each with its subtree) as a document.
  static Json write(const std::vector<const SceneObject*>& roots, const ComponentRegistry& registry);

  const std::string& resourcePath() const { return resourcePath_; }
  const std::vector<Node>& nodes() const { return nodes_; }
  const std::vector<size_t>& roots() const { return roots_; }
  const Node* nodeAt(std::string_view path) const;
  // The root's name for a template (its first root).
  const std::string& name() const;

 private:
  std::string resourcePath_;
  std::vector<Node> nodes_;
  std::vector<size_t> roots_;
  std::unordered_map<std::string, size_t> byPath_;
};


}  // namespace engine

#include "engine/core/scene_object.h"

namespace engine {
template <class T>
void FieldCodec<Handle<T>>::read(Handle<T>& value, const Json& j, LoadContext& ctx) {
    value.reset();
    if (j.is_null()) return;
    std::string path = j.at("ref").get<std::string>();
    ctx.defer([&value, path, &ctx] {
      SceneObject* o = ctx.objectAt(path);
      if (!o) {
        ctx.warn("reference to a missing object '" + path + "'");
        return;
      }
      if constexpr (std::is_same_v<T, SceneObject> || std::is_same_v<T, Trackable>) {
        value = Handle<T>(o);
      } else {
        T* c = o->template getComponent<T>();
        if (!c) ctx.warn("object '" + path + "' has no component of the referenced type");
        value = Handle<T>(c);
      }
    });
  }
template <class T>
Json FieldCodec<Handle<T>>::write(const Handle<T>& value, SaveContext& ctx) {
  const SceneObject* o = nullptr;
  if constexpr (std::is_same_v<T, SceneObject>) {
    o = value.get();
  } else if constexpr (std::is_base_of_v<Component, T>) {
    if (T* c = value.get()) o = &c->gameObject();
  }
  std::string p = ctx.pathOf(o);
  return p.empty() ? Json(nullptr) : Json{{"ref", p}};
}
}  // namespace engine
