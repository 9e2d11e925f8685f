// The celebration as world particles: an object template with one
// ParticleEmitter per colour of the palette (an emitter gives all its
// particles one colour over their life, so each colour is its own emitter).
// Each throws a burst and a short stream of round confetti upward in a
// fan; gravity brings it down and it fades as it falls.
//
// World units: while it shows it stays within about 3.3 units to each side
// of where it is placed (the screen's half width), 2.6 above and 0.9 below. Emitters draw in the world, under every canvas: this form
// suits a celebration over the level picture; the popup's confetti is the
// canvas skeleton "Anim/UI/confetti".

#include "tools/art/catalogue.h"
#include "tools/art/palette.h"

namespace ink::art {

namespace {

using namespace palette;

struct Stream {
  const char* name;
  const char* colour;
  float speed;
  float size;
};

constexpr Stream kStreams[] = {
    {"Coral", kCoral, 6.2f, 0.15f},   {"Sunflower", kSunflower, 5.4f, 0.13f}, {"Leaf", kLeaf, 6.8f, 0.12f},
    {"Sky", kSky, 5.8f, 0.14f},       {"Violet", kViolet, 7.2f, 0.11f},
};

}  // namespace

OrderedJson ConfettiEmitter() {
  OrderedJson children = OrderedJson::array();
  int order = 0;
  for (const Stream& st : kStreams) {
    const std::string opaque = st.colour;
    OrderedJson colours = OrderedJson::array({
        OrderedJson{{"time", 0}, {"color", opaque}},
        OrderedJson{{"time", 0.6}, {"color", opaque}},
        OrderedJson{{"time", 1}, {"color", opaque + "00"}},
    });
    OrderedJson settings;
    settings["burstCount"] = 10;
    settings["ratePerSecond"] = 40;
    settings["lifetime"] = 1.3;
    settings["startSpeed"] = tools::Round3(st.speed);
    settings["direction"] = 90;
    settings["spreadAngle"] = 50;
    settings["startSize"] = tools::Round3(st.size);
    settings["endSizeScale"] = 0.6;
    settings["gravity"] = OrderedJson::array({0, -10});
    settings["colorOverLife"] = colours;
    settings["duration"] = 0.3;
    settings["loop"] = false;
    settings["maxParticles"] = 64;
    OrderedJson fields;
    fields["sortingLayer"] = 20;
    fields["orderInLayer"] = order;
    fields["settings"] = settings;
    fields["playOnAwake"] = false;
    fields["seed"] = 101 + order;
    children.push_back(OrderedJson{
        {"name", st.name},
        {"components", OrderedJson::array({OrderedJson{{"type", "ParticleEmitter"}, {"fields", fields}}})}});
    ++order;
  }
  OrderedJson root;
  root["name"] = "ConfettiBurst";
  root["children"] = children;
  OrderedJson doc;
  doc["format"] = "inktrail.objects";
  doc["version"] = 1;
  doc["roots"] = OrderedJson::array({root});
  return doc;
}

}  // namespace ink::art
