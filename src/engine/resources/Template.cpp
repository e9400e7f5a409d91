/*
 * Builds a template's prototype tree from its JSON document. Parse calls Build, which recurses
 * through the children, pulls nested templates in through Resources and creates components through
 * ComponentRegistry. A nested prototype is deep-copied, so changes made to it here do not reach
 * the shared template. Until Parse succeeds, a ProtoPtr owns the tree; afterwards the returned
 * pointer's deleter frees it the same way.
 */
#include "engine/resources/Template.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// A missing key or an array of the wrong length gives the fallback; a member that is not a number
// throws and fails the whole template.
Vector3 ReadVec3(const nlohmann::json& j, const char* key, Vector3 fallback) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() != 3) return fallback;
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

void DeleteTree(GameObject* g) {
  while (g->transform().childCount() > 0) {
    GameObject* child = &g->transform().GetChild(g->transform().childCount() - 1)->gameObject();
    // Detaching the child before deleting it lets the loop count down and leaves the parent with
    // no link to a freed object.
    child->transform().SetParent(nullptr, false);
    DeleteTree(child);
  }
  delete g;
}

// Detached prototypes live outside any Scene and own their children through the
// hierarchy links; this deleter frees the whole tree.
struct TreeDeleter {
  void operator()(GameObject* g) const { DeleteTree(g); }
};
using ProtoPtr = std::unique_ptr<GameObject, TreeDeleter>;

// Copies a prototype tree (for nested templates) without a scene.
ProtoPtr CloneDetached(const GameObject& src);

void CopyInto(GameObject& dst, const GameObject& src) {
  for (const auto& c : src.components()) dst.AddComponent(c->Clone());
  for (const Transform* child : src.transform().children()) {
    auto copy = CloneDetached(child->gameObject());
    copy.release()->transform().SetParent(&dst.transform(), false);
  }
}

ProtoPtr CloneDetached(const GameObject& src) {
  ProtoPtr g(new GameObject(src.name()));
  g->SetTag(src.tag());
  g->SetActive(src.activeSelf());
  g->transform().SetLocalPosition(src.transform().localPosition());
  g->transform().SetLocalRotation(src.transform().localRotation());
  g->transform().SetLocalScale(src.transform().localScale());
  CopyInto(*g, src);
  return g;
}

// A nested template supplies the starting object, and the node's own keys are applied on top:
// name, tag, active state and transform override it, while components and children are added to
// those it brought along.
ProtoPtr Build(const nlohmann::json& j, Resources& resources, const std::string& path) {
  ProtoPtr g;
  if (const auto it = j.find("template"); it != j.end()) {
    // This re-enters the resource cache. A template already being loaded comes back as null, so a
    // self-reference ends in an empty object here.
    const auto nested = resources.LoadTemplate(it->get<std::string>());
    if (nested) {
      g = CloneDetached(nested->root());
    } else {
      Log::Warning("template " + path + ": nested template " + it->get<std::string>() + " not found");
      g.reset(new GameObject());
    }
  } else {
    g.reset(new GameObject());
  }
  if (const auto it = j.find("name"); it != j.end()) g->SetName(it->get<std::string>());
  if (const auto it = j.find("tag"); it != j.end()) g->SetTag(it->get<std::string>());
  if (const auto it = j.find("active"); it != j.end()) g->SetActive(it->get<bool>());
  Transform& t = g->transform();
  // The current values serve as fallbacks: a nested root at (1, 2, 3) stays there unless this node
  // has its own "position".
  t.SetLocalPosition(ReadVec3(j, "position", t.localPosition()));
  // Set only when the key is present, so that a nested template keeps its rotation.
  if (j.contains("rotation")) t.SetLocalEulerAngles(ReadVec3(j, "rotation", {}));
  t.SetLocalScale(ReadVec3(j, "scale", t.localScale()));
  if (const auto it = j.find("components"); it != j.end()) {
    for (const auto& cj : *it) {
      const std::string type = cj.value("type", "");
      auto c = ComponentRegistry::Instance().Create(type, cj, resources);
      if (!c) {
        Log::Warning("template " + path + ": unknown component " + type);
        // Only this component is left out; the rest of the object is still built.
        continue;
      }
      if (const auto e = cj.find("enabled"); e != cj.end()) c->SetEnabled(e->get<bool>());
      g->AddComponent(std::move(c));
    }
  }
  if (const auto it = j.find("children"); it != j.end()) {
    for (const auto& cj : *it) {
      auto child = Build(cj, resources, path);
      // Ownership moves into the parent's hierarchy; the root's destructor frees the tree.
      child.release()->transform().SetParent(&t, false);
    }
  }
  return g;
}

}  // namespace

Template::Template(std::string path, std::unique_ptr<GameObject> root) : path_(std::move(path)), root_(std::move(root)) {}

std::shared_ptr<const Template> Template::Parse(const std::string& path, const nlohmann::json& doc, Resources& resources,
                                                std::string* error) {
  // Wrongly typed members surface as exceptions from deep inside Build. Unwinding frees the partly
  // built tree through the ProtoPtr owners.
  try {
    ProtoPtr root = Build(doc, resources, path);
    // The tree moves into a plain unique_ptr, which would delete only the root object, so the
    // shared pointer gets its own deleter.
    return std::shared_ptr<const Template>(new Template(path, std::unique_ptr<GameObject>(root.release())), [](const Template* t) {
      // Free the prototype tree child by child before the template itself.
      auto* self = const_cast<Template*>(t);
      // Releasing root_ first keeps the delete below from freeing the root a second time.
      DeleteTree(self->root_.release());
      delete t;
    });
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

}  // namespace engine
