#pragma once
// Tessellation of vector shapes into triangle meshes, in local units.
//
// Pure functions: no renderer, no SDL. Each appends to a Mesh (so a caller
// can batch many shapes into one) and never clears it. Positions are local
// units, y up; the model transform of the draw maps them to screen pixels.
// Degenerate input (too few points, zero sizes) appends nothing.
//
// Circles and rounded rectangles are cut into horizontal slabs rather than
// fans: every triangle's bounding box then stays tight, which is what the
// software rasteriser's cost follows. The polygon outline is the same.
//
// Outside data. Shapes come from documents: a position or size that is not
// finite or lies beyond kMaxCoordinate (local units, in either direction)
// makes the shape append nothing, and explicit segment counts are clamped
// to kMaxSegments, so no input makes the mesh huge or the arithmetic
// overflow.

#include <span>
#include <vector>

#include "engine/base/shape.h"
#include "engine/render/render_types.h"

namespace engine {

constexpr float kMaxCoordinate = 1.0e7f;
constexpr int kMaxSegments = 1024;

// True when `v` (or both parts of `p`) is finite and within kMaxCoordinate.
bool saneCoordinate(float v);
bool saneCoordinate(Vec2 p);
bool saneCoordinates(std::span<const Vec2> points);

// Segments for a full circle of this on-screen radius (pixels): enough that
// the chord error stays under a third of a pixel; even, 8..256.
int circleSegmentsFor(float screenRadius);

// Circle centred on `centre`; `segments` <= 0 picks circleSegmentsFor(radius),
// i.e. treats local units as pixels.
void appendCircle(Mesh& mesh, Vec2 centre, float radius, int segments, Color color);
void appendRing(Mesh& mesh, Vec2 centre, float innerRadius, float outerRadius, int segments, Color color);
// `rect` in local units (x, y its bottom-left corner). The corner radius is
// clamped to half the shorter side; `cornerSegments` per quarter circle, <= 0
// picks from the radius as pixels.
void appendRoundedRect(Mesh& mesh, Rect rect, float cornerRadius, int cornerSegments, Color color);
// A quad with texture coordinates: corners bottom-left, bottom-right,
// top-right, top-left, with uv given for the bottom-left and top-right
// corners (SDL texture coordinates, so uvBottomLeft.y is usually the larger).
void appendQuad(Mesh& mesh, Rect rect, Color color, Vec2 uvBottomLeft = {0, 1}, Vec2 uvTopRight = {1, 0});

// Ear clipping of a simple polygon (concave allowed, either winding,
// duplicate and collinear points tolerated). Answers indices into `points`,
// three per triangle, counter-clockwise; empty when there is no area.
std::vector<int> triangulatePolygon(std::span<const Vec2> points);
void appendPolygon(Mesh& mesh, std::span<const Vec2> points, Color color);

// Stroked polylines. Joins are mitred while the mitre stays within
// `miterLimit` times the half width (the SVG definition; 4 by default) and
// bevelled beyond that; ends are square (butt). Consecutive duplicate points
// are skipped. On a bevelled join the two segments overlap slightly on the
// inner side, visible only with translucent colours.
struct StrokeStyle {
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::white();
  Color endColor = Color::white();
  bool closed = false;
  float miterLimit = 4.0f;
};
// Width and colour interpolate linearly with the distance along the line.
void strokePolyline(Mesh& mesh, std::span<const Vec2> points, const StrokeStyle& style);
void strokePolyline(Mesh& mesh, std::span<const Vec2> points, float startWidth, float endWidth,
                    Color startColor, Color endColor, bool closed = false);
void appendPolyline(Mesh& mesh, std::span<const Vec2> points, float width, Color color, bool closed = false,
                    float miterLimit = 4.0f);
// A constant-width stroke carrying texture coordinates: u runs from
// uvStart.x to uvEnd.x along the length, v from uvStart.y on the left side
// (looking along the line) to uvEnd.y on the right side.
void strokePolylineTextured(Mesh& mesh, std::span<const Vec2> points, float width, Color color, Vec2 uvStart,
                            Vec2 uvEnd, bool closed = false, float miterLimit = 4.0f);

// Any engine::Shape, centred on the local origin as shape.h describes.
// `pixelsPerUnit` (see pixelScale()) picks segment counts left at 0.
void appendShape(Mesh& mesh, const Shape& shape, Color color, float pixelsPerUnit);

}  // namespace engine
