/*
 * Turns trees of scene objects into JSON documents and back. Loading has two stages:
 * ObjectTemplate::parse checks a document and flattens it into a node table, then World::build
 * creates the objects, reads component fields, runs the deferred reference fix-ups, places the
 * roots and wakes the tree, in that order. Saving first gives each object a path and then writes
 * the nodes, so that references can be stored as paths. The to_json and from_json pairs supply the
 * value forms, and they report bad input by throwing; parse turns exceptions from its nodes into
 * an error text, while build turns field errors into warnings.
 */
#include "engine/core/serialization.h"

#include <charconv>
#include <cmath>
#include <functional>

#include "engine/base/console.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace engine {

// ---- value forms ---------------------------------------------------------------

double jsonFloat(float value) {
  // JSON has no form for infinity or NaN, so both are written as 0.
  if (!std::isfinite(value)) return 0.0;
  char buf[32];
  // to_chars gives the shortest text that reads back as the same float, and that text is then read
  // as a double. So 0.1f is stored as 0.1, where a plain widening would give 0.10000000149011612.
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return d;
}

void to_json(Json& j, const Vec2& v) { j = Json::array({jsonFloat(v.x), jsonFloat(v.y)}); }
namespace {

const Json& item(const Json& j, size_t i) {
  // Covers both a value that is not an array and an array that is too short. Entries beyond those
  // a reader asks for are ignored.
  if (!j.is_array() || i >= j.size()) throw std::invalid_argument("needs an array of numbers, not " + describeJson(j));
  return j[i];
}

float floatAt(const Json& j, size_t i) { return readNumber<float>(item(j, i)); }

// For required members: a missing key throws, unlike memberOr, which falls back to a default.
float floatMember(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) throw std::invalid_argument(std::string("needs \"") + key + "\"");
  return readNumber<float>(*it);
}

}  // namespace

void from_json(const Json& j, Vec2& v) {
  // Both {"x": 1, "y": 2} and [1, 2] are accepted, though to_json writes only the array.
  if (j.is_object()) {
    v = {floatMember(j, "x"), floatMember(j, "y")};
  } else {
    v = {floatAt(j, 0), floatAt(j, 1)};
  }
}
void to_json(Json& j, const Vec3& v) { j = Json::array({jsonFloat(v.x), jsonFloat(v.y), jsonFloat(v.z)}); }
void from_json(const Json& j, Vec3& v) {
  if (j.is_object()) {
    v = {floatMember(j, "x"), floatMember(j, "y"), memberOr(j, "z", 0.0f)};
  } else {
    // A missing z counts as 0 in either form, so [3, 4] reads as (3, 4, 0).
    v = {floatAt(j, 0), floatAt(j, 1), j.size() > 2 ? floatAt(j, 2) : 0.0f};
  }
}
void to_json(Json& j, const Color& c) {
  j = Json::array({jsonFloat(c.r), jsonFloat(c.g), jsonFloat(c.b), jsonFloat(c.a)});
}
void from_json(const Json& j, Color& c) {
  if (j.is_string()) {
    // "#RRGGBB" or "#RRGGBBAA"
    if (!parseHexColor(j.get_ref<const std::string&>(), c)) {
      throw std::invalid_argument("colour text must be #RRGGBB or #RRGGBBAA");
    }
    return;
  }
  // Alpha may be left out and is then 1: [1, 0, 0] is an opaque red.
  c = {floatAt(j, 0), floatAt(j, 1), floatAt(j, 2), j.size() > 3 ? floatAt(j, 3) : 1.0f};
}
void to_json(Json& j, const Rect& r) { j = Json::array({r.x, r.y, r.width, r.height}); }
void from_json(const Json& j, Rect& r) { r = {floatAt(j, 0), floatAt(j, 1), floatAt(j, 2), floatAt(j, 3)}; }
void to_json(Json& j, const ImageRef& r) {
  j = Json{{"path", r.path}, {"region", r.region}, {"pivot", r.pivot}, {"pixelsPerUnit", r.pixelsPerUnit}};
}
void from_json(const Json& j, ImageRef& r) {
  if (j.is_string()) {
    // A bare string is a path alone, so everything else is first reset to the defaults of
    // ImageRef.
    r = ImageRef{};
    r.path = j.get<std::string>();
    return;
  }
  r.path = j.at("path").get<std::string>();
  // Without a region or pivot in the document, r keeps the one it came in with; a missing
  // pixelsPerUnit becomes 100.
  if (j.contains("region")) r.region = j["region"].get<Rect>();
  if (j.contains("pivot")) r.pivot = j["pivot"].get<Vec2>();
  r.pixelsPerUnit = memberOr(j, "pixelsPerUnit", 100.0f);
}

void to_json(Json& j, const Shape& s) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, CircleShape>) {
          j = Json{{"type", "circle"}, {"radius", v.radius}, {"segments", v.segments}};
        } else if constexpr (std::is_same_v<T, RingShape>) {
          j = Json{{"type", "ring"}, {"innerRadius", v.innerRadius}, {"outerRadius", v.outerRadius}, {"segments", v.segments}};
        } else if constexpr (std::is_same_v<T, RoundedRectShape>) {
          j = Json{{"type", "roundedRect"}, {"size", v.size}, {"cornerRadius", v.cornerRadius}};
        } else if constexpr (std::is_same_v<T, PolygonShape>) {
          j = Json{{"type", "polygon"}, {"points", v.points}};
        } else {
          // The last branch takes the one alternative left, the polyline. A new shape needs a
          // branch of its own above it and a matching type name in from_json.
          j = Json{{"type", "polyline"}, {"points", v.points}, {"width", v.width}, {"closed", v.closed}};
        }
      },
      s);
}

void from_json(const Json& j, Shape& s) {
  const std::string type = j.at("type").get<std::string>();
  if (type == "circle") {
    s = CircleShape{memberOr(j, "radius", 0.5f), memberOr(j, "segments", 0)};
  } else if (type == "ring") {
    s = RingShape{memberOr(j, "innerRadius", 0.4f), memberOr(j, "outerRadius", 0.5f), memberOr(j, "segments", 0)};
  } else if (type == "roundedRect" || type == "rect") {
    // "rect" is shorthand for a rounded rectangle with corner radius 0 in place of 0.1. It is
    // written back as "roundedRect" with cornerRadius 0, which reads as the same shape.
    s = RoundedRectShape{j.contains("size") ? j["size"].get<Vec2>() : Vec2{1, 1},
                         memberOr(j, "cornerRadius", type == "rect" ? 0.0f : 0.1f)};
  } else if (type == "polygon") {
    s = PolygonShape{j.at("points").get<std::vector<Vec2>>()};
  } else if (type == "polyline") {
    s = PolylineShape{j.at("points").get<std::vector<Vec2>>(), memberOr(j, "width", 0.1f), memberOr(j, "closed", false)};
  } else {
    throw std::invalid_argument("unknown shape type '" + type + "'");
  }
}

std::shared_ptr<const ObjectTemplate> AssetRef::get() const {
  // An empty path means no asset and gives null, as does a call while there is no current World.
  if (path.empty()) return nullptr;
  World* w = World::current();
  return w ? w->resources().loadTemplate(path) : nullptr;
}

// ---- contexts ------------------------------------------------------------------

SceneObject* LoadContext::objectAt(std::string_view path) const {
  auto it = built.find(std::string(path));
  return it == built.end() ? nullptr : it->second;
}

// The location comes from currentObject and currentField, which World::build updates as it reads;
// an empty field name is left out of the text.
void LoadContext::warn(const std::string& message) const {
  console::warning("'" + doc_.resourcePath() + "', object '" + currentObject + "'" +
                   (currentField.empty() ? "" : ", field '" + currentField + "'") + ": " + message);
}

std::string SaveContext::pathOf(const SceneObject* object) const {
  // Null and objects outside the saved trees both give an empty path.
  if (!object) return {};
  auto it = paths.find(object);
  return it == paths.end() ? std::string() : it->second;
}

// ---- registry ---------------------------------------------------------------------

const ComponentType* ComponentRegistry::find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::findType(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const FieldInfo*> ComponentRegistry::fieldsOf(const ComponentType& type) const {
  std::vector<const FieldInfo*> out;
  // Base fields come first, through the whole chain of bases, so they are also read and written
  // before those of the derived type. The pointers lead into the registered types' own field
  // lists.
  if (type.base) out = fieldsOf(*type.base);
  for (const FieldInfo& f : type.fields) out.push_back(&f);
  return out;
}

// ---- documents -------------------------------------------------------------------

namespace {

// Shared by the whole recursion: nodes is the template's own table, components a running total for
// the document, and error must not be null.
struct ParseState {
  std::vector<ObjectTemplate::Node>& nodes;
  size_t components = 0;
  std::string* error;
};

// Appends this node and its descendants to st.nodes, parents before children, and adds this node's
// index to out. The first problem fills *st.error and returns false, which ends the whole parse.
bool parseNode(const Json& j, const std::string& parentPath, int depth, ParseState& st, std::vector<size_t>& out) {
  const std::string where = parentPath.empty() ? std::string("the roots") : "'" + parentPath + "'";
  if (!j.is_object()) {
    *st.error = "an object entry under " + where + " is not a JSON object";
    return false;
  }
  // Checked before descending further, so nesting in the input cannot drive the recursion past the
  // limit. Roots have depth 1, and a node at exactly kMaxDepth is still accepted.
  if (depth > ObjectTemplate::kMaxDepth) {
    *st.error = "objects under " + where + " are nested deeper than " + std::to_string(ObjectTemplate::kMaxDepth) +
                " levels";
    return false;
  }
  // Tested before the node is added, so the table holds kMaxObjects nodes at most.
  if (st.nodes.size() >= ObjectTemplate::kMaxObjects) {
    *st.error = "more than " + std::to_string(ObjectTemplate::kMaxObjects) + " objects in one document";
    return false;
  }
  ObjectTemplate::Node n;
  try {
    n.name = memberOr(j, "name", std::string("GameObject"));
    n.tag = memberOr(j, "tag", std::string("Untagged"));
    n.layer = memberOr(j, "layer", 0);
    n.active = memberOr(j, "active", true);
    if (auto t = j.find("transform"); t != j.end() && !t->is_null()) {
      if (!t->is_object()) throw std::invalid_argument("\"transform\" needs an object, not " + describeJson(*t));
      n.position = memberOr(*t, "position", n.position);
      n.rotation = memberOr(*t, "rotation", n.rotation);
      n.scale = memberOr(*t, "scale", n.scale);
    }
    // Paths are names joined with slashes: a "Gun" under "Player" becomes "Player/Gun". Lookups
    // and references use this text.
    n.path = parentPath.empty() ? n.name : parentPath + "/" + n.name;
    if (auto list = j.find("components"); list != j.end() && !list->is_null()) {
      if (!list->is_array()) throw std::invalid_argument("\"components\" needs an array, not " + describeJson(*list));
      if (list->size() > ObjectTemplate::kMaxComponentsPerObject) {
        throw std::invalid_argument(std::to_string(list->size()) + " components are more than the " +
                                    std::to_string(ObjectTemplate::kMaxComponentsPerObject) + " one object may have");
      }
      // Added to the document's total before the entries are read, so a list that goes over the
      // limit is refused before space is reserved for it.
      st.components += list->size();
      if (st.components > ObjectTemplate::kMaxComponents) {
        throw std::invalid_argument("more than " + std::to_string(ObjectTemplate::kMaxComponents) +
                                    " components in one document");
      }
      n.components.reserve(list->size());
      for (const Json& c : *list) {
        if (!c.is_object()) throw std::invalid_argument("a component entry is not a JSON object");
        ObjectTemplate::ComponentNode cn;
        cn.type = c.at("type").get<std::string>();
        cn.enabled = memberOr(c, "enabled", true);
        if (auto f = c.find("fields"); f != c.end() && !f->is_null()) {
          if (!f->is_object()) throw std::invalid_argument("the fields of '" + cn.type + "' are not a JSON object");
          cn.fields = *f;
        } else {
          // Missing or null fields become an empty object, so the later search by field name
          // simply finds nothing.
          cn.fields = Json::object();
        }
        n.components.push_back(std::move(cn));
      }
    }
  } catch (const std::exception& e) {
    *st.error = "object '" + (parentPath.empty() ? n.name : parentPath + "/" + n.name) + "': " + e.what();
    return false;
  }
  // The node is remembered by index because parsing the children grows st.nodes, which may
  // reallocate and would leave a reference dangling. The path is copied for the same reason, and
  // because n is moved from.
  const size_t index = st.nodes.size();
  std::string path = n.path;
  st.nodes.push_back(std::move(n));
  out.push_back(index);
  if (auto children = j.find("children"); children != j.end() && !children->is_null()) {
    if (!children->is_array()) {
      *st.error = "object '" + path + "': \"children\" needs an array, not " + describeJson(*children);
      return false;
    }
    std::vector<size_t> kids;
    // The reservation is capped because the child count comes straight from the input, and a
    // longer list would fail on the object limit anyway.
    kids.reserve(std::min(children->size(), ObjectTemplate::kMaxObjects));
    for (const Json& c : *children) {
      if (!parseNode(c, path, depth + 1, st, kids)) return false;
    }
    st.nodes[index].children = std::move(kids);
  }
  return true;
}

Json writeNode(const SceneObject& o, const ComponentRegistry& registry, SaveContext& ctx) {
  Json j;
  j["name"] = o.name();
  // Active state, tag and layer are written only when they differ from the defaults parseNode
  // fills in, so leaving them out loses nothing.
  if (!o.activeSelf()) j["active"] = false;
  if (o.tag() != "Untagged") j["tag"] = o.tag();
  if (o.layer() != 0) j["layer"] = o.layer();
  const Transform& t = o.transform();
  Json tr;
  tr["position"] = t.localPosition();
  Vec3 e = t.localEulerAngles();
  auto tidy = [](float a) {  // 89.99999 reads back as 90 and stays 90
    float r = std::round(a * 1000.0f) / 1000.0f;
    // Rounding can reach a full turn: 359.9996 becomes 360 and is stored as 0.
    return r >= 360.0f ? r - 360.0f : r;
  };
  tr["rotation"] = Vec3{tidy(e.x), tidy(e.y), tidy(e.z)};
  tr["scale"] = t.localScale();
  j["transform"] = tr;
  Json comps = Json::array();
  for (auto& c : o.components()) {
    if (c->destroyed()) continue;
    const ComponentType* type = registry.typeOf(*c);
    if (!type) continue;  // unregistered components are not part of documents
    Json cj;
    cj["type"] = type->name;
    if (!c->enabled()) cj["enabled"] = false;
    Json fields = Json::object();
    // The context carries the paths of the objects being saved, so a field that refers to one can
    // be written as its path.
    for (const FieldInfo* f : registry.fieldsOf(*type)) fields[f->name] = f->write(*c, ctx);
    cj["fields"] = fields;
    comps.push_back(cj);
  }
  if (!comps.empty()) j["components"] = comps;
  Json kids = Json::array();
  for (size_t i = 0; i < t.childCount(); ++i) {
    const SceneObject& child = t.child(i)->gameObject();
    if (!child.destroyed()) kids.push_back(writeNode(child, registry, ctx));
  }
  if (!kids.empty()) j["children"] = kids;
  return j;
}

// Joins names by the same rule as parseNode, so a path stored in a saved reference matches the one
// its node gets on loading.
void assignPaths(const SceneObject& o, const std::string& parentPath, SaveContext& ctx) {
  std::string p = parentPath.empty() ? o.name() : parentPath + "/" + o.name();
  ctx.paths[&o] = p;
  for (size_t i = 0; i < o.transform().childCount(); ++i) assignPaths(o.transform().child(i)->gameObject(), p, ctx);
}

}  // namespace

std::shared_ptr<ObjectTemplate> ObjectTemplate::parse(const Json& doc, std::string resourcePath, std::string* error) {
  std::string local;
  // Callers may pass no error pointer; the local string lets the code below write to it without
  // checking.
  if (!error) error = &local;
  auto t = std::make_shared<ObjectTemplate>();
  t->resourcePath_ = std::move(resourcePath);
  if (!doc.is_object() || !doc.contains("roots") || !doc["roots"].is_array()) {
    *error = "not an object-tree document (needs a \"roots\" array)";
    return nullptr;
  }
  ParseState state{t->nodes_, 0, error};
  for (const Json& r : doc["roots"]) {
    // One bad node rejects the whole document, and the partly filled template is dropped with t.
    // On success *error is left untouched.
    if (!parseNode(r, "", 1, state, t->roots_)) return nullptr;
  }
  for (size_t i = 0; i < t->nodes_.size(); ++i) t->byPath_.emplace(t->nodes_[i].path, i);  // first wins
  return t;
}

Json ObjectTemplate::write(const std::vector<const SceneObject*>& roots, const ComponentRegistry& registry) {
  SaveContext ctx;
  // All paths are assigned before a node is written, because a field may refer to an object later
  // in the tree or under another root.
  for (const SceneObject* r : roots) assignPaths(*r, "", ctx);
  Json doc;
  doc["format"] = "inktrail.objects";
  doc["version"] = 1;
  Json arr = Json::array();
  for (const SceneObject* r : roots) arr.push_back(writeNode(*r, registry, ctx));
  doc["roots"] = arr;
  return doc;
}

const ObjectTemplate::Node* ObjectTemplate::nodeAt(std::string_view path) const {
  auto it = byPath_.find(std::string(path));
  return it == byPath_.end() ? nullptr : &nodes_[it->second];
}

const std::string& ObjectTemplate::name() const {
  // Static because the function returns a reference, which must outlive the call when there are no
  // roots.
  static const std::string kEmpty;
  return roots_.empty() ? kEmpty : nodes_[roots_.front()].name;
}

// ---- building ----------------------------------------------------------------------

std::vector<SceneObject*> World::build(const ObjectTemplate& doc, Transform* parent, int sceneId, const Pose* pose) {
  std::vector<SceneObject*> roots;
  LoadContext ctx(*this, doc);
  // Counts the builds in progress. The waking step below runs only when this is back at 0.
  ++constructing_;
  // Ties a created component to the document entry with its field values, so reading them can wait
  // until the whole tree exists.
  struct Pending {
    Component* component;
    const ObjectTemplate::ComponentNode* node;
    const ObjectTemplate::Node* owner;
  };
  std::vector<Pending> pending;
  std::vector<SceneObject*> built;

  // A std::function, so that the lambda can call itself for children. It adds each object to built
  // before its children, an order the waking step depends on.
  std::function<SceneObject*(size_t, SceneObject*)> make = [&](size_t index, SceneObject* up) {
    const ObjectTemplate::Node& n = doc.nodes()[index];
    SceneObject& o = newObject(n.name, sceneId);
    o.activeSelf_ = n.active;
    o.activeInHierarchy_ = false;  // settles when the tree wakes
    o.tag_ = n.tag;
    o.layer_ = n.layer;
    o.transform_.localPosition_ = n.position;
    o.transform_.localRotation_ = Quat::euler(n.rotation);
    o.transform_.localScale_ = n.scale;
    if (up) {
      // A parented object must not stay in the World's root list, so it leaves that list before
      // the parent link is set.
      detachRoot(o);
      o.transform_.parent_ = up;
      up->transform_.children_.push_back(&o);
    }
    // emplace keeps the first object for a path. A later one with the same path is still built,
    // but objectAt does not return it.
    ctx.built.emplace(n.path, &o);
    built.push_back(&o);
    for (const auto& cn : n.components) {
      const ComponentType* type = registry_->find(cn.type);
      // An unknown type costs only that component. It never enters pending, which is why the field
      // pass can use its type lookup without a null check.
      if (!type || !type->create) {
        console::warning("'" + doc.resourcePath() + "', object '" + n.path + "': unknown component type '" + cn.type + "'");
        continue;
      }
      Component& c = o.addComponent(type->create());
      c.enabled_ = cn.enabled;
      pending.push_back({&c, &cn, &n});
    }
    for (size_t child : n.children) make(child, &o);
    return &o;
  };
  for (size_t r : doc.roots()) roots.push_back(make(r, nullptr));

  // Fields, then references (every object and component exists by now).
  for (auto& p : pending) {
    const ComponentType* type = registry_->find(p.node->type);
    ctx.currentObject = p.owner->path;
    // Goes by the registered fields, not the document's keys: a field missing from the document
    // keeps the component's default, and an unregistered key is ignored.
    for (const FieldInfo* f : registry_->fieldsOf(*type)) {
      auto it = p.node->fields.find(f->name);
      if (it == p.node->fields.end()) continue;
      ctx.currentField = f->name;
      // A field that fails part-way keeps its default, and the reference
      // fix-ups it deferred (into values now gone) are dropped with it.
      const size_t fixups = ctx.fixups_.size();
      try {
        f->read(*p.component, *it, ctx);
      } catch (const std::exception& e) {
        // If 3 fix-ups were waiting and this field added 2 before throwing, the list is cut back
        // to 3.
        ctx.fixups_.resize(fixups);
        ctx.warn(std::string("cannot read the value: ") + e.what());
      }
    }
    ctx.currentField.clear();
  }
  // Runs after every field has been read. A failing fix-up gives a warning and the remaining ones
  // still run.
  for (auto& fix : ctx.fixups_) {
    try {
      fix();
    } catch (const std::exception& e) {
      ctx.warn(std::string("cannot resolve a reference: ") + e.what());
    }
  }

  // Place the roots.
  for (SceneObject* r : roots) {
    // The pose replaces the position and rotation from the document on each root, while the scale
    // stays.
    if (pose) {
      r->transform_.localPosition_ = pose->position;
      r->transform_.localRotation_ = pose->rotation;
    }
    // Without a parent, or with a destroyed one, the roots stay in the World's root list.
    if (parent && !parent->gameObject().destroyed()) {
      // Kept aside because setting a world position under the new parent changes the local one.
      // With an unrotated, unscaled parent at (10, 0, 0), a pose at (12, 0, 0) ends as local (2,
      // 0, 0). Without a pose, the document's values simply count as local to the parent.
      Vec3 local = r->transform_.localPosition_;
      Quat rot = r->transform_.localRotation_;
      detachRoot(*r);
      r->transform_.parent_ = &parent->gameObject();
      parent->gameObject().transform_.children_.push_back(r);
      if (pose) {
        // The pose is in world space.
        r->transform_.setPosition(local);
        r->transform_.setRotation(rot);
      }
    }
  }
  --constructing_;

  // Wake the tree: awake and onEnable for what is active, depth-first.
  if (constructing_ == 0) {
    // Waking runs component code that may destroy objects of this same tree, so they are held
    // through handles and looked up again on each turn.
    std::vector<Handle<SceneObject>> handles(built.begin(), built.end());
    for (auto& h : handles) {
      SceneObject* o = h.get();
      if (!o || o->destroyed_) continue;
      SceneObject* up = o->transform_.parent_;
      // Parents come before children in built, so the parent's flag is already settled here. An
      // active child of an inactive parent gets false. The whole tree is settled before the first
      // component wakes.
      o->activeInHierarchy_ = o->activeSelf_ && (!up || up->activeInHierarchy_);
    }
    for (auto& h : handles) {
      SceneObject* o = h.get();
      if (!o || o->destroyed_ || !o->activeInHierarchy_) continue;
      // A separate list, because a waking component may add others and change components_ during
      // the loop.
      std::vector<Handle<Component>> comps;
      for (auto& c : o->components_) comps.emplace_back(c.get());
      for (auto& hc : comps) {
        // The active flag is tested again for each component, since an earlier one may have
        // switched the object off while waking.
        if (Component* c = hc.get(); c && o->activeInHierarchy_) wake(*c);
      }
    }
  }
  return roots;
}

}  // namespace engine
