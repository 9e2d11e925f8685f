/*
 * Reads the ad configuration from JSON text into three unit lists and orders such lists by weight,
 * highest first. Parse returns either a whole configuration or, on the first error, no
 * configuration and a message if the caller asked for one. It leaves the units in document order;
 * sorting is a separate call to CompareAdType::Sort.
 */
#include "ads/common/my_ad_type.h"

#include "engine/base/json_document.h"

namespace ink {

std::string MyAdType::GetNetWorkName() const {
  switch (adType) {
    case ADTYPE_ADMOB: return "admob";
    case ADTYPE_FAN: return "fan";
    case ADTYPE_UNITY: return "unity";
    case ADTYPE_ADLOVIN: return "ad_lovin";
    case ADTYPE_IRONSRC: return "iron_src";
    default: return "null";
  }
}

namespace {

// The configuration comes from the remote-configuration service and the
// units are sorted by weight (an insertion sort, as the order of equal
// weights must stay): a real configuration holds a handful per kind.
constexpr size_t kMaxUnitsPerList = 256;

bool readList(const nlohmann::json& doc, const char* key, std::vector<MyAdType>& out, std::string* error) {
  auto it = doc.find(key);
  // A missing or null key counts as a valid, empty list, so a configuration may leave a kind out.
  if (it == doc.end() || it->is_null()) return true;
  if (!it->is_array()) {
    if (error) *error = std::string(key) + " must be an array of ad units, not " + engine::describeJson(*it);
    return false;
  }
  if (it->size() > kMaxUnitsPerList) {
    if (error) *error = std::string(key) + " holds " + std::to_string(it->size()) + " ad units, more than the " +
                        std::to_string(kMaxUnitsPerList) + " a configuration may hold";
    return false;
  }
  for (const auto& unit : *it) {
    if (!unit.is_object()) {
      if (error) *error = std::string(key) + " holds " + engine::describeJson(unit) + " where an ad unit object belongs";
      return false;
    }
    MyAdType t;
    t.adType = static_cast<int32_t>(engine::jsonInt(unit, "adType", 0, INT32_MIN, INT32_MAX));
    t.weight = static_cast<float>(engine::jsonNumber(unit, "weight", 0));
    t.adID = engine::jsonString(unit, "adID", "");
    t.name = engine::jsonString(unit, "name", "");
    out.push_back(std::move(t));
  }
  return true;
}

}  // namespace

std::optional<AdConfig> AdConfig::Parse(std::string_view text, std::string* error) {
  if (text.empty()) {
    if (error) *error = "the ad configuration is empty";
    return std::nullopt;
  }
  engine::JsonReadResult read = engine::parseJson(text, "ad configuration");
  if (!read) {
    if (error) *error = read.error;
    return std::nullopt;
  }
  const nlohmann::json& doc = *read.value;
  if (!doc.is_object()) {
    if (error) *error = "the ad configuration must be a JSON object, not " + engine::describeJson(doc);
    return std::nullopt;
  }
  AdConfig config;
  // A list that fails may be partly filled by then, but config is local and is dropped with it.
  if (!readList(doc, "reward_video", config.reward_video, error) || !readList(doc, "banner", config.banner, error) ||
      !readList(doc, "interstitial", config.interstitial, error)) {
    return std::nullopt;
  }
  return config;
}

// A negative result puts x first. Weights 5 and 2 give (2 - 5) * 1000 = -3000, so 5 comes before
// 2; a difference of 0.0005 gives 0.5, which truncates to 0 and counts as equal.
int CompareAdType::Compare(const MyAdType& x, const MyAdType& y) {
  // In single precision, as the weights are stored.
  const float d = (y.weight - x.weight) * 1000.0f;
  // Casting a float outside the int range, or NaN, is undefined in C++, so large differences go to
  // the nearest limit and NaN becomes 0, meaning equal.
  if (!(d > -2147483648.0f && d < 2147483648.0f)) return d > 0 ? INT32_MAX : (d < 0 ? INT32_MIN : 0);
  return static_cast<int>(d);
}

void CompareAdType::Sort(std::vector<MyAdType>& list) {
  for (size_t i = 1; i < list.size(); ++i) {
    MyAdType item = std::move(list[i]);
    size_t j = i;
    // The strict < 0 stops at an equal weight and so keeps the order of ties. Weights 1, 3, 2
    // become 3, 1, 2 and then 3, 2, 1.
    while (j > 0 && Compare(item, list[j - 1]) < 0) {
      list[j] = std::move(list[j - 1]);
      --j;
    }
    list[j] = std::move(item);
  }
}

}  // namespace ink
