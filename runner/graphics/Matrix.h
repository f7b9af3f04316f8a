// 4 x 4 float matrices: row-major (element [r][c] at r * 4 + c), points as row vectors
// (p' = p x M, translation in elements 12-14), left-handed builders, angles in degrees where a
// builder takes degrees. The product a x b applies a first, then b.
#pragma once

struct Matrix4x4 {
  float m[16];
};

constexpr float kDegToRad = 0.017453292f;

void Matrix_Identity(Matrix4x4* out);
// out = a x b; out must be neither a nor b.
void Matrix_Multiply(Matrix4x4* out, const Matrix4x4* a, const Matrix4x4* b);
// out = a x b reading each row of a before writing that row of out, so out may be a (not b).
Matrix4x4* Matrix_MultiplyInto(Matrix4x4* out, const Matrix4x4* a, const Matrix4x4* b);
void Matrix_BuildLookAt(Matrix4x4* out, const float from[3], const float to[3], const float up[3]);
void Matrix_BuildOrtho(Matrix4x4* out, float width, float height, float znear, float zfar);
void Matrix_BuildPerspective(Matrix4x4* out, float width, float height, float znear, float zfar);
void Matrix_BuildPerspectiveFov(Matrix4x4* out, float fovRadians, float aspect, float znear, float zfar);
void Matrix_BuildRotationZ(Matrix4x4* out, float degrees);
// The matrix of matrix_build: translation, rotations (degrees) and scales.
void Matrix_Build(Matrix4x4* out, float x, float y, float z, float xrot, float yrot, float zrot, float xs, float ys,
                  float zs);
// Inverse by cofactors; a determinant of exactly 0 returns false and leaves m unchanged.
bool Matrix_Invert(Matrix4x4* m);
// (x, y, z, w) x m.
void Matrix_TransformVec4(const Matrix4x4* m, const float in[4], float out[4]);

// The scripts' matrix stack: 51 slots, top index from 0, slot 0 the identity at start.
class CMatrixStack {
 public:
  static constexpr int kSlots = 51;
  CMatrixStack() { Clear(); }
  void Clear();
  // Pushes a copy of the top (m null) or m x top. False when the stack is full.
  bool Push(const Matrix4x4* m);
  // Falls by one; below 0 it stays 0 with slot 0 the identity.
  void Pop();
  void SetTop(const Matrix4x4& m) { m_slots[m_top] = m; }
  const Matrix4x4& Top() const { return m_slots[m_top]; }
  bool IsEmpty() const { return m_top == 0; }
  int TopIndex() const { return m_top; }

 private:
  Matrix4x4 m_slots[kSlots];
  int m_top = 0;
};
