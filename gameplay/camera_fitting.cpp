/*
 * Fits an orthographic camera to the design area, stretches sprites over the visible area, and
 * moves cameras by steps, shakes or following a target. FitCamera works out the visible size and
 * counts its fits; SpriteFitCamera watches that count in lateUpdate and copies the size into its
 * scale. CameraControl disables itself when idle, and Move or Shake enables it again.
 * MyCamera2DFollow works in fixedUpdate, keeping separate flags for x and y that tell whether the
 * axis is catching up or has settled.
 */
#include "gameplay/camera_fitting.h"

#include <algorithm>
#include <cmath>

#include "engine/components/sprite_renderer.h"
#include "engine/core/camera.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "ui/screen_adaptation.h"
#include "utils/simple_log.h"

namespace ink {

namespace {

constexpr float kSixteenNine = 16.0f / 9.0f;

// One axis of critically damped smoothing towards `target` (no speed limit).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The floor keeps the division below away from zero.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715 = 0.368. For a step from 0
  // towards 1 at rest, with smoothTime 0.3 and dt 0.02, x is 0.133, decay 0.875 and the result
  // about 0.008, so motion starts gently.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  if ((target - current > 0) == (out > target)) {  // overshot: stop on the target
    out = target;
    velocity = 0;
  }
  return out;
}

engine::Vec3 MoveTowards(engine::Vec3 from, engine::Vec3 to, float maxStep) {
  const engine::Vec3 d = to - from;
  const float len = d.magnitude();
  // Answers the target itself when it is within reach, so a large step cannot pass it; the second
  // test avoids dividing by a near-zero length.
  if (len <= maxStep || len < 1e-9f) return to;
  return from + d * (maxStep / len);
}

}  // namespace

// ---- FitCamera ----------------------------------------------------------------------------

void FitCamera::awake() { SetupCameraSize(); }

// Fits a second time, which picks up changes that other components made to the camera during their
// awake.
void FitCamera::start() { SetupCameraSize(); }

void FitCamera::update() {
  const engine::Device& d = world().device();
  if (d.screenWidth() != m_Width || d.screenHeight() != m_Height) SetupCameraSize();
}

void FitCamera::SetupCameraSize() {
  // 100 design pixels make one world unit, so a side of 1080 would be 10.8 units.
  widthToBeSeen = MyCanvasScaler::DESIGN_SIZE.x / 100.0f;
  heightToBeSeen = MyCanvasScaler::DESIGN_SIZE.y / 100.0f;
  const engine::Device& d = world().device();
  m_Width = d.screenWidth();
  m_Height = d.screenHeight();
  // Height over width. A 1080 x 2400 screen gives 2.22 and keeps the design width; 1536 x 2048
  // gives 1.33 and keeps the height. A zero width counts as exactly 16:9.
  const float r = m_Width > 0 ? static_cast<float>(m_Height) / static_cast<float>(m_Width) : kSixteenNine;
  SetupScreenAndCamera(r >= kSixteenNine ? widthToBeSeen : heightToBeSeen);
}

// size is a width on screens of 16:9 or taller and a height otherwise, so the caller must choose
// it by the same ratio test. Without a camera it returns before counting a fit, and sprites keep
// their scale.
void FitCamera::SetupScreenAndCamera(float size) {
  engine::Camera* cam = m_Cam.get();
  if (!cam) cam = gameObject().getComponent<engine::Camera>();
  if (!cam) {
    SimpleLog::Log("Fitcamera: no camera to setup");
    return;
  }
  const engine::Device& d = world().device();
  const float w = static_cast<float>(d.screenWidth()), h = static_cast<float>(d.screenHeight());
  const float r = w > 0 ? h / w : kSixteenNine;
  const float aspect = cam->aspect();
  if (r >= kSixteenNine) {
    IsKeepWidth = true;
    widthToBeSeen = size;
    heightToBeSeen = size / aspect;
    // orthographicSize is half the visible height: a width of 10.8 at aspect 0.5 needs a height of
    // 21.6, hence 10.8.
    cam->orthographicSize = heightToBeSeen / 2;
  } else {
    IsKeepWidth = false;
    heightToBeSeen = size;
    cam->orthographicSize = size / 2;
    widthToBeSeen = size * aspect;
  }
  // Tells each SpriteFitCamera that its scale is out of date.
  ++m_Fits;
  SimpleLog::Log("Fit camera : screen w: " + ToLogText(w) + " h: " + ToLogText(h) + " ratio: " + ToLogText(r) +
                 " 16:9=" + ToLogText(kSixteenNine));
  SimpleLog::Log("Fit camera : w: " + ToLogText(widthToBeSeen) + " h: " + ToLogText(heightToBeSeen) +
                 " camSize: " + ToLogText(cam->orthographicSize));
  const engine::Vec3 p = cam->transform().position();
  SimpleLog::Log("Cam pos x " + ToLogText(p.x) + " y " + ToLogText(p.y) + " z " + ToLogText(p.z));
}

// ---- SpriteFitCamera ----------------------------------------------------------------------

void SpriteFitCamera::awake() { DoFitToCamSize(); }

void SpriteFitCamera::start() { DoFitToCamSize(); }

void SpriteFitCamera::lateUpdate() {
  if (FitCamera* fit = mFitCam.get(); fit && fit->FitCount() != m_SeenFits) DoFitToCamSize();
}

void SpriteFitCamera::DoFitToCamSize() {
  FitCamera* fit = mFitCam.get();
  if (!fit) return;
  m_SeenFits = fit->FitCount();
  // The scale equals the visible size in units, so the sprite covers the view exactly if it
  // measures 1 x 1 unit unscaled and has no scaled parent.
  transform().setLocalScale({fit->widthToBeSeen, fit->heightToBeSeen, 1});
  SimpleLog::Log("Fit to cam size: " + ToLogText(fit->widthToBeSeen) + " " + ToLogText(fit->heightToBeSeen));
}

// ---- CameraControl -------------------------------------------------------------------------

void CameraControl::start() {
  // A Move or Shake requested before start keeps the component enabled.
  if (!m_IsMoving && !_isShaking) setEnabled(false);
  if (engine::SceneObject* shake = ShakeAxis.get()) {
    const engine::Vec3 p = shake->transform().localPosition();
    _baseX = p.x;
    _baseY = p.y;
  }
}

// x and y are offsets from this object's current world position, not a destination. A speed of
// zero or less selects MoveSpeed, and a new call replaces the target of a running move.
void CameraControl::Move(float x, float y, float speed) {
  _currentMoveSpeed = speed > 0 ? speed : MoveSpeed;
  const engine::Vec3 p = transform().position();
  _newPosition = {p.x + x, p.y + y, p.z};
  m_IsMoving = true;
  setEnabled(true);
}

void CameraControl::SetPosition(engine::Vec2 position) {
  if (engine::SceneObject* axis = MainAxis.get()) {
    const engine::Vec3 p = axis->transform().position();
    axis->transform().setPosition({position.x, position.y, p.z});
  }
}

void CameraControl::Shake(float intensity, int shakes, float speed) {
  if (shakes <= 0) return;
  setEnabled(true);
  _isShaking = true;
  _shakeCount = shakes;
  _shakeIntensity = intensity;
  _shakeSpeed = speed;
  NextShakePosition();
}

void CameraControl::NextShakePosition() {
  // Inclusive at both ends, as the designers expect of their random ranges.
  std::uniform_real_distribution<float> range(-_shakeIntensity, std::nextafter(_shakeIntensity, 1e30f));
  // The axis keeps its own z, so the shake stays in the x/y plane.
  const float z = ShakeAxis ? ShakeAxis->transform().localPosition().z : 0;
  const float x = range(m_Random);
  const float y = range(m_Random);
  _nextShakePosition = {x, y, z};
}

void CameraControl::update() {
  const float dt = static_cast<float>(world().time().deltaTime);
  if (m_IsMoving) {
    if (engine::SceneObject* axis = MainAxis.get()) {
      const engine::Vec3 p = MoveTowards(axis->transform().position(), _newPosition, dt * _currentMoveSpeed);
      axis->transform().setPosition(p);
      // Only x and y decide arrival; inside SnapDistance the axis jumps to the exact target. The
      // component stays enabled if a shake still needs update().
      const engine::Vec2 left{_newPosition.x - p.x, _newPosition.y - p.y};
      if (left.magnitude() < SnapDistance) {
        axis->transform().setPosition(_newPosition);
        m_IsMoving = false;
        if (!_isShaking) setEnabled(false);
      }
    } else {
      m_IsMoving = false;
    }
  }
  if (_isShaking) {
    engine::SceneObject* axis = ShakeAxis.get();
    if (!axis) {
      _isShaking = false;
    } else {
      const engine::Vec3 p = MoveTowards(axis->transform().localPosition(), _nextShakePosition, dt * _shakeSpeed);
      axis->transform().setLocalPosition(p);
      // A leg ends within a fifth of the intensity, for example 0.1 units at intensity 0.5. Three
      // shakes give two random positions and then a return to the base; a single shake goes to one
      // random position and snaps back.
      if ((_nextShakePosition - p).magnitude() < _shakeIntensity / 5) {
        --_shakeCount;
        if (_shakeCount <= 0) {
          _isShaking = false;
          axis->transform().setLocalPosition({_baseX, _baseY, p.z});
        } else if (_shakeCount == 1) {
          _nextShakePosition = {_baseX, _baseY, p.z};
        } else {
          NextShakePosition();
        }
      }
    }
  }
  if (!m_IsMoving && !_isShaking) setEnabled(false);
}

// ---- MyCamera2DFollow ---------------------------------------------------------------------

void MyCamera2DFollow::start() {
  m_OriginPos = transform().position();
  // Detached so that a parent's movement is not added to the position computed here.
  transform().setParent(nullptr, true);
  m_ReFollowX = true;
  m_ReFollowY = true;
}

void MyCamera2DFollow::fixedUpdate() { UpdateOffset(true); }

void MyCamera2DFollow::StartFollow(engine::SceneObject* pTarget, bool useTargetOffset) {
  if (m_IsFixedCam) return;
  m_EnableFollow = true;
  // Clearing these lets the camera move again even inside the dead zone, because UpdateOffset
  // holds an axis only once it is marked done.
  m_FollowXDone = false;
  m_FollowYDone = false;
  if (pTarget != m_Target.get()) {
    m_Target = engine::Handle<engine::SceneObject>(pTarget);
    if (useTargetOffset) InitTargetInfo();
  }
}

void MyCamera2DFollow::InitTargetInfo() {
  engine::SceneObject* target = m_Target.get();
  if (!target || m_IsFixedCam) return;
  m_LastTargetPosition = target->transform().position();
  m_OffsetZ = transform().position().z - m_LastTargetPosition.z;
}

engine::Vec3 MyCamera2DFollow::GetTargetPosition() const {
  if (engine::SceneObject* target = m_Target.get()) return target->transform().position();
  return transform().position();
}

void MyCamera2DFollow::SetOffsetZ(float z, float w, float h) {
  m_OffsetZ = z;
  m_CamW = w;
  m_CamH = h;
}

void MyCamera2DFollow::SetTargetRatio(float ratioW, float ratioH) {
  m_RatioW = ratioW;
  m_RatioH = ratioH;
}

engine::Vec2 MyCamera2DFollow::GetCamOffset() const {
  // The ratio is the target's place in the view, measured from the left or bottom. With a width of
  // 10, ratio 0.5 gives no offset, and 0.25 puts the camera 2.5 units right of the target.
  return {m_CamW * 0.5f - m_CamW * m_RatioW, m_CamH * 0.5f - m_CamH * m_RatioH};
}

// Puts the left limit 15 units left of the camera's goal for the target: a target at 40 with an
// offset of 2.5 gives 27.5. This reopens room that UpdateOffset closes when the follow settles.
void MyCamera2DFollow::UpdateMinPos() {
  if (engine::SceneObject* target = m_Target.get())
    m_MinPos.x = target->transform().position().x + GetCamOffset().x - 15;
}

// Jumps straight to the goal, ignoring smoothing, locks, limits and the dead zone, and works even
// while following is off.
void MyCamera2DFollow::ForceUpdateOffset() {
  engine::SceneObject* target = m_Target.get();
  if (m_IsFixedCam || !target) return;
  const engine::Vec3 t = target->transform().position();
  const engine::Vec2 o = GetCamOffset();
  transform().setPosition({t.x + o.x, t.y + o.y, t.z + m_OffsetZ});
}

void MyCamera2DFollow::UpdateOffset(bool smooth) {
  engine::SceneObject* target = m_Target.get();
  if (m_IsFixedCam || !m_EnableFollow || !target) return;
  const engine::Vec3 targetPos = target->transform().position();
  float x = targetPos.x, y = targetPos.y;
  const float z = targetPos.z;
  const engine::Vec3 cam = transform().position();
  const float cx = cam.x, cy = cam.y;
  if (m_ReFollowX && m_LockX) x = m_LockXPos;
  if (m_ReFollowY && m_LockY) y = m_LockYPos;

  const engine::Vec2 o = GetCamOffset();
  const float ex = std::abs(x - cx + o.x), ey = std::abs(y - cy + o.y);
  // Half the dead zone: a width of 10 and m_DeltaX of 0.2 allow 1 unit either way.
  const float dx = m_CamW * m_DeltaX * 0.5f, dy = m_CamH * m_DeltaY * 0.5f;
  const bool holdX = (ex < dx && !m_ReFollowX) ? true : m_LockX;
  if (ex >= dx) m_ReFollowX = true;
  const bool holdY = (ey < dy && !m_ReFollowY) ? true : m_LockY;
  if (ey >= dy) m_ReFollowY = true;
  // An axis stands still only after it has settled once, and then while it is locked or inside the
  // dead zone.
  const bool stayX = holdX && m_FollowXDone;
  const bool stayY = holdY && m_FollowYDone;

  float nx = x + o.x, ny = y + o.y;
  if (smooth) {
    // One axis catching up switches both to the 0.3 second smoothing.
    const float smoothTime = (m_ReFollowX || m_ReFollowY) ? 0.3f : m_Damping;
    const float dt = static_cast<float>(world().time().fixedDeltaTime);
    nx = SmoothDamp(cx, nx, m_CurrentVelocity.x, smoothTime, dt);
    ny = SmoothDamp(cy, ny, m_CurrentVelocity.y, smoothTime, dt);
  }
  // std::clamp requires its upper bound not to be below the lower one; the max ensures that, and
  // the minimum wins if the limits cross. m_EnableLimit governs x only, while y is always limited.
  if (m_EnableLimit) nx = std::clamp(nx, m_MinPos.x, std::max(m_MinPos.x, m_MaxPos.x));
  ny = std::clamp(ny, m_MinPos.y, std::max(m_MinPos.y, m_MaxPos.y));
  // Applied after smoothing and clamping, so a held axis keeps its exact position.
  if (stayX) nx = cx;
  if (stayY) ny = cy;
  transform().setPosition({nx, ny, z + m_OffsetZ});
  m_LastTargetPosition = targetPos;

  if (std::abs(x - cx) <= 0.1f && m_ReFollowX && !m_FollowXDone) {
    m_FollowXDone = true;
    m_ReFollowX = false;
    // The place where the follow settled becomes the left limit, so with m_EnableLimit on the
    // camera does not go back past it.
    m_MinPos.x = nx;
  } else if (ex >= m_DeltaX * m_CamW * 0.5f) {
    m_ReFollowX = true;
  }
  if (std::abs(y - cy) <= 0.1f && m_ReFollowY && !m_FollowYDone) {
    m_FollowYDone = true;
    m_ReFollowY = false;
  } else if (ey >= m_DeltaY * m_CamH * 0.5f) {
    m_ReFollowY = true;
  }
}

// Links between objects, such as m_Cam, MainAxis and m_Target, are fields too, so a scene can wire
// them. Running state such as the velocity and the follow flags is not registered.
void RegisterCameraFitting(engine::ComponentRegistry& registry) {
  registry.add<FitCamera>("FitCamera").field("m_Cam", &FitCamera::m_Cam);
  registry.add<SpriteFitCamera>("SpriteFitCamera").field("mFitCam", &SpriteFitCamera::mFitCam);
  registry.add<CameraControl>("CameraControl")
      .field("MoveSpeed", &CameraControl::MoveSpeed)
      .field("SnapDistance", &CameraControl::SnapDistance)
      .field("MainAxis", &CameraControl::MainAxis)
      .field("ShakeAxis", &CameraControl::ShakeAxis);
  registry.add<MyCamera2DFollow>("MyCamera2DFollow")
      .field("m_IsFixedCam", &MyCamera2DFollow::m_IsFixedCam)
      .field("m_CamW", &MyCamera2DFollow::m_CamW)
      .field("m_CamH", &MyCamera2DFollow::m_CamH)
      .field("m_Target", &MyCamera2DFollow::m_Target)
      .field("m_Damping", &MyCamera2DFollow::m_Damping)
      .field("m_OffsetZ", &MyCamera2DFollow::m_OffsetZ)
      .field("m_LockX", &MyCamera2DFollow::m_LockX)
      .field("m_LockY", &MyCamera2DFollow::m_LockY)
      .field("m_LockYPos", &MyCamera2DFollow::m_LockYPos)
      .field("m_LockXPos", &MyCamera2DFollow::m_LockXPos)
      .field("m_MinPos", &MyCamera2DFollow::m_MinPos)
      .field("m_MaxPos", &MyCamera2DFollow::m_MaxPos)
      .field("m_RatioW", &MyCamera2DFollow::m_RatioW)
      .field("m_RatioH", &MyCamera2DFollow::m_RatioH)
      .field("m_EnableLimit", &MyCamera2DFollow::m_EnableLimit)
      .field("m_EnableFollow", &MyCamera2DFollow::m_EnableFollow)
      .field("m_DeltaX", &MyCamera2DFollow::m_DeltaX)
      .field("m_DeltaY", &MyCamera2DFollow::m_DeltaY);
}

}  // namespace ink
