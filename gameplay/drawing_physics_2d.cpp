/*
 * Each frame the first touch is sampled into a pointer position and two phase flags, which then
 * drive the begin, end and move steps that grow a line renderer point by point. A new stroke
 * starts by wiping the previous one, so whatever the begin step sets up must come after that wipe.
 * Camera and container are looked up when needed, and scene objects are held through handles that
 * are reset once discarded. Listeners run synchronously inside these steps and may clear the
 * stroke, which is why stroke state is tested again before each use.
 */
#include "gameplay/drawing_physics_2d.h"

#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace ink {

namespace {
constexpr const char* kLineCollectionName = "PhysicLines";
constexpr const char* kNewLineName = "newline";
}  // namespace

void DrawingPhysics2D::start() {
  if (!cameras) cameras = world().mainCamera();
  FindOrCreateLineCollection();
  SetPencilShown(false);
}

void DrawingPhysics2D::update() {
  if (userTouchCanvas || !canDraw || drawLength > maxLength) return;

  const engine::Input& input = world().input();
  if (input.touchCount() > 0 && !input.touch(0).overUI) {
    const engine::Touch& t = input.touch(0);
    pointer_ = t.position;
    startDraw = t.phase == engine::TouchPhase::Began;
    endDraw = t.phase == engine::TouchPhase::Ended;
  }

  if (startDraw) OnTouchBegin();
  if (endDraw) OnTouchEnd();
  // isDrawing is read only after OnTouchEnd, so a listener that clears the stroke in OnDrawEnd
  // also cancels this frame's move step.
  if (isDrawing) OnTouchMove();
}

void DrawingPhysics2D::OnTouchBegin() {
  ClearLines();
  // ClearLines has just reset this flag, so it is set again for the touch being handled.
  startDraw = true;
  if (!(drawLength < maxLength)) return;
  engine::Camera* cam = ResolveCamera();
  if (!cam) return;  // a scene without a main camera cannot draw

  initdrawPos = PointerToWorld();
  // Without a template the touch still counts as drawing and raises OnDrawStart, but OnTouchMove
  // adds no points because brushDrawingClone stays empty.
  if (auto tmpl = linePrefab.get()) {
    if (engine::SceneObject* clone = world().instantiate(*tmpl, initdrawPos, cam->transform().rotation())) {
      brushDrawingClone = clone;
      lineRenderer = clone->getComponentInChildren<engine::LineRenderer>(true);
    }
  }

  isDrawing = true;
  // The touch-down position counts as vertex 0, already present in the template at its local
  // origin, so the first point added later gets index 1.
  vertexCount = 1;
  lastdrawPos = initdrawPos;

  engine::SceneObject& marker = world().createObject(kNewLineName);
  marker.transform().setPosition(transform().position());
  marker.transform().setParent(&FindOrCreateLineCollection().transform(), true);
  newLineMesh = &marker;

  Raise(OnDrawStart);

  lastDrawLength = 0;
  SetPencilShown(true);
  PlacePencil(initdrawPos);
}

void DrawingPhysics2D::OnTouchMove() {
  engine::SceneObject* stroke = brushDrawingClone.get();
  if (!isDrawing || !stroke || !ResolveCamera()) return;

  drawPos = PointerToWorld();
  // Measured from the last point added, not from the last frame, so slow movement accumulates
  // until it reaches width.
  const float d = engine::Vec3::distance(lastdrawPos, drawPos);
  if (d < width) return;
  if (drawLength + lastDrawLength >= maxLength) return;

  // A preview line ends at an older drawPos, so it is dropped as soon as the stroke grows.
  Discard(boxToDelete.get());
  boxToDelete.reset();
  lineDelete.reset();

  ++vertexCount;
  if (engine::LineRenderer* line = lineRenderer.get()) {
    // The count must grow before the write, because index vertexCount - 1 does not exist until
    // then.
    line->setPositionCount(vertexCount);
    const engine::Transform& space = line->transform();
    line->setPosition(vertexCount - 1, line->useWorldSpace ? drawPos : space.inverseTransformPoint(drawPos));
    line->setWidth(width, width);
    line->material = lineMaterial;
    line->setColors(startColor, endColor);
  }

  lastdrawPos = drawPos;
  lastDrawLength += d;
  // Example: with maxLength 10, width 1 and drawLength 0, a counted 9.2 becomes 10, and the length
  // check above then rejects further points.
  if (drawLength + lastDrawLength + width >= maxLength) lastDrawLength = maxLength - drawLength;

  const engine::Vec2 point = ConvertToVector2(drawPos);
  // Iterating over a copy keeps the loop valid when a listener changes OnDrawLine.
  const PointEvent listeners = OnDrawLine;
  for (const auto& f : listeners) {
    if (f) f(point);
  }

  SetPencilShown(true);
  PlacePencil(drawPos);
  UpdatePenRotation();
}

// Leaves isDrawing true, so unless a listener clears the stroke, the move step that follows can
// still add the lift position.
void DrawingPhysics2D::OnTouchEnd() {
  endDraw = true;
  Raise(OnDrawEnd);
  SetPencilShown(false);
}

void DrawingPhysics2D::ClearLines() {
  isDrawing = false;
  startDraw = false;
  endDraw = false;
  drawLength = 0;
  lastDrawLength = 0;

  engine::SceneObject* container = lineCollection.get();
  // The handle can be empty while a container of that name exists in the scene, so the name is
  // tried as well.
  if (!container) container = world().find(kLineCollectionName);
  Discard(container);
  lineCollection.reset();
  newLineMesh.reset();  // it lived under the container

  Discard(brushDrawingClone.get());
  brushDrawingClone.reset();
  lineRenderer.reset();

  Discard(boxToDelete.get());
  boxToDelete.reset();
  lineDelete.reset();

  // Raised last, so listeners find the handles empty and both lengths at 0.
  Raise(OnDrawClear);
}

void DrawingPhysics2D::DrawDeleteLine() {
  // An existing preview is reused and only its end points move; a new one is built after
  // OnTouchMove or ClearLines has discarded it.
  if (!boxToDelete) {
    auto tmpl = linePrefab.get();
    if (!tmpl) return;
    engine::SceneObject& container = FindOrCreateLineCollection();
    engine::SceneObject* preview = world().instantiate(*tmpl, engine::Vec3{}, engine::Quat{}, &container.transform());
    if (!preview) return;
    boxToDelete = preview;
    lineDelete = preview->getComponentInChildren<engine::LineRenderer>(true);
    if (engine::LineRenderer* line = lineDelete.get()) {
      const engine::Color faintRed = engine::Color::red().withAlpha(0.3f);
      line->setWidth(width, width);
      line->setPositionCount(2);
      line->setColors(faintRed, faintRed);
    }
  }
  if (engine::LineRenderer* line = lineDelete.get()) {
    const engine::Transform& space = line->transform();
    line->setPositionCount(2);
    line->setPosition(0, line->useWorldSpace ? lastdrawPos : space.inverseTransformPoint(lastdrawPos));
    line->setPosition(1, line->useWorldSpace ? drawPos : space.inverseTransformPoint(drawPos));
  }
}

void DrawingPhysics2D::UpdatePenRotation() {
  engine::SceneObject* pencil = m_Pencil.get();
  if (!pencil) return;
  engine::Transform& t = pencil->transform();
  engine::Vec3 euler = t.localEulerAngles();
  const float a = euler.z;  // 0 <= a < 360, as the engine reports it
  if (a >= 10 || a <= -30) m_PencilRotation = -m_PencilRotation;
  // Runs once per added point, not per frame. With a factor of 1 and a frame of 0.02 s the step is
  // 7.2 degrees.
  euler.z = a + static_cast<float>(world().time().deltaTime) * 360.0f * m_PencilRotation;
  t.setLocalEulerAngles(euler);
}

engine::SceneObject& DrawingPhysics2D::FindOrCreateLineCollection() {
  engine::SceneObject* c = lineCollection.get();
  // After ClearLines the old container lingers, hidden, until the frame ends. Parenting the new
  // marker to it would destroy the marker too, so a dying container is rejected here and again
  // after the lookup by name.
  if (!c || c->destroyPending() || !c->activeInHierarchy()) c = world().find(kLineCollectionName);
  if (!c || c->destroyPending()) c = &world().createObject(kLineCollectionName);
  lineCollection = c;
  return *c;
}

engine::Camera* DrawingPhysics2D::ResolveCamera() {
  if (!cameras) cameras = world().mainCamera();
  return cameras.get();
}

engine::Vec3 DrawingPhysics2D::PointerToWorld() {
  engine::Camera* cam = ResolveCamera();
  if (!cam) return {};
  engine::Vec3 p = cam->screenToWorldPoint({pointer_.x, pointer_.y, 0});
  // Flattening to z 0 keeps point distances purely in x and y.
  p.z = 0;
  return p;
}

void DrawingPhysics2D::SetPencilShown(bool shown) {
  if (engine::SceneObject* pencil = m_Pencil.get()) pencil->setActive(shown);
}

void DrawingPhysics2D::PlacePencil(engine::Vec3 position) {
  if (engine::SceneObject* pencil = m_Pencil.get()) pencil->transform().setPosition(position);
}

// Accepts null and already destroyed objects, so callers can pass a handle's content unchecked.
void DrawingPhysics2D::Discard(engine::SceneObject* object) {
  if (!object || object->destroyed()) return;
  // Hidden at once, gone at the end of the frame.
  object->setActive(false);
  object->world().destroy(*object);
}

void DrawingPhysics2D::Raise(const Event& event) {
  const Event listeners = event;  // a listener may subscribe while we call
  for (const auto& f : listeners) {
    if (f) f();
  }
}

}  // namespace ink
