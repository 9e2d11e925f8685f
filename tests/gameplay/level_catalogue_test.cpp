/*
 * Pins down how level numbers map to level assets, and how the loaders and pool registration
 * behind them answer good and missing input. Most tests write small JSON templates into a test
 * resources folder, let the managers load them, and compare whole tables or console lines; the
 * packaged tests read the project's real data instead. ResourceManager's cache is static and
 * outlives a test's world, so both base fixtures clear it before and after every test. Templates
 * and services have to be in place before the call that is meant to find them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/components/renderable.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "gameplay/game_prefab_manager.h"
#include "gameplay/gameplay_components.h"
#include "gameplay/level_config_manager.h"
#include "gameplay/resource_manager.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/world_fixture.h"
#include "utils/constants.h"
#include "utils/prefab_pool.h"

namespace gameplay_test {
namespace {

using ink::LevelConfigManager;
using ink::LevelConfigModel;
using Rows = std::vector<LevelConfigModel>;

// Both ends are included: identity(1, 115) has 115 rows and identity(101, 115) has 15. A start
// above the end gives no rows.
Rows identity(int from, int to) {
  Rows rows;
  for (int k = from; k <= to; ++k) rows.emplace_back(k, k);
  return rows;
}

// The explicit array() keeps the roots a JSON array holding one object; a plain braced list of
// string-led pairs would be read as an object.
std::string templateDoc(const std::string& root, const nlohmann::json& components) {
  nlohmann::json doc = {{"format", "inktrail.objects"},
                        {"version", 1},
                        {"roots", nlohmann::json::array({{{"name", root}, {"components", components}}})}};
  return doc.dump();
}

// A bare World whose resources the test writes.
class CatalogueFixture : public test::WorldFixture {
 protected:
  // Component types are registered before any template is loaded, since the templates name their
  // components by type.
  void SetUp() override {
    ink::RegisterGameplayComponents(world().registry());
    ink::ResourceManager::ClearCache();
  }
  void TearDown() override { ink::ResourceManager::ClearCache(); }

  // Stores the rows as the manager's template. Call it before the manager is first asked for or
  // completes its table, as that is when the template is read.
  void writeTable(const Rows& rows) {
    addResource("Prefabs/Manager/LevelConfigManager.json",
                templateDoc("LevelConfigManager", nlohmann::json::array({{{"type", "LevelConfigManager"},
                                                                          {"fields", {{"m_ListLevelConfigs", rows}}}}})));
  }
  // Puts the component on an ordinary object instead of going through getInstance(), so the live
  // rows can differ from the stored ones. The rows are set afterwards and nothing is completed
  // yet; that is left to the call under test.
  LevelConfigManager& manager(const Rows& rows) {
    auto& m = world().createObject("Table").addComponent<LevelConfigManager>();
    m.m_ListLevelConfigs = rows;
    return m;
  }
  // Keeps the order of logging, so comparing the result with a full list checks text, order and
  // count together.
  std::vector<std::string> lines(engine::LogLevel level) {
    std::vector<std::string> out;
    for (const auto& l : console().lines()) {
      if (l.level == level) out.push_back(l.text);
    }
    return out;
  }
};

// ---- the level table ------------------------------------------------------------------

// A stored table of 100 rows playing the assets in reverse: row k plays 101 - k.
Rows reversedHundred() {
  Rows rows;
  for (int k = 1; k <= 100; ++k) rows.emplace_back(k, 101 - k);
  return rows;
}

struct CompletionCase {
  const char* name;
  bool storedTable;  // the template holds reversedHundred(); otherwise there is no template
  // What the manager holds before InitConfigs() runs.
  Rows live;
  Rows expected;
};

// The first table is taken by value, so the caller's rows stay unchanged.
Rows concat(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Prefab numbers run from 201 to 300, which neither the identity nor reversedHundred() contains,
// so a row in the result shows which table it came from.
Rows customHundred() {
  Rows rows;
  for (int k = 1; k <= 100; ++k) rows.emplace_back(k, 200 + k);
  return rows;
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of a dump of the struct.
void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.name; }

class TableCompletion : public CatalogueFixture, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(TableCompletion, EndsWithExactlyTheDesignedLevels) {
  const CompletionCase& c = GetParam();
  if (c.storedTable) writeTable(reversedHundred());
  LevelConfigManager& m = manager(c.live);
  m.InitConfigs();
  // Fatal on a wrong size, so a table of the wrong length is reported by its count and not by a
  // long row-by-row difference.
  ASSERT_EQ(m.m_ListLevelConfigs.size(), static_cast<size_t>(ink::Constants::MAX_LEVEL));
  EXPECT_EQ(m.m_ListLevelConfigs, c.expected);
}

// A live table shorter than 115 rows gives way to the stored one if there is one, otherwise its
// rows are kept; either way the identity fills the gap, here rows 101 to 115. A longer table
// ignores the template and loses its tail: 100 + 20 = 120 rows, of which the last five go. The
// names double as test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Tables, TableCompletion,
    ::testing::Values(
        CompletionCase{"EmptyWithoutTemplateIsIdentity", false, {}, identity(1, 115)},
        CompletionCase{"EmptyTakesTheStoredRowsThenIdentity", true, {}, concat(reversedHundred(), identity(101, 115))},
        CompletionCase{"HundredRowsGainTheRest", false, customHundred(), concat(customHundred(), identity(101, 115))},
        CompletionCase{"AShortTableIsReplacedByTheStoredOne", true, customHundred(),
                       concat(reversedHundred(), identity(101, 115))},
        CompletionCase{"LongTableIsTrimmed", true, concat(customHundred(), identity(101, 120)),
                       concat(customHundred(), identity(101, 115))}),
    [](const ::testing::TestParamInfo<CompletionCase>& p) { return std::string(p.param.name); });

// A template with no rows counts the same as no template: the look-up completes the table from the
// identity alone.
TEST_F(CatalogueFixture, AnEmptyStoredTableLeavesTheIdentity) {
  writeTable({});
  LevelConfigManager& m = manager({});
  EXPECT_EQ(m.GetLevelPrefabNumber(7), 7);
  EXPECT_EQ(m.m_ListLevelConfigs, identity(1, 115));
}

TEST_F(CatalogueFixture, LookUpsCompleteAnEmptyTableAndAnswerOutsideItWithTheNumber) {
  writeTable(reversedHundred());
  LevelConfigManager& m = manager({});
  EXPECT_EQ(m.GetLevelPrefabNumber(7), 94);  // completed from the stored table on first use
  // The look-up filled the member itself, 100 stored rows plus 15 identity rows, so the later
  // calls read a complete table.
  EXPECT_EQ(m.m_ListLevelConfigs.size(), 115u);
  EXPECT_EQ(m.GetLevelPrefabNumber(1), 100);
  EXPECT_EQ(m.GetLevelPrefabNumber(100), 1);
  EXPECT_EQ(m.GetLevelPrefabNumber(115), 115);
  // From here on the numbers lie outside rows 1 to 115, above and below, and come back unchanged.
  EXPECT_EQ(m.GetLevelPrefabNumber(116), 116);
  EXPECT_EQ(m.GetLevelPrefabNumber(1000), 1000);
  EXPECT_EQ(m.GetLevelPrefabNumber(0), 0);
  EXPECT_EQ(m.GetLevelPrefabNumber(-3), -3);
}

TEST_F(CatalogueFixture, ReverseLookUpAnswersTheFirstRowOrTheNumber) {
  // Rows are {level, prefab number}. Prefab 4 sits in rows 1 and 3, and the first wins. Prefab 2
  // must answer level 4, which shows the search goes by the second value, as level 2 plays 9.
  LevelConfigManager& m = manager({{1, 4}, {2, 9}, {3, 4}, {4, 2}});
  EXPECT_EQ(m.GetLevelOfPrefabNumber(4), 1);
  EXPECT_EQ(m.GetLevelOfPrefabNumber(2), 4);
  EXPECT_EQ(m.GetLevelOfPrefabNumber(9), 2);
  EXPECT_EQ(m.GetLevelOfPrefabNumber(77), 77);

  LevelConfigManager& empty = manager({});
  EXPECT_EQ(empty.GetLevelOfPrefabNumber(5), 5);
  EXPECT_TRUE(empty.m_ListLevelConfigs.empty());  // the reverse look-up does not complete the table
}

TEST_F(CatalogueFixture, CheckConfigsLogsEveryDuplicatePair) {
  // Test mode stays on until the end of the scope; the tests here that expect the game's own log
  // lines all switch it on.
  ink::ScopedTestMode on(true);
  Rows rows = identity(1, 115);
  // Row index is level minus one, so index 2 is level 3 and index 8 is level 9. Level 5 already
  // plays 5, which makes three levels on one asset and therefore three pairs.
  rows[2].m_PrefabNumber = 5;  // levels 3, 5 and 9 play LV_5
  rows[8].m_PrefabNumber = 5;
  LevelConfigManager& m = manager(rows);
  EXPECT_FALSE(m.CheckConfigs());
  EXPECT_EQ(lines(engine::LogLevel::Error), (std::vector<std::string>{"Duplicate prefab level 3 and 5 - prefab: LV_5",
                                                                      "Duplicate prefab level 3 and 9 - prefab: LV_5",
                                                                      "Duplicate prefab level 5 and 9 - prefab: LV_5"}));
  // Without this the three errors above would still be in the list when the clean table is
  // checked.
  console().clear();
  EXPECT_TRUE(manager(identity(1, 50)).CheckConfigs());  // completed to 115 first: no duplicate
  EXPECT_TRUE(lines(engine::LogLevel::Error).empty());
}

TEST_F(CatalogueFixture, CheckConfigChangeReportsAddedAndChangedRows) {
  ink::ScopedTestMode on(true);
  // The stored table ends at 113 and the live one at 115, so levels 114 and 115 count as added.
  // Index 4 is level 5, whose prefab goes from 5 to 40.
  writeTable(identity(1, 113));
  Rows live = identity(1, 115);
  live[4].m_PrefabNumber = 40;
  LevelConfigManager& m = manager(live);
  EXPECT_TRUE(m.CheckConfigChange());
  EXPECT_EQ(lines(engine::LogLevel::Info),
            (std::vector<std::string>{"<color=yellow>Change level 5 - Old:5 - New:40</color>",
                                      "<color=green>Add level 114</color>", "<color=green>Add level 115</color>"}));
  console().clear();
  // The table must be compared as it stands: completing it to 115 rows first would report levels
  // 114 and 115 as added and answer true.
  EXPECT_FALSE(manager(identity(1, 113)).CheckConfigChange());
  EXPECT_TRUE(lines(engine::LogLevel::Info).empty());
}

TEST_F(CatalogueFixture, TheManagerComesFromItsTemplateAndStaysSingle) {
  writeTable(reversedHundred());
  LevelConfigManager* m = LevelConfigManager::getInstance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->gameObject().name(), "LevelConfigManager");
  EXPECT_EQ(m->gameObject().scene(), engine::kPersistentScene);
  // Still the 100 stored rows: fetching the manager does not complete its table.
  EXPECT_EQ(m->m_ListLevelConfigs, reversedHundred());
  EXPECT_EQ(LevelConfigManager::getInstance(), m);

  // Held through a handle because the object is destroyed during the next frame; the handle then
  // tests false, where a plain reference would dangle.
  engine::Handle<engine::SceneObject> duplicate = &world().createObject("Duplicate");
  duplicate->addComponent<LevelConfigManager>();
  runFrames(1);
  EXPECT_FALSE(duplicate);
  EXPECT_EQ(LevelConfigManager::getInstance(), m);
  EXPECT_EQ(LevelConfigManager::instance.get(), m);
}

TEST_F(CatalogueFixture, WithoutTheTemplateTheManagerIsAPlainObjectWithTheIdentity) {
  LevelConfigManager* m = LevelConfigManager::getInstance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->gameObject().name(), "LevelConfigManager");
  // This look-up has to come before the comparison below, since it is what fills the table with
  // the identity.
  EXPECT_EQ(m->GetLevelPrefabNumber(42), 42);
  EXPECT_EQ(m->m_ListLevelConfigs, identity(1, 115));
}

// The packaged table plays every level's own asset.
class PackagedCatalogue : public test::EngineFixture {
 protected:
  void SetUp() override {
    ink::RegisterGameplayComponents(world().registry());
    ink::ResourceManager::ClearCache();
  }
  void TearDown() override { ink::ResourceManager::ClearCache(); }
};

// The stored play order: every designed level once, the three tutorials
// first, each row numbered by its place.
TEST_F(PackagedCatalogue, TheStoredTablePlaysEveryDesignedLevelOnceTutorialsFirst) {
  LevelConfigManager* m = LevelConfigManager::getInstance();
  ASSERT_NE(m, nullptr);
  // Fatal, because the code below takes the first three entries by iterator.
  ASSERT_EQ(m->m_ListLevelConfigs.size(), static_cast<size_t>(ink::Constants::MAX_LEVEL));
  std::vector<int> assets;
  for (size_t k = 0; k < m->m_ListLevelConfigs.size(); ++k) {
    EXPECT_EQ(m->m_ListLevelConfigs[k].m_Level, static_cast<int>(k) + 1);
    assets.push_back(m->m_ListLevelConfigs[k].m_PrefabNumber);
  }
  // Checked before the sort, which throws the play order away.
  EXPECT_EQ(std::vector<int>(assets.begin(), assets.begin() + 3), (std::vector<int>{1, 2, 3}));
  std::sort(assets.begin(), assets.end());
  // With exactly 115 entries, a sorted list equal to 1 to 115 leaves no room for a duplicate or a
  // gap.
  for (size_t k = 0; k < assets.size(); ++k) EXPECT_EQ(assets[k], static_cast<int>(k) + 1);
  EXPECT_TRUE(m->CheckConfigs());
  // The live rows came straight from the stored template, so there is no difference to report.
  EXPECT_FALSE(m->CheckConfigChange());
}

TEST_F(PackagedCatalogue, TheHintPointAndSuccessIconTemplatesAreThere) {
  auto icon = ink::ResourceManager::LoadIconSuccess();
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->name(), "iconSuccess");
  auto* prefabs = ink::GamePrefabManager::getInstance();
  ASSERT_NE(prefabs, nullptr);
  auto hint = prefabs->GetPrefab_HintPoint();
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->name(), "hint_point");
  // Hidden until a hint reveals it.
  engine::SceneObject* point = world().instantiate(*hint);
  ASSERT_NE(point, nullptr);
  for (auto* r : point->getComponentsInChildren<engine::Renderable>(true)) EXPECT_FALSE(r->enabled());
  EXPECT_NE(point->transform().find("LbHintNumber"), nullptr);
}

// ---- loaders -------------------------------------------------------------------------

using Loaders = CatalogueFixture;

// Loaders is an alias of CatalogueFixture, so these tests share its set-up but are listed under a
// suite name of their own. LV_3 carries the controller, LV_4 has a file but no components, and
// LV_5 has no file.
TEST_F(Loaders, LevelPathsAndLevelAssets) {
  EXPECT_EQ(ink::ResourceManager::GetLevelPath(7), "Levels/LV_7");
  EXPECT_EQ(ink::ResourceManager::GetLevelPath(115), "Levels/LV_115");
  addResource("Levels/LV_3.json", templateDoc("LV_3", nlohmann::json::array({{{"type", "GameLevelController"}}})));
  addResource("Levels/LV_4.json", templateDoc("LV_4", nlohmann::json::array()));
  auto level = ink::ResourceManager::LoadLevel(3);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->name(), "LV_3");
  EXPECT_EQ(ink::ResourceManager::LoadLevel(4), nullptr);  // not a level: no GameLevelController
  EXPECT_EQ(ink::ResourceManager::LoadLevel(5), nullptr);  // missing
}

TEST_F(Loaders, TheSuccessIconIsLoadedOnceAndKept) {
  addResource("Prefabs/LevelDesign/iconSuccess.json", templateDoc("iconSuccess", nlohmann::json::array()));
  auto first = ink::ResourceManager::LoadIconSuccess();
  ASSERT_TRUE(first);
  // Even with the resources' own cache dropped and the file gone, the kept one answers.
  world().resources().clearCache();
  std::filesystem::remove(resourcesDir() / "Prefabs/LevelDesign/iconSuccess.json");
  // Compares pointers, so a freshly loaded template with the same content would not pass.
  EXPECT_EQ(ink::ResourceManager::LoadIconSuccess(), first);
  EXPECT_EQ(ink::ResourceManager::m_PrefabIconSuccess, first);
}


TEST_F(Loaders, AudioComesFromTheDeviceOrLogsWhatIsMissing) {
  ink::ScopedTestMode on(true);
  engine::AudioDevice device(engine::AudioBackend::Silent);
  // The world is given the address of a local device, so the service is taken back at the end of
  // the test, before the device goes out of scope.
  world().setService<engine::AudioDevice>(&device);
  addResource("Sounds/click.wav", test::silentWav(800));
  auto clip = ink::ResourceManager::LoadAudio("click", "Sounds/click");
  ASSERT_TRUE(clip);
  // 800 samples lasting 0.1 seconds means the generated file runs at 8000 samples a second.
  EXPECT_NEAR(clip->length(), 0.1, 1e-6);
  EXPECT_EQ(ink::ResourceManager::LoadAudio("click", "Sounds/click"), clip);
  // Has to stand before the missing sound is asked for, since it searches everything logged so
  // far.
  EXPECT_FALSE(console().contains(engine::LogLevel::Error, "Audio missing"));

  EXPECT_EQ(ink::ResourceManager::LoadAudio("pop", "Sounds/pop"), nullptr);
  EXPECT_TRUE(console().contains(engine::LogLevel::Error, "Audio missing - pop - Path: Sounds/pop"));
  world().setService<engine::AudioDevice>(nullptr);
}

TEST_F(Loaders, ImagesAnswerTheirFileOrNone) {
  // The content is deliberately no picture: LoadImage answers with the file's path and does not
  // decode it. A missing file and a path leading out of the resources folder both answer none.
  addResource("Sprites/star.png", "not really a png");
  auto file = ink::ResourceManager::LoadImage("star", "Sprites/star");
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, resourcesDir() / "Sprites/star.png");
  EXPECT_FALSE(ink::ResourceManager::LoadImage("moon", "Sprites/moon"));
  EXPECT_FALSE(ink::ResourceManager::LoadImage("up", "../outside"));
}

// ---- the prefab manager and the pool service --------------------------------------------

class FakePools : public ink::PrefabPoolRegistry {
 public:
  struct Call {
    std::string name;
    int preallocate;
  };
  // Records the request and builds no pool. A null template is noted as "(none)" so that recording
  // it does not dereference it.
  void RegisterPool(std::shared_ptr<const engine::ObjectTemplate> prefab, int preallocate) override {
    calls.push_back({prefab ? prefab->name() : std::string("(none)"), preallocate});
  }
  std::vector<Call> calls;
};

class PrefabPools : public CatalogueFixture {
 protected:
  // The base set-up runs first so that types are registered and the cache is empty before the hint
  // point template is added.
  void SetUp() override {
    CatalogueFixture::SetUp();
    addResource("Prefabs/LevelDesign/hint_point.json", templateDoc("hint_point", nlohmann::json::array()));
  }
  void TearDown() override {
    // The pools member is destroyed before the base fixture that holds the world, so the world
    // must drop its pointer here.
    world().setService<ink::PrefabPoolRegistry>(nullptr);
    CatalogueFixture::TearDown();
  }
  FakePools pools;
};

TEST_F(PrefabPools, TheHintPointPoolIsRegisteredOnceHoweverOftenItIsAsked) {
  world().setService<ink::PrefabPoolRegistry>(&pools);
  ink::GamePrefabManager* m = ink::GamePrefabManager::getInstance();
  ASSERT_NE(m, nullptr);
  auto first = m->GetPrefab_HintPoint();
  ASSERT_TRUE(first);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m->GetPrefab_HintPoint(), first);
  // An explicit load after the look-ups must not register the pool a second time either.
  m->LoadPrefabs();
  ASSERT_EQ(pools.calls.size(), 1u);
  EXPECT_EQ(pools.calls[0].name, "hint_point");
  EXPECT_EQ(pools.calls[0].preallocate, 10);
}

TEST_F(PrefabPools, WithoutThePoolServiceTheTemplateStillAnswersAndRegistersWhenItAppears) {
  ink::GamePrefabManager* m = ink::GamePrefabManager::getInstance();
  ASSERT_NE(m, nullptr);
  // The template is answered without a service, but this must not mark the pool as registered: the
  // first request after the service appears registers it, and the second adds nothing.
  EXPECT_TRUE(m->GetPrefab_HintPoint());
  world().setService<ink::PrefabPoolRegistry>(&pools);
  m->GetPrefab_HintPoint();
  m->GetPrefab_HintPoint();
  ASSERT_EQ(pools.calls.size(), 1u);
  EXPECT_EQ(pools.calls[0].preallocate, 10);
}

TEST_F(PrefabPools, RecycleBinsNeedATemplateAndThePoolService) {
  auto hint = world().resources().loadTemplate("Prefabs/LevelDesign/hint_point");
  ASSERT_TRUE(hint);
  EXPECT_FALSE(ink::GamePrefabManager::CreateRecyleBin(hint, 3));  // no pool service
  world().setService<ink::PrefabPoolRegistry>(&pools);
  EXPECT_FALSE(ink::GamePrefabManager::CreateRecyleBin(nullptr, 3));
  EXPECT_TRUE(ink::GamePrefabManager::CreateRecyleBin(hint, 3));
  addResource("Prefabs/a.json", templateDoc("a", nlohmann::json::array()));
  // The list form takes no count and registers each entry with 5. The pool is named after the
  // template, not after the entry's key, so "first" arrives as "a".
  ink::GamePrefabManager::getInstance()->CreateRecyleBinList(
      {{"first", world().resources().loadTemplate("Prefabs/a")}, {"second", hint}});
  // One direct call plus two list entries; the two refused calls above never reached the service.
  ASSERT_EQ(pools.calls.size(), 3u);
  EXPECT_EQ(pools.calls[0].preallocate, 3);
  EXPECT_EQ(pools.calls[1].name, "a");
  EXPECT_EQ(pools.calls[1].preallocate, 5);
  EXPECT_EQ(pools.calls[2].name, "hint_point");
  EXPECT_EQ(pools.calls[2].preallocate, 5);
}

TEST_F(PrefabPools, TheManagerIsASingleNamedSceneObject) {
  ink::GamePrefabManager* m = ink::GamePrefabManager::getInstance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->gameObject().name(), "GamePrefabManager");
  EXPECT_EQ(m->gameObject().scene(), engine::kPersistentScene);
  // Same rule as for the level table's manager: the second one's whole object is gone after a
  // frame, and the first keeps answering.
  engine::Handle<engine::SceneObject> duplicate = &world().createObject("Another");
  duplicate->addComponent<ink::GamePrefabManager>();
  runFrames(1);
  EXPECT_FALSE(duplicate);
  EXPECT_EQ(ink::GamePrefabManager::getInstance(), m);
}

}  // namespace
}  // namespace gameplay_test
