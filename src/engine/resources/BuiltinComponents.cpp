/*
 * Builds engine components from the JSON settings of a template entry. RegisterBuiltinComponents
 * files one maker under each type name, and a maker creates its component, copies the settings it
 * knows and hands over ownership. Most missing settings keep the value the component was
 * constructed with, though some makers name their own default. The small Read helpers also fall
 * back when an array has the wrong shape, while a value of the wrong type makes the JSON library
 * throw. Makers that need textures, materials or sounds load them through the Resources they are
 * given.
 */
#include "engine/resources/BuiltinComponents.h"

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Skybox.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiWidgetComponents.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/Resources.h"

namespace engine {
namespace {

// Takes three or more numbers, with alpha 1 when there is no fourth: [1, 0, 0] is opaque red.
// Anything shorter, or not an array, gives the fallback. Values are not clamped here.
Color ReadColor(const nlohmann::json& j, Color fallback) {
  if (!j.is_array() || j.size() < 3) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

std::unique_ptr<Component> MakeMeshRenderer(const nlohmann::json& j, Resources& resources) {
  auto r = std::make_unique<MeshRenderer>();
  r->mesh = j.value("mesh", "Box");
  r->castShadows = j.value("castShadows", true);
  std::shared_ptr<const Material> base;
  // Stays null when no material is named or the load returns none; the test below then makes a
  // default one.
  if (j.contains("material")) base = resources.LoadMaterial(j["material"].get<std::string>());
  // A material named without these inline settings is used as loaded and shared with its other
  // users. Any of them forces a copy, so that a tint for one entry does not colour everything else
  // that uses the same material.
  if (j.contains("color") || j.contains("texture") || j.contains("tiling") || !base) {
    // Inline settings make one material per template entry, shared by its instances.
    auto m = base ? std::make_shared<Material>(*base) : std::make_shared<Material>();
    // The current colour is the fallback, so a malformed "color" leaves the loaded material's
    // colour in place.
    if (j.contains("color")) m->color = ReadColor(j["color"], m->color);
    if (j.contains("texture")) m->mainTexture = resources.LoadTexture(j["texture"].get<std::string>());
    if (j.contains("shader")) m->shader = j["shader"].get<std::string>();
    if (j.contains("tiling") && j["tiling"].size() == 2) m->mainTextureScale = {j["tiling"][0].get<float>(), j["tiling"][1].get<float>()};
    base = m;
  }
  r->SetSharedMaterial(std::move(base));
  return r;
}

// All or nothing: an array of two or four numbers gives the whole fallback, not a partly filled
// vector.
Vector3 ReadVec3(const nlohmann::json& j, const char* key, Vector3 fallback) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() != 3) return fallback;
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

std::unique_ptr<Component> MakeBoxCollider(const nlohmann::json& j, Resources&) {
  auto c = std::make_unique<BoxCollider>();
  c->center = ReadVec3(j, "center", c->center);
  c->size = ReadVec3(j, "size", c->size);
  // Without the setting a collider from a template is a trigger, whatever the class itself starts
  // with; a solid one must say false.
  c->isTrigger = j.value("isTrigger", true);
  return c;
}

std::unique_ptr<Component> MakeRigidbody(const nlohmann::json& j, Resources&) {
  auto b = std::make_unique<Rigidbody>();
  b->velocity = ReadVec3(j, "velocity", b->velocity);
  return b;
}

std::unique_ptr<Component> MakeAnimator(const nlohmann::json& j, Resources&) {
  auto a = std::make_unique<Animator>();
  if (const auto it = j.find("limbs"); it != j.end() && it->is_array()) {
    // Stops at the shorter of the two lists: surplus names are ignored, and limbs without a name
    // keep their default path.
    for (std::size_t i = 0; i < a->limbPaths.size() && i < it->size(); ++i) a->limbPaths[i] = (*it)[i].get<std::string>();
  }
  a->speed = j.value("speed", 1.0f);
  return a;
}

Vector2 ReadVec2(const nlohmann::json& j, const char* key, Vector2 fallback) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() != 2) return fallback;
  return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

// Separates a missing key from a malformed one, though both end in the fallback; ReadColor judges
// the value itself.
Color ReadColorField(const nlohmann::json& j, const char* key, Color fallback) {
  const auto it = j.find(key);
  return it == j.end() ? fallback : ReadColor(*it, fallback);
}

// Camera: fieldOfView, nearClipPlane, farClipPlane, orthographic, orthographicSize, depth,
// clearFlags ("Skybox", "SolidColor", "Depth", "Nothing"), backgroundColor, rect [x,y,w,h], enabled.
std::unique_ptr<Component> MakeCamera(const nlohmann::json& j, Resources&) {
  auto c = std::make_unique<Camera>();
  // Passing the field's present value as the default means an absent key changes nothing. The same
  // pattern is used through the makers below, so a default is changed in the component's class,
  // not here.
  c->fieldOfView = j.value("fieldOfView", c->fieldOfView);
  c->nearClipPlane = j.value("nearClipPlane", c->nearClipPlane);
  c->farClipPlane = j.value("farClipPlane", c->farClipPlane);
  c->orthographic = j.value("orthographic", c->orthographic);
  c->orthographicSize = j.value("orthographicSize", c->orthographicSize);
  c->depth = j.value("depth", c->depth);
  const std::string clear = j.value("clearFlags", "Skybox");
  // An unknown or misspelt word is not reported; like a missing key, it ends as Skybox.
  c->clearFlags = clear == "SolidColor" ? CameraClearFlags::SolidColor
                  : clear == "Depth"    ? CameraClearFlags::Depth
                  : clear == "Nothing"  ? CameraClearFlags::Nothing
                                        : CameraClearFlags::Skybox;
  c->backgroundColor = ReadColorField(j, "backgroundColor", c->backgroundColor);
  // The viewport is replaced only by a full set of four numbers, otherwise the camera keeps its
  // own.
  if (const auto it = j.find("rect"); it != j.end() && it->is_array() && it->size() == 4) {
    c->rect = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
  }
  // Goes through SetEnabled rather than a plain field, and comes last, when the other settings are
  // in place.
  c->SetEnabled(j.value("enabled", true));
  return c;
}

// Light (directional, along the object's forward): color, intensity, ambient.
std::unique_ptr<Component> MakeLight(const nlohmann::json& j, Resources&) {
  auto l = std::make_unique<Light>();
  l->color = ReadColorField(j, "color", l->color);
  l->intensity = j.value("intensity", l->intensity);
  l->ambient = j.value("ambient", l->ambient);
  return l;
}

// Skybox: material (a "Skybox/Blended" material path).
std::unique_ptr<Component> MakeSkybox(const nlohmann::json& j, Resources& resources) {
  auto s = std::make_unique<Skybox>();
  // The sky changes its material in place, so each template entry gets its own copy.
  if (j.contains("material")) {
    // The loaded material is only read here. Writing to it in place would change the sky of every
    // other entry that names the same path.
    if (auto m = resources.LoadMaterial(j["material"].get<std::string>())) s->material = std::make_shared<Material>(*m);
  }
  // Reached when no material is named or the load returned none. Skybox::Find passes over a sky
  // without a material, so an empty one is made; its shader must be named because a plain Material
  // starts as "Lit".
  if (!s->material) {
    s->material = std::make_shared<Material>();
    s->material->shader = "Skybox/Blended";
  }
  return s;
}

// AudioSource: clip (a sound path), volume, pitch, loop, mute, playOnAwake.
std::unique_ptr<Component> MakeAudioSource(const nlohmann::json& j, Resources& resources) {
  auto a = std::make_unique<AudioSource>();
  // Without "clip" the source is still made and keeps the clip it was constructed with.
  if (j.contains("clip")) a->clip = resources.LoadAudioClip(j["clip"].get<std::string>());
  a->volume = j.value("volume", a->volume);
  a->pitch = j.value("pitch", a->pitch);
  a->loop = j.value("loop", a->loop);
  a->mute = j.value("mute", a->mute);
  a->playOnAwake = j.value("playOnAwake", a->playOnAwake);
  return a;
}

// Canvas: layer ("Back", "Normal", "Middle", "Window", "Tips"), sortingOrder,
// referenceResolution [w,h], worldSpace.
std::unique_ptr<Component> MakeCanvas(const nlohmann::json& j, Resources&) {
  auto c = std::make_unique<Canvas>();
  // The layer is stored as a name in the template and turned into its value here; a missing one
  // counts as "Normal".
  c->layer = CanvasLayerFromName(j.value("layer", "Normal"));
  c->sortingOrder = j.value("sortingOrder", 0);
  c->referenceResolution = ReadVec2(j, "referenceResolution", c->referenceResolution);
  c->worldSpace = j.value("worldSpace", false);
  return c;
}

// RectTransform: anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta (each [x,y]).
std::unique_ptr<Component> MakeRectTransform(const nlohmann::json& j, Resources&) {
  // The position goes in through the constructor, so its default of (0, 0) is given here; the
  // other fields fall back to their own.
  auto r = std::make_unique<RectTransform>(ReadVec2(j, "anchoredPosition", {0, 0}));
  r->anchorMin = ReadVec2(j, "anchorMin", r->anchorMin);
  r->anchorMax = ReadVec2(j, "anchorMax", r->anchorMax);
  r->pivot = ReadVec2(j, "pivot", r->pivot);
  r->sizeDelta = ReadVec2(j, "sizeDelta", r->sizeDelta);
  return r;
}

// Image: color, texture (a texture path), fillAmount, raycastTarget.
std::unique_ptr<Component> MakeImage(const nlohmann::json& j, Resources& resources) {
  auto i = std::make_unique<Image>();
  i->color = ReadColorField(j, "color", i->color);
  // The texture is loaded only when named, so an image can also be a plain coloured area.
  if (j.contains("texture")) i->texture = resources.LoadTexture(j["texture"].get<std::string>());
  i->fillAmount = j.value("fillAmount", i->fillAmount);
  i->raycastTarget = j.value("raycastTarget", i->raycastTarget);
  return i;
}

// Text: text, fontSize, color, alignment ("UpperLeft" ... "LowerRight"), wrap, lineSpacing,
// raycastTarget.
std::unique_ptr<Component> MakeText(const nlohmann::json& j, Resources&) {
  auto t = std::make_unique<Text>();
  t->text = j.value("text", "");
  t->key = j.value("key", "");
  t->fontSize = j.value("fontSize", t->fontSize);
  t->color = ReadColorField(j, "color", t->color);
  // Text without an alignment is centred both ways.
  t->alignment = TextAnchorFromName(j.value("alignment", "MiddleCenter"));
  t->wrap = j.value("wrap", t->wrap);
  t->lineSpacing = j.value("lineSpacing", t->lineSpacing);
  t->raycastTarget = j.value("raycastTarget", t->raycastTarget);
  return t;
}

}  // namespace

void RegisterBuiltinComponents() {
  auto& reg = ComponentRegistry::Instance();
  // One name stands for the whole set, so a second call does nothing. Registering a "MeshRenderer"
  // elsewhere before this call would therefore keep out all the others too.
  if (reg.Has("MeshRenderer")) return;
  reg.Register("MeshRenderer", MakeMeshRenderer);
  reg.Register("BoxCollider", MakeBoxCollider);
  reg.Register("Rigidbody", MakeRigidbody);
  reg.Register("Animator", MakeAnimator);
  reg.Register("Camera", MakeCamera);
  reg.Register("Light", MakeLight);
  reg.Register("Skybox", MakeSkybox);
  reg.Register("AudioSource", MakeAudioSource);
  reg.Register("Canvas", MakeCanvas);
  reg.Register("RectTransform", MakeRectTransform);
  reg.Register("Image", MakeImage);
  reg.Register("Text", MakeText);
  // The widget makers join the same registry under the same guard, so they are also added once by
  // this function.
  RegisterUiWidgetComponents(reg);
}

}  // namespace engine
