#pragma once
// DrawingPhysics2D: turns one finger on the screen into one drawn stroke —
// a polyline shown by a line renderer, a pencil that follows the finger,
// and the running length of what was drawn. It knows nothing of levels.
//
// Per frame (update(), while the object is active):
//   1. nothing happens while userTouchCanvas is true, canDraw is false or
//      drawLength exceeds maxLength;
//   2. with a touch present, only the first touch counts: startDraw is true
//      exactly in its first frame, endDraw exactly in the frame it lifted;
//      a cancelled touch sets both false. Without touches both keep their
//      values. A first touch that began over an interactive UI element
//      (Touch::overUI) belongs to the UI: it counts as no touch at all, so
//      it neither starts nor ends a stroke, nor moves the pointer;
//   3. startDraw runs OnTouchBegin, then endDraw runs OnTouchEnd, then
//      isDrawing runs OnTouchMove — all three may run in one frame, in
//      this order.
//
// Events, raised synchronously on the main thread inside the frame step:
//   OnDrawClear  at every ClearLines, including the one that opens every
//                touch-down (so it comes before OnDrawStart);
//   OnDrawStart  once per accepted touch-down;
//   OnDrawLine   once per point added, with its world position (x, y);
//                never for the touch-down position;
//   OnDrawEnd    inside the touch-up step, before that frame's move step;
//   OnDrawCancel never raised.
// A listener may call ClearLines (the game's end-of-stroke handler does).
// In frames without touches only ClearLines resets startDraw and endDraw,
// so a stroke that is not cleared raises OnDrawEnd again every such frame.
//
// Points: a point is added when the pointer is at least `width` world
// units from the last point and the counted length (drawLength +
// lastDrawLength) is below maxLength; at most one per frame. Once the
// length reaches maxLength - width, lastDrawLength is clamped to
// maxLength - drawLength and no further point is added.
//
// Screen positions become world positions through the main camera, with
// z = 0. The stroke is an instance of `linePrefab` (a template whose
// LineRenderer draws in local space and whose first point is its local
// origin) placed at the touch-down position; points are written in its
// local space.
//
// Scene objects it makes: the stroke instance (at the scene's root), the
// container "PhysicLines" (found by name or created), and under it the
// marker "newline" of each touch-down and the preview line of
// DrawDeleteLine. ClearLines hides and destroys all of them (the destroy
// takes effect at the end of the frame).
//
// Deactivating the object freezes the stroke where it is; reactivating it
// resumes sampling.

#include <functional>
#include <vector>

#include "engine/base/handle.h"
#include "engine/base/math.h"
#include "engine/components/sprite_renderer.h"
#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/serialization.h"

namespace ink {

class DrawingPhysics2D : public engine::Component {
 public:
  std::string_view typeName() const override { return "DrawingPhysics2D"; }

  using Event = std::vector<std::function<void()>>;
  using PointEvent = std::vector<std::function<void(engine::Vec2)>>;

  // The pencil graphic that follows the finger (its tip at its origin).
  engine::Handle<engine::SceneObject> m_Pencil;

 private:
  // Signed swing speed factor of the pencil; its sign flips while drawing.
  float m_PencilRotation = 1;

 public:
  engine::AssetRef linePrefab;
  engine::LineMaterial lineMaterial;
  // Line width and the minimum spacing of successive points (world units).
  float width = 1;
  engine::Color startColor = engine::Color::white();
  engine::Color endColor = engine::Color::white();

 private:
  engine::Handle<engine::Camera> cameras;
  engine::Handle<engine::SceneObject> brushDrawingClone;
  engine::Handle<engine::LineRenderer> lineRenderer;

 public:
  engine::Vec3 initdrawPos;  // world position of the touch-down (z 0)
  engine::Vec3 lastdrawPos;  // world position of the last point added (z 0)
  engine::Vec3 drawPos;      // world position sampled this frame (z 0)

 private:
  int vertexCount = 0;
  engine::Handle<engine::SceneObject> newLineMesh;
  bool startDraw = false;
  bool endDraw = false;

 public:
  float destroyTime = 10;  // seconds; kept for the scene's data, read by no rule

 private:
  engine::Handle<engine::SceneObject> lineCollection;

 public:
  bool drawStable = false;  // flipped by SetStable, read by no rule
  // True from an accepted touch-down until ClearLines.
  bool isDrawing = false;
  Event OnDrawStart;
  Event OnDrawEnd;
  Event OnDrawClear;
  Event OnDrawCancel;
  PointEvent OnDrawLine;
  bool canDraw = false;
  // Length committed before the current stroke (world units); only
  // ClearLines changes it (to 0).
  float drawLength = 0;
  // Length of the current stroke: the chords between its points, clamped.
  float lastDrawLength = 0;
  float maxLength = 2000;
  bool allowDrawCollider = false;  // read by no rule

 private:
  engine::Handle<engine::SceneObject> boxToDelete;
  engine::Handle<engine::LineRenderer> lineDelete;

 public:
  // While true no touch is processed; false for play.
  bool userTouchCanvas = true;

  // The three steps the frame step runs; public, but only the component
  // itself calls them.
  void OnTouchBegin();
  void OnTouchMove();
  void OnTouchEnd();
  // Erases the stroke and resets the stroke state; raises OnDrawClear.
  // Does not hide the pencil.
  void ClearLines();
  void SetStable() { drawStable = !drawStable; }
  // Shows (or moves) a faint red two-point preview line from lastdrawPos
  // to drawPos under the container.
  void DrawDeleteLine();
  static engine::Vec2 ConvertToVector2(engine::Vec3 v) { return {v.x, v.y}; }

  // Read-only views of the stroke's state (tools and tests).
  int VertexCount() const { return vertexCount; }
  bool StartDraw() const { return startDraw; }
  bool EndDraw() const { return endDraw; }
  float PencilRotation() const { return m_PencilRotation; }
  engine::SceneObject* StrokeObject() const { return brushDrawingClone.get(); }
  engine::LineRenderer* StrokeLine() const { return lineRenderer.get(); }
  engine::SceneObject* LineCollection() const { return lineCollection.get(); }
  engine::SceneObject* NewLineMarker() const { return newLineMesh.get(); }
  engine::SceneObject* DeleteLine() const { return boxToDelete.get(); }
  engine::Camera* DrawCamera() const { return cameras.get(); }

 protected:
  void start() override;
  void update() override;

 private:
  void UpdatePenRotation();
  engine::SceneObject& FindOrCreateLineCollection();
  engine::Camera* ResolveCamera();
  // The pointer's world position (z 0), through the main camera.
  engine::Vec3 PointerToWorld();
  void SetPencilShown(bool shown);
  void PlacePencil(engine::Vec3 position);
  static void Discard(engine::SceneObject* object);
  static void Raise(const Event& event);

  engine::Vec2 pointer_{};  // screen pixels of the first game touch, last known
};

}  // namespace ink
