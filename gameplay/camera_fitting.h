#pragma once
// Camera fitting: the game's pictures are authored for the portrait design
// canvas of 640 x 1136 pixels at 100 pixels per world unit (6.4 x 11.36
// units).
//
// FitCamera (on the camera's object) sets the orthographic size so that
// the whole design width shows on screens at least as tall as 16:9
// (height / width >= 16/9: the width is kept, more height shows) and the
// whole design height on wider ones (tablets: more width shows). It fits
// when it wakes, when it starts and again whenever the screen size
// changes (a desktop window resized). Examples: 1080 x 2340 sees 6.4 x
// 13.87 units, 1536 x 2048 sees 8.52 x 11.36. Debug lines (SimpleLog):
// "Fit camera : screen w: ...", "Fit camera : w: ... camSize: ...",
// "Cam pos x ... y ... z ..."; without a camera "Fitcamera: no camera to
// setup" and nothing changes.
//
// SpriteFitCamera scales its sprite to (widthToBeSeen, heightToBeSeen, 1)
// of `mFitCam` when it wakes and starts (and when the fit changes), so a
// sprite one world unit square covers the view exactly.
//
// CameraControl moves `MainAxis` towards a point at a speed (Move, snapping
// when within SnapDistance) and shakes `ShakeAxis` in its parent's space
// (Shake: legs to random points within +-intensity, the last leg back to
// the rest position). It runs per frame (game time) only while moving or
// shaking.
//
// MyCamera2DFollow follows a target every physics step with dead zones
// (m_DeltaX, m_DeltaY as fractions of the view), axis locks, limits (x
// only while m_EnableLimit, y always) and critically damped smoothing
// (0.3 s while an axis re-follows, else m_Damping). After StartFollow each
// axis catches up with the target once; from then on it holds while the
// target stays inside the dead zone, and once the target leaves it the
// axis follows for good (until the next StartFollow). When x catches up
// the camera never scrolls back left of that place (m_MinPos.x follows).
// The limits default to no limit.

#include <random>
#include <string_view>

#include "engine/base/handle.h"
#include "engine/base/math.h"
#include "engine/core/component.h"

namespace engine {
class Camera;
class ComponentRegistry;
class SceneObject;
class SpriteRenderer;
}  // namespace engine

namespace ink {

class FitCamera : public engine::Component {
 public:
  std::string_view typeName() const override { return "FitCamera"; }

  float widthToBeSeen = 8.971467f;
  float heightToBeSeen = 15.975f;
  bool IsKeepWidth = true;
  engine::Handle<engine::Camera> m_Cam;

  void SetupCameraSize();
  void SetupScreenAndCamera(float size);

  // Bumped at every fit that changes the view (SpriteFitCamera follows it).
  int FitCount() const { return m_Fits; }

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  int m_Width = -1, m_Height = -1;
  int m_Fits = 0;
};

class SpriteFitCamera : public engine::Component {
 public:
  std::string_view typeName() const override { return "SpriteFitCamera"; }

  engine::Handle<FitCamera> mFitCam;

  void DoFitToCamSize();

 protected:
  void awake() override;
  void start() override;
  void lateUpdate() override;

 private:
  int m_SeenFits = -1;
};

class CameraControl : public engine::Component {
 public:
  std::string_view typeName() const override { return "CameraControl"; }

  float MoveSpeed = 10;
  float SnapDistance = 0.25f;
  engine::Handle<engine::SceneObject> MainAxis;
  engine::Handle<engine::SceneObject> ShakeAxis;

  bool IsMoving() const { return m_IsMoving; }
  bool IsShaking() const { return _isShaking; }

  void Move(float x, float y, float speed = 0);
  void SetPosition(engine::Vec2 position);
  void Shake(float intensity, int shakes, float speed);

  // The random source of the shake legs (tests seed it).
  std::mt19937& Random() { return m_Random; }

 protected:
  void start() override;
  void update() override;

 private:
  void NextShakePosition();

  engine::Vec3 _newPosition{};
  float _currentMoveSpeed = 0;
  bool _isShaking = false;
  int32_t _shakeCount = 0;
  float _shakeIntensity = 0;
  float _shakeSpeed = 0;
  float _baseX = 0, _baseY = 0;
  engine::Vec3 _nextShakePosition{};
  bool m_IsMoving = false;
  std::mt19937 m_Random{std::random_device{}()};
};

class MyCamera2DFollow : public engine::Component {
 public:
  std::string_view typeName() const override { return "MyCamera2DFollow"; }

  bool m_IsFixedCam = false;
  float m_CamW = 0, m_CamH = 0;
  engine::Handle<engine::SceneObject> m_Target;
  float m_Damping = 1;
  float m_OffsetZ = 0;
  engine::Vec3 m_LastTargetPosition{};
  engine::Vec3 m_CurrentVelocity{};
  engine::Vec3 m_OriginPos{};
  bool m_LockX = false, m_LockY = false;
  bool m_ReFollowX = false, m_ReFollowY = false;
  float m_LockYPos = 0, m_LockXPos = 0;
  engine::Vec2 m_MinPos{-1e9f, -1e9f};
  engine::Vec2 m_MaxPos{1e9f, 1e9f};
  float m_RatioW = 0.5f, m_RatioH = 0.5f;
  bool m_EnableLimit = false;
  bool m_EnableFollow = false;
  float m_DeltaX = 0;
  float m_DeltaY = 0.5f;
  bool m_FollowXDone = false, m_FollowYDone = false;

  void StartFollow(engine::SceneObject* pTarget, bool useTargetOffset);
  void InitTargetInfo();
  engine::Vec3 GetTargetPosition() const;
  void StopFollow() { m_EnableFollow = false; }
  void SetOffsetZ(float z, float w, float h);
  void SetTargetRatio(float ratioW, float ratioH);
  void UpdateMinPos();
  void ForceUpdateOffset();
  void UpdateOffset(bool smooth);
  engine::Vec2 GetCamOffset() const;

 protected:
  void start() override;
  void fixedUpdate() override;
};

void RegisterCameraFitting(engine::ComponentRegistry& registry);

}  // namespace ink
