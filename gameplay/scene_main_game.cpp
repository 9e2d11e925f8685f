/*
 * Runs the game level by level. StartLevel resets the state, loads an asset and chooses the
 * tutorial or hint that goes with the level. The drawer's callbacks pass stroke points to the
 * level, and the end of a stroke goes to CheckLevelComplete, which ends the level or counts a
 * failure. The level reports back through OnLevelComplete, which closes the input and shows the
 * popup, and the popup calls StartLevel again. m_Judged covers the time from the winning stroke to
 * that report, IS_END_LEVEL the time after it.
 */
#include "gameplay/scene_main_game.h"

#include <set>
#include <string>

#include "ads/ad_utils.h"
#include "analytics/kx_game_log.h"
#include "app/popup_setting.h"
#include "engine/base/console.h"
#include "engine/components/component_tweens.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/button.h"
#include "engine/ui/skeleton_graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "gameplay/drawing_physics_2d.h"
#include "gameplay/game_config.h"
#include "gameplay/game_data_manager.h"
#include "gameplay/game_level_controller.h"
#include "gameplay/game_utils.h"
#include "gameplay/level_config_manager.h"
#include "gameplay/popup_mission_complete.h"
#include "gameplay/popup_offer_hint.h"
#include "gameplay/popup_shop.h"
#include "gameplay/resource_manager.h"
#include "localization/language_utils.h"
#include "sound/sound_config.h"
#include "ui/ol_popup_loading.h"
#include "ui/popup_message.h"
#include "utils/call_func_delay.h"
#include "utils/simple_log.h"

namespace ink {

namespace {

constexpr float kTutorialUseHintDelay = 1.5f;  // real time
constexpr float kHintFocusDelay = 10.0f;       // game time
constexpr float kFailFocusDelay = 0.15f;       // game time
constexpr float kPopupDelay = 0.5f;            // real time
constexpr float kCaptionDelay = 0.25f, kCaptionFade = 0.25f;
constexpr float kTutorialHintDelay = 0.5f;
// The hand's demonstration.
constexpr float kHandFirstWait = 0.5f, kHandMove = 0.4f, kHandWait = 0.25f, kHandBack = 0.35f, kHandRest = 2.0f;

// Replaces every "{0}" and searches on behind the inserted value, so a value that itself contained
// the mark could not make the loop endless.
std::string Replace0(std::string text, const std::string& value) {
  const std::string mark = "{0}";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
  return text;
}

// Null is accepted, so parts the scene lacks need no check at the call.
void SetShown(engine::SceneObject* o, bool shown) {
  if (o) o->setActive(shown);
}
// Switches the component's whole scene object, not just the component. Handles to scene objects go
// to the overload above through get().
template <class T>
void SetShown(const engine::Handle<T>& c, bool shown) {
  if (T* t = c.get()) t->gameObject().setActive(shown);
}

// On failure it logs and answers an empty handle. The popup handles are tested before use, so the
// game goes on without that popup.
template <class T>
engine::Handle<T> MakeFromTemplate(engine::World& world, const char* path, const char* type) {
  if (!world.resources().exists(path, {".json"})) {
    engine::console::error(std::string("MainGame: no template ") + path);
    return {};
  }
  engine::SceneObject* o = world.instantiate(path);
  T* c = o ? o->getComponentInChildren<T>(true) : nullptr;
  if (!c) {
    engine::console::error(std::string("MainGame: the template ") + path + " has no " + type);
    return {};
  }
  return engine::Handle<T>(c);
}

}  // namespace

// Only looks up: it neither registers what it finds nor creates a scene. Objects about to be
// destroyed are skipped, so a duplicate that gave itself up in awake is not handed out.
SceneMainGame* SceneMainGame::getInstance() {
  if (SceneMainGame* live = Instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  for (SceneMainGame* found : world->findObjectsOfType<SceneMainGame>(true)) {
    if (!found->gameObject().destroyPending()) return found;
  }
  return nullptr;
}

// ---- set-up -------------------------------------------------------------------------

void SceneMainGame::awake() {
  // A duplicate leaves before it adds any callback; otherwise both scenes would answer the same
  // stroke and the same button press.
  if (SceneMainGame* live = Instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  Instance = this;
  if (!m_Drawer) m_Drawer = world().findObjectOfType<DrawingPhysics2D>(true);
  const engine::Handle<SceneMainGame> self = handle<SceneMainGame>();
  if (DrawingPhysics2D* drawer = m_Drawer.get()) {
    drawer->OnDrawStart.push_back([] {});
    drawer->OnDrawEnd.push_back([self] {
      if (SceneMainGame* s = self.get()) s->OnDrawEnd();
    });
    drawer->OnDrawLine.push_back([self](engine::Vec2 p) {
      if (SceneMainGame* s = self.get()) s->OnDrawLine(p);
    });
  } else {
    engine::console::error("MainGame: the scene has no DrawingPhysics2D; strokes are not taken");
  }
  if (engine::SkeletonGraphic* anim = m_AnimBtnHint.get()) {
    // The blend is set for each direction separately, since the button goes from idle to focus and
    // back.
    anim->state().setMix(ANIM_HINT_FOCUS, ANIM_HINT_IDLE, HINT_MIX);
    anim->state().setMix(ANIM_HINT_IDLE, ANIM_HINT_FOCUS, HINT_MIX);
  }
  MakeMissingPopups();
  Bind(m_BtnHint, &SceneMainGame::OnClickUserHintByAds);
  Bind(m_BtnSetting, &SceneMainGame::OnClickSetting);
  Bind(m_BtnShop, &SceneMainGame::OnClickShop);
}

// Fills only the handles the scene left empty, so a popup placed in the scene takes precedence
// over its template.
void SceneMainGame::MakeMissingPopups() {
  if (!m_PopupMissionComplete)
    m_PopupMissionComplete =
        MakeFromTemplate<PopupMissionComplete>(world(), PopupMissionComplete::PREFAB_PATH, "PopupMissionComplete");
  if (!m_PopupOfferHint)
    m_PopupOfferHint = MakeFromTemplate<PopupOfferHint>(world(), PopupOfferHint::PREFAB_PATH, "PopupOfferHint");
  if (!m_PopupShop) m_PopupShop = MakeFromTemplate<PopupShop>(world(), PopupShop::PREFAB_PATH, "PopupShop");
  if (!m_PopupSetting) m_PopupSetting = MakeFromTemplate<PopupSetting>(world(), PopupSetting::PREFAB_PATH, "PopupSetting");
}

// The handler is a member pointer called through a handle: a press after the scene is gone does
// nothing, and a button the scene lacks is passed over.
void SceneMainGame::Bind(const engine::Handle<engine::Button>& button, void (SceneMainGame::*action)()) {
  engine::Button* b = button.get();
  if (!b) return;
  const engine::Handle<SceneMainGame> self = handle<SceneMainGame>();
  b->onClick.add([self, action] {
    if (SceneMainGame* s = self.get()) (s->*action)();
  });
}

// Running this again adds nothing, because a button that already has a SoundButton is left alone.
void SceneMainGame::AddSoundClickForButtons() {
  // The settings and shop buttons play the click in their handlers.
  for (engine::Button* button : gameObject().getComponentsInChildren<engine::Button>(false)) {
    if (button == m_BtnSetting.get() || button == m_BtnShop.get()) continue;
    if (!button->gameObject().getComponent<SoundButton>()) button->gameObject().addComponent<SoundButton>();
  }
}

void SceneMainGame::start() {
  // A duplicate that awake has marked for destruction must not go on to load a level of its own.
  if (Instance.get() != this) return;
  MyScene::start();
  SetShown(m_LbDebug, false);
  StartLevel();
}

// Time in a level is measured on this real-time clock; onApplicationPause takes out the time spent
// away.
float SceneMainGame::Now() const { return static_cast<float>(world().time().realtimeSinceStartup); }

int SceneMainGame::CurrentLevel() const {
  const GameDataManager* data = GameDataManager::getInstance();
  return data ? data->m_CurLevel : 1;
}

// Both tutorials belong to one level number and stop being offered once their finish mark is set,
// which OnLevelComplete does on the win.
bool SceneMainGame::IsTutPlay() const { return !GameUtils::IsFinishTut_Play() && CurrentLevel() == 1; }

bool SceneMainGame::IsTutUseHint() const { return !GameUtils::IsFinishTut_UseHint() && CurrentLevel() == 2; }

// ---- a level ------------------------------------------------------------------------

void SceneMainGame::StartLevel() {
  // Cleared before anything else because ShowTutorial_UseHint, AnimHintFocus and OnLevelComplete
  // give up while the old flags stand.
  USING_HINT = false;
  IS_END_LEVEL = false;
  m_Judged = false;
  m_CountDraw = 0;
  m_CountDrawFail = 0;
  m_TimeInLevel = 0;
  // Marked before loading, since an event logged on the way adds the time since the last mark and
  // would otherwise count from the previous level.
  m_TimeLog = Now();
  SetShown(m_ObjTutPlay.get(), false);
  SetShown(m_ObjTutUseHint.get(), false);
  SetShown(m_ObjTutShadow.get(), false);
  SetShown(m_BtnSetting, true);

  LoadLevel();
  if (GameLevelController* level = m_CurLevelController.get()) level->StartLevel();

  if (PopupMissionComplete* popup = m_PopupMissionComplete.get()) popup->Hide();
  // The hint button and the drawer are shown before the tutorial is chosen, because
  // RunTutorialPlay and ShowHint hide the button again.
  SetShown(m_BtnHint, true);
  SetShown(m_Drawer, true);
  IS_END_LEVEL = false;
  SetShown(m_LbTutorial, false);

  if (SoundConfig* cues = SoundConfig::getInstance()) cues->PlayMusicInGame();

  const engine::Handle<engine::Trackable> self(this);
  // Level 1 shows the hand by itself while its tutorial is unfinished, level 2 points at the hint
  // button after 1.5 s, and level 3 gives its hint at once each time it is played.
  if (IsTutPlay()) {
    RunTutorialPlay();
  } else if (IsTutUseHint()) {
    LogEvent(GameLog::Events::tut_hint_start);
    CallFuncDelay::CallFunc(kTutorialUseHintDelay, true, self, [this] { ShowTutorial_UseHint(); });
  } else if (CurrentLevel() == 3) {
    ShowHint();
  }
  AnimHintIdle();
  // The state is checked when the delay ends, not here: if the hint has been used or the level is
  // won by then, the button just stays idle.
  CallFuncDelay::CallFunc(kHintFocusDelay, false, self, [this] { AnimHintFocus(); });
  LoadCacheAds();
  // Drops the time spent setting up, apart from what an event logged above has already added.
  m_TimeLog = Now();
  if (GameDataManager* data = GameDataManager::getInstance()) data->OnLevelStart();
}

void SceneMainGame::LoadLevel() {
  DESIGN_LEVEL = false;
  if (GameLevelController* old = m_CurLevelController.get()) {
    // Out of sight now; gone at the end of the frame.
    old->gameObject().setActive(false);
    world().destroy(old->gameObject());
  }
  m_CurLevelController = {};
  GameDataManager* data = GameDataManager::getInstance();
  LevelConfigManager* table = LevelConfigManager::getInstance();
  if (!data) return;
  // The asset number can differ from the level number when there is a table. Past MAX_LEVEL a
  // random asset stands in; m_CurLevel is not written here, and the title and events keep using
  // it.
  int asset = table ? table->GetLevelPrefabNumber(data->m_CurLevel) : data->m_CurLevel;
  if (asset > Constants::MAX_LEVEL) {
    asset = data->GetRandomLevel();
    LogEvent(GameLog::Events::random_lv);
  }
  InstantiateLevel(asset);
  UpdateUI();
}

// Tries the wanted asset, then random ones, until a template loads. The limit counts replacements,
// so a limit of 3 would allow four attempts in all. Answers false, after telling the player, when
// no level came out of it.
bool SceneMainGame::InstantiateLevel(int asset) {
  GameDataManager* data = GameDataManager::getInstance();
  std::set<int> missing;
  std::shared_ptr<const engine::ObjectTemplate> tmpl;
  for (int tries = 0;; ++tries) {
    const std::string path = ResourceManager::GetLevelPath(asset);
    if (world().resources().exists(path, {".json"})) tmpl = ResourceManager::LoadLevel(asset);
    if (tmpl) break;
    // The set keeps a broken asset that is drawn twice from being logged twice, and being
    // non-empty later tells that a replacement is played.
    if (missing.insert(asset).second) engine::console::error("MainGame: level asset " + path + " is missing or broken");
    if (tries >= MAX_LEVEL_TRIES || !data) break;
    asset = data->GetRandomLevel();
  }
  engine::SceneObject* instance = tmpl ? world().instantiate(*tmpl) : nullptr;
  GameLevelController* level = instance ? instance->getComponent<GameLevelController>() : nullptr;
  if (!level) {
    engine::console::error("MainGame: no level asset could be loaded for level " + std::to_string(CurrentLevel()) +
                           " (" + std::to_string(missing.size()) + " missing); the game's files are damaged");
    PopupMessage::Show(LanguageUtils::GetLocalizeString(
                           "level_missing", "This level could not be loaded. Please reinstall the game."),
                       "", LanguageUtils::GetLocalizeString("btn_ok", "OK"));
    return false;
  }
  if (!missing.empty()) engine::console::warning("MainGame: playing " + ResourceManager::GetLevelPath(asset) + " instead");
  m_CurLevelController = level;
  const engine::Handle<SceneMainGame> self = handle<SceneMainGame>();
  // Connected before StartLevel sets the level going, so its report finds a receiver.
  level->OnLevelComplete = [self] {
    if (SceneMainGame* s = self.get()) s->OnLevelComplete();
  };
  level->UpdateUI();
  return true;
}

void SceneMainGame::UpdateUI() {
  if (engine::Text* label = m_LbLevel.get())
    label->text = Replace0(LanguageUtils::GetLocalizeString("level_title", "LEVEL {0}"), std::to_string(CurrentLevel()));
}

// ---- strokes ------------------------------------------------------------------------

void SceneMainGame::OnDrawLine(engine::Vec2 point) {
  if (GameLevelController* level = m_CurLevelController.get()) level->CheckDrawPos(point);
}

void SceneMainGame::OnDrawEnd() {
  // Counted before judging, so the number handed over at the win includes the winning stroke.
  // Strokes that CheckLevelComplete ignores count too.
  ++m_CountDraw;
  CheckLevelComplete();
}

// Judges a finished stroke. It wins when it is short enough and the level has seen all its hint
// points; each path past the drawer check clears the lines, and a failure also resets the points.
void SceneMainGame::CheckLevelComplete() {
  DrawingPhysics2D* drawer = m_Drawer.get();
  GameLevelController* level = m_CurLevelController.get();
  if (!drawer) return;
  if (!level || m_Judged) {
    // No level to judge against, or the winning stroke is in (its end plays
    // until OnLevelComplete takes the stroke component away).
    drawer->ClearLines();
    return;
  }
  // The limit itself still passes. With a level length of 10 and a factor of 1.5, a stroke of 15
  // is checked for its points, while one of 15.1 fails even if it touched them all.
  if (drawer->lastDrawLength <= level->m_Length * GameConfig::CF_PATH_LENGTH_MAX) {
    const bool all = level->CheckIsDrawAllHintPoints();
    drawer->ClearLines();
    if (all) {
      // Set before EndLevel so that any stroke finished during the end is cleared without being
      // judged or counted as a failure.
      m_Judged = true;
      level->EndLevel();
      return;
    }
  } else {
    drawer->ClearLines();
  }
  ++m_CountDrawFail;
  // Forgets the points this stroke touched; otherwise two partial strokes could add up to a win.
  level->ResetHintPointState();
  if (SoundConfig* cues = SoundConfig::getInstance()) cues->PlaySoundAnswerFail();
  // The first failure opens the overlay if the hint tutorial is still due, the second does nothing
  // more, and from the third on the hint button draws the eye after 0.15 s.
  if (m_CountDrawFail > 2) {
    CallFuncDelay::CallFunc(kFailFocusDelay, false, engine::Handle<engine::Trackable>(this), [this] { AnimHintFocus(); });
  } else if (m_CountDrawFail == 1 && IsTutUseHint()) {
    ShowTutorial_UseHint();
  }
  LogEvent(GameLog::Events::draw_fail);
}

// ---- the hint button ----------------------------------------------------------------

void SceneMainGame::AnimHintIdle() {
  engine::SkeletonGraphic* anim = m_AnimBtnHint.get();
  if (!anim) return;
  anim->clearTracks();
  anim->setAnimation(0, ANIM_HINT_IDLE, true);
}

// Called from delays, so it looks at the state afresh and falls back to idle when there is nothing
// left to hint at. A focus animation already playing is not restarted.
void SceneMainGame::AnimHintFocus() {
  if (USING_HINT || !m_CurLevelController || IS_END_LEVEL) {
    AnimHintIdle();
    return;
  }
  engine::SkeletonGraphic* anim = m_AnimBtnHint.get();
  if (!anim || anim->currentAnimationName() == ANIM_HINT_FOCUS) return;  // already drawing the eye
  anim->setAnimation(0, ANIM_HINT_FOCUS, true);
}

void SceneMainGame::OnClickUserHintByAds() {
  if (IS_END_LEVEL) {
    AnimHintIdle();
    return;
  }
  // Read before ShowHint and kept for the steps after it. The hint is free in the tutorial or once
  // it has been used in this level; otherwise it costs a video.
  const bool tutorial = IsTutUseHint();
  if (USING_HINT || tutorial) {
    ShowHint();
    if (tutorial) {
      // Logged after ShowHint, so the event carries use_hint 1, while hint_click below carries 0.
      LogEvent(GameLog::Events::tut_hint_click);
      HideTutorial_UseHint();
    }
    return;
  }
  LogEvent(GameLog::Events::hint_click);
  SimpleLog::Log("Watch video show hint click");
  if (OLPopupLoading* loading = OLPopupLoading::getInstance()) loading->Show();
  const engine::Handle<SceneMainGame> self = handle<SceneMainGame>();
  AdUtils::ShowRewardedVideo("hint_by_ads", [self](bool success) {
    // The loading popup is hidden before the scene is looked up, so it does not stay open if the
    // scene went away during the video.
    if (OLPopupLoading* loading = OLPopupLoading::getInstance()) loading->Hide();
    if (SceneMainGame* s = self.get()) s->OnHintVideoResult(success);
  });
}

void SceneMainGame::OnHintVideoResult(bool success) {
  if (success) {
    ShowHint();
    LogEvent(GameLog::Events::hint_success);
    SimpleLog::Log("Watch video show hint success");
  } else {
    LogEvent(GameLog::Events::hint_fail);
    SimpleLog::Log("Watch video show hint fail");
  }
  if (!AdUtils::CanShowRewardedVideo()) {
    AdUtils::ReloadRewardedVideo([](bool) {});
    LogEvent(GameLog::Events::hint_fail_no_video);
    PopupMessage::Show(LanguageUtils::GetLocalizeString("no_video", "No video available now!"), "",
                       LanguageUtils::GetLocalizeString("btn_ok", "OK"));
  }
}

void SceneMainGame::ShowHint() {
  // Set first: from here on AnimHintFocus and ShowTutorial_UseHint leave the button alone, and
  // events report the hint as used.
  USING_HINT = true;
  AnimHintIdle();
  SetShown(m_BtnHint, false);
  if (GameLevelController* level = m_CurLevelController.get()) level->ShowHint();
  // The hand runs with any hint when the scene has one, not just in the first tutorial.
  if (m_ObjTutPlay) StartHandDemo();
}

void SceneMainGame::StartHandDemo() {
  engine::SceneObject* hand = m_ObjTutPlay.get();
  GameLevelController* level = m_CurLevelController.get();
  engine::TweenService* tweens = world().service<engine::TweenService>();
  if (!hand || !level || !tweens || level->m_Level.m_ListHintPos.empty()) return;
  // The id comes from the hand itself, so HideTutorial_Play can stop the loop without keeping
  // anything. Killing first prevents two loops from pulling at the same hand.
  const engine::TweenId id = engine::TweenId::of(*hand);
  tweens->kill(id);
  const std::vector<engine::Vec2>& points = level->m_Level.m_ListHintPos;
  const engine::Handle<engine::SceneObject> handHandle(hand);
  const engine::Vec3 first{points.front(), 0};
  engine::SequenceBuilder seq = tweens->sequence();
  // Runs at the start of each round and brings the hand back from where the last one ended. It is
  // placed before it is shown, so the jump is not seen.
  seq.appendCallback([handHandle, first] {
       if (engine::SceneObject* h = handHandle.get()) {
         h->transform().setPosition(first);
         h->setActive(true);
       }
     })
      .appendInterval(kHandFirstWait);
  // For four points on a closed path: 0.5 s wait, three moves of 0.4 + 0.25 s, and 0.35 + 0.25 s
  // back, so the hand shows for 3.05 s; with 2 s of rest a round takes 5.05 s.
  for (size_t i = 1; i < points.size(); ++i) {
    seq.append(engine::tweenPosition(*tweens, *hand, engine::Vec3{points[i], 0}, kHandMove)).appendInterval(kHandWait);
  }
  // A closed path ends where it began; on any other the hand vanishes at the last point.
  if (level->m_Level.m_PathType == LevelModel::PathType::Close)
    seq.append(engine::tweenPosition(*tweens, *hand, first, kHandBack)).appendInterval(kHandWait);
  seq.appendCallback([handHandle] {
       if (engine::SceneObject* h = handHandle.get()) h->setActive(false);
     })
      .appendInterval(kHandRest)
      .loops(engine::kInfiniteLoops)
      .id(id)
      .target(handHandle);
}

void SceneMainGame::HideTutorial_Play() {
  engine::SceneObject* hand = m_ObjTutPlay.get();
  if (!hand) return;
  hand->setActive(false);
  // Hiding alone is not enough, as the endless sequence would show the hand again at its next
  // round.
  if (engine::TweenService* tweens = world().service<engine::TweenService>()) tweens->kill(engine::TweenId::of(*hand));
}

// ---- tutorials ----------------------------------------------------------------------

void SceneMainGame::RunTutorialPlay() {
  LogEvent(GameLog::Events::tut_play_start);
  SetShown(m_BtnSetting, false);
  if (engine::Text* caption = m_LbTutorial.get()) {
    caption->text = LanguageUtils::GetLocalizeString("tut_play", "Draw one line through all the dots!");
    // Made transparent while still hidden, so that it fades in from nothing when the delayed
    // callback shows it.
    caption->setAlpha(0);
  }
  const engine::Handle<engine::Trackable> self(this);
  CallFuncDelay::CallFunc(kCaptionDelay, false, self, [this] {
    engine::Text* caption = m_LbTutorial.get();
    // The level can be won before the delay is over, and the caption must not come back then.
    if (!caption || IS_END_LEVEL) return;
    caption->gameObject().setActive(true);
    if (engine::TweenService* tweens = world().service<engine::TweenService>())
      engine::tweenAlpha(*tweens, *caption, 1, kCaptionFade);
    else
      caption->setAlpha(1);
  });
  // No button is needed here, since the hint arrives by itself half a second later.
  SetShown(m_BtnHint, false);
  CallFuncDelay::CallFunc(kTutorialHintDelay, false, self, [this] {
    LogEvent(GameLog::Events::tut_play_show);
    ShowHint();
  });
}

// Reached from the 1.5 s delay and from the first failed stroke, whichever comes first; a visible
// shade means it is already open. It does not interrupt a stroke in progress, and if that stroke
// fails as the first one, it opens then.
void SceneMainGame::ShowTutorial_UseHint() {
  const DrawingPhysics2D* drawer = m_Drawer.get();
  const engine::SceneObject* shade = m_ObjTutShadow.get();
  if (IS_END_LEVEL || (drawer && drawer->isDrawing) || USING_HINT || (shade && shade->activeSelf())) return;
  LogEvent(GameLog::Events::tut_hint_show);
  SetShown(m_BtnSetting, false);
  SetShown(m_ObjTutUseHint.get(), true);
  SetShown(m_ObjTutShadow.get(), true);
  // No stroke can be drawn under the overlay until pressing the hint button brings the drawer
  // back.
  SetShown(m_Drawer, false);
}

// The settings button is not restored here; it stays hidden until the next StartLevel.
void SceneMainGame::HideTutorial_UseHint() {
  SetShown(m_ObjTutUseHint.get(), false);
  SetShown(m_ObjTutShadow.get(), false);
  SetShown(m_Drawer, true);
}

// ---- winning ------------------------------------------------------------------------

void SceneMainGame::OnLevelComplete() {
  // A repeated report must not show the popup or record the win twice.
  if (IS_END_LEVEL) return;
  IS_END_LEVEL = true;
  GameLevelController* level = m_CurLevelController.get();
  if (level) level->HideHint();
  SetShown(m_LbTutorial, false);
  HideTutorial_Play();
  HideTutorial_UseHint();
  // Has to follow HideTutorial_UseHint, which switches the drawer on.
  SetShown(m_Drawer, false);
  // The level may be gone when the delay ends; the handle then gives null, which the popup accepts
  // because it does not use the level.
  const engine::Handle<GameLevelController> won(level);
  CallFuncDelay::CallFunc(kPopupDelay, true, engine::Handle<engine::Trackable>(this), [this, won] {
    if (PopupMissionComplete* popup = m_PopupMissionComplete.get()) popup->Show(won.get());
  });
  SetShown(m_BtnHint, false);
  // These checks need the won level to be the current one still; the popup moves on later, through
  // NextLevel.
  if (IsTutPlay()) {
    GameUtils::SetIsFinishTut_Play();
    LogEvent(GameLog::Events::tut_play_end);
  } else if (IsTutUseHint()) {
    GameUtils::SetIsFinishTut_UseHint();
    LogEvent(GameLog::Events::tut_hint_end);
  }
  if (GameDataManager* data = GameDataManager::getInstance())
    data->OnLevelComplete(USING_HINT, CalcTimePlayLevel(), m_CountDraw);
}

// ---- time, events, adverts ----------------------------------------------------------

void SceneMainGame::LogTime() { m_TimeLog = Now(); }

// Adds the time since the last mark and moves the mark, so calling it often counts nothing twice:
// with the mark at 10, calls at 14 and 15 add 4 and 1, together 5.
float SceneMainGame::CalcTimePlayLevel() {
  const float now = Now();
  m_TimeInLevel += now - m_TimeLog;
  m_TimeLog = now;
  SimpleLog::Log("Time in level:", m_TimeInLevel);
  return m_TimeInLevel;
}

void SceneMainGame::onApplicationPause(bool paused) {
  // Pausing banks the time so far and resuming only moves the mark. With the mark at 10, a pause
  // at 14, a return at 60 and a win at 63, the level took 4 + 3 = 7 s.
  if (paused) CalcTimePlayLevel();
  else LogTime();
}

void SceneMainGame::LogEvent(GameLog::Events eventName) {
  EventData data;
  data.Set(std::string(EnumName(GameLog::Params::lv_cur)), int32_t{CurrentLevel()});
  data.Set(std::string(EnumName(GameLog::Params::lv_unlock)), int32_t{GameUtils::GetUnlockLevel()});
  data.Set(std::string(EnumName(GameLog::Params::lv_max)), int32_t{Constants::MAX_LEVEL});
  data.Set(std::string(EnumName(GameLog::Params::count_draw)), int32_t{m_CountDraw});
  // Logging therefore also advances the level's clock, which is harmless to the total because each
  // stretch is added once.
  data.Set(std::string(EnumName(GameLog::Params::time_in_level)), CalcTimePlayLevel());
  data.Set(std::string(EnumName(GameLog::Params::use_hint)), int32_t{USING_HINT ? 1 : 0});
  KXGameLog::LogEvent(EnumName(eventName), std::move(data));
}

// Runs at the start of a level and again when the win popup shows, so adverts are asked for ahead
// of the press that needs them.
void SceneMainGame::LoadCacheAds() {
  AdUtils::ShowBanner([](bool) {});
  AdUtils::ReloadInterstitial([](bool) {});
  AdUtils::ReloadRewardedVideo([](bool) {});
}

void SceneMainGame::OnClickSetting() {
  if (SoundConfig* cues = SoundConfig::getInstance()) cues->PlaySoundClick();
  if (PopupSetting* popup = m_PopupSetting.get()) popup->Show();
}

void SceneMainGame::OnClickShop() {
  if (SoundConfig* cues = SoundConfig::getInstance()) cues->PlaySoundClick();
  if (PopupShop* popup = m_PopupShop.get()) popup->Show();
}

void RegisterSceneMainGame(engine::ComponentRegistry& registry) {
  // The strings stand apart from the C++ names: renaming a member leaves them, and any data that
  // uses them, as they were.
  registry.add<SceneMainGame>("SceneMainGame")
      .field("m_LbLevel", &SceneMainGame::m_LbLevel)
      .field("m_LbDebug", &SceneMainGame::m_LbDebug)
      .field("m_LbTutorial", &SceneMainGame::m_LbTutorial)
      .field("m_Drawer", &SceneMainGame::m_Drawer)
      .field("m_BtnHint", &SceneMainGame::m_BtnHint)
      .field("m_BtnSetting", &SceneMainGame::m_BtnSetting)
      .field("m_ObjTutPlay", &SceneMainGame::m_ObjTutPlay)
      .field("m_ObjTutUseHint", &SceneMainGame::m_ObjTutUseHint)
      .field("m_ObjTutShadow", &SceneMainGame::m_ObjTutShadow)
      .field("m_AnimBtnHint", &SceneMainGame::m_AnimBtnHint)
      .field("m_PopupSetting", &SceneMainGame::m_PopupSetting)
      .field("m_PopupShop", &SceneMainGame::m_PopupShop)
      .field("m_PopupMissionComplete", &SceneMainGame::m_PopupMissionComplete)
      .field("m_PopupOfferHint", &SceneMainGame::m_PopupOfferHint)
      .field("m_BtnShop", &SceneMainGame::m_BtnShop);
}

}  // namespace ink
