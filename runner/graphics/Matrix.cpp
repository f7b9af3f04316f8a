/*
 * Builds, multiplies and inverts 4 x 4 matrices, and keeps the scripts' matrix stack on top of
 * those functions. The projection builders first write the identity and return it when a zero
 * size, angle or depth range would make them divide by zero; otherwise depth runs from 0 at the
 * near plane to 1 at the far plane. Push stores the combined product in the slot above the old
 * top, so the top is the whole transform and Pop merely steps back to the earlier one.
 */
#include "runner/graphics/Matrix.h"

#include <cmath>
#include <cstring>

void Matrix_Identity(Matrix4x4* out) {
  memset(out->m, 0, sizeof out->m);
  out->m[0] = out->m[5] = out->m[10] = out->m[15] = 1.0f;
}

void Matrix_Multiply(Matrix4x4* out, const Matrix4x4* a, const Matrix4x4* b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out->m[r * 4 + c] = a->m[r * 4] * b->m[c] + a->m[r * 4 + 1] * b->m[4 + c] + a->m[r * 4 + 2] * b->m[8 + c] +
                          a->m[r * 4 + 3] * b->m[12 + c];
}

// Without the row copy, writing element 0 of a row would change the value columns 1 to 3 still
// need when out is a. The copy does not help when out is b: row 1 would read b's overwritten row
// 0.
Matrix4x4* Matrix_MultiplyInto(Matrix4x4* out, const Matrix4x4* a, const Matrix4x4* b) {
  for (int r = 0; r < 4; ++r) {
    float row[4] = {a->m[r * 4], a->m[r * 4 + 1], a->m[r * 4 + 2], a->m[r * 4 + 3]};
    for (int c = 0; c < 4; ++c)
      out->m[r * 4 + c] = row[0] * b->m[c] + row[1] * b->m[4 + c] + row[2] * b->m[8 + c] + row[3] * b->m[12 + c];
  }
  return out;
}

namespace {
// A zero vector stays zero instead of being divided by its length.
void Normalise(float v[3]) {
  float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l > 0) {
    v[0] /= l;
    v[1] /= l;
    v[2] /= l;
  }
}
// out must not share storage with a or b, because out[0] is written before a[0] and b[0] are last
// read.
void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
}  // namespace

// The view axes become the columns, so each output coordinate is a dot product with one axis, and
// row 3 moves the eye to the origin. From (0, 0, -5) towards the origin with up (0, 1, 0), the
// axes are the world axes and element 14 is 5: the origin lands 5 in front. If from equals to, all
// three axes are zero and the matrix has no inverse.
void Matrix_BuildLookAt(Matrix4x4* out, const float from[3], const float to[3], const float up[3]) {
  float z[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  Normalise(z);
  float u[3] = {up[0], up[1], up[2]};
  Normalise(u);
  float x[3], y[3];
  Cross(u, z, x);
  Normalise(x);
  Cross(z, x, y);
  Normalise(y);
  const float m[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
                       -Dot(x, from), -Dot(y, from), -Dot(z, from), 1};
  memcpy(out->m, m, sizeof m);
}

void Matrix_BuildOrtho(Matrix4x4* out, float w, float h, float n, float f) {
  Matrix_Identity(out);
  if (w == 0 || h == 0 || n == f) return;
  memset(out->m, 0, sizeof out->m);
  out->m[0] = 2.0f / w;
  out->m[5] = 2.0f / h;
  // Depth becomes (z - n) / (f - n). With n 1 and f 101 the two terms are 0.01 and -0.01, so z 1
  // gives 0 and z 101 gives 1.
  out->m[10] = 1.0f / (f - n);
  out->m[14] = n / (n - f);
  out->m[15] = 1.0f;
}

// w and h are the view size at the near plane: at z = n, x = w / 2 divides out to 1. Element 11
// copies z into the output w for that later divide, so element 15 must stay 0.
void Matrix_BuildPerspective(Matrix4x4* out, float w, float h, float n, float f) {
  Matrix_Identity(out);
  if (w == 0 || h == 0 || n == f) return;
  memset(out->m, 0, sizeof out->m);
  out->m[0] = 2 * n / w;
  out->m[5] = 2 * n / h;
  out->m[10] = f / (f - n);
  out->m[11] = 1.0f;
  out->m[14] = -n * f / (f - n);
}

void Matrix_BuildPerspectiveFov(Matrix4x4* out, float fov, float aspect, float n, float f) {
  Matrix_Identity(out);
  if (fov == 0 || aspect == 0 || n == f) return;
  // fov is the vertical angle. At a right angle s is 1, and an aspect of 2 then gives 0.5 in
  // element 0.
  const float s = 1.0f / std::tan(fov / 2);
  memset(out->m, 0, sizeof out->m);
  out->m[0] = s / aspect;
  out->m[5] = s;
  out->m[10] = f / (f - n);
  out->m[11] = 1.0f;
  out->m[14] = -n * f / (f - n);
}

// At 90 degrees the point (1, 0) goes to (0, -1), which is anticlockwise when y points down.
void Matrix_BuildRotationZ(Matrix4x4* out, float degrees) {
  const float s = std::sin(degrees * kDegToRad), c = std::cos(degrees * kDegToRad);
  memset(out->m, 0, sizeof out->m);
  out->m[0] = c;
  out->m[1] = -s;
  out->m[4] = s;
  out->m[5] = c;
  out->m[10] = 1;
  out->m[15] = 1;
}

// Rotations are negated (this row-vector convention turns the other way), each column scaled by
// its axis scale.
void Matrix_Build(Matrix4x4* out, float x, float y, float z, float xrot, float yrot, float zrot, float xs, float ys,
                  float zs) {
  // The written-out product turns about y, then x, then z, then scales and last translates, so the
  // scales act along the fixed axes and x, y, z are not scaled. With zrot 90 and the other angles
  // 0, the x axis goes to (0, -ys), the same turn as Matrix_BuildRotationZ.
  const float a = -xrot * kDegToRad, b = -yrot * kDegToRad, g = -zrot * kDegToRad;
  const float sx = std::sin(a), cx = std::cos(a), sy = std::sin(b), cy = std::cos(b), sz = std::sin(g), cz = std::cos(g);
  const float m[16] = {(cz * cy - sz * sx * sy) * xs, (sz * cy + sx * cz * sy) * ys, (-sy * cx) * zs, 0,
                       (-sz * cx) * xs, (cz * cx) * ys, sx * zs, 0,
                       (sz * sx * cy + cz * sy) * xs, (sz * sy - sx * cz * cy) * ys, (cy * cx) * zs, 0,
                       x, y, z, 1};
  memcpy(out->m, m, sizeof m);
}

bool Matrix_Invert(Matrix4x4* mat) {
  const float* m = mat->m;
  // m points into the matrix being replaced, so all 16 cofactors are gathered here before the
  // first write.
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // Expands along row 0, reusing the four cofactors already in column 0 of inv.
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  if (det == 0.0f) return false;
  const float r = 1.0f / det;
  for (int i = 0; i < 16; ++i) mat->m[i] = inv[i] * r;
  return true;
}

// in and out must be different arrays: out[0] is written while in[0] is still needed for the other
// columns.
void Matrix_TransformVec4(const Matrix4x4* m, const float in[4], float out[4]) {
  for (int c = 0; c < 4; ++c)
    out[c] = in[0] * m->m[c] + in[1] * m->m[4 + c] + in[2] * m->m[8 + c] + in[3] * m->m[12 + c];
}

// The other slots may keep old contents, since Push fills a slot before it becomes the top.
void CMatrixStack::Clear() {
  m_top = 0;
  Matrix_Identity(&m_slots[0]);
}

bool CMatrixStack::Push(const Matrix4x4* m) {
  // The last usable index is 50, so 50 pushes fit above slot 0; a refused push changes nothing.
  if (m_top >= kSlots - 1) return false;
  if (m)
    Matrix_Multiply(&m_slots[m_top + 1], m, &m_slots[m_top]);
  else
    m_slots[m_top + 1] = m_slots[m_top];
  ++m_top;
  return true;
}

void CMatrixStack::Pop() {
  if (m_top > 0) {
    --m_top;
  } else {
    // SetTop may have replaced slot 0, so an extra pop also puts the identity back.
    m_top = 0;
    Matrix_Identity(&m_slots[0]);
  }
}
