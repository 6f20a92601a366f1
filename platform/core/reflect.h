// Field reflection for behaviours and authored records.
//
// A behaviour lists its authored fields once, in Describe(FieldVisitor&):
//
//   void Describe(FieldVisitor& v) override {
//     v("moveSpeed", moveSpeed);
//     v("followLine", followLine);
//   }
//
// The same list serves the content loader (JSON -> fields), the content
// checker, and cloning (references into the cloned tree are re-pointed at the
// copies). Supported field types: bool, 32-bit int, float, string, Vec3, Quat,
// Color, enums (as int), ObjectRef, Ref<T>, shared assets, records with their
// own Describe, and std::vector of any of these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/math.h"

namespace eng {

class ObjectRef;
class BehaviourRefBase;
class Behaviour;

// Base of shared authored assets (materials, clips, pictures, fonts).
class Asset {
 public:
  virtual ~Asset() = default;
  std::string name;
};

class FieldVisitor;

// Type-erased access to a std::vector field.
class ListAccess {
 public:
  virtual ~ListAccess() = default;
  virtual size_t Size() const = 0;
  virtual void Resize(size_t n) = 0;
  virtual void VisitElement(size_t i, FieldVisitor& v) = 0;
};

// Type-erased access to a record (a struct with its own Describe).
class StructAccess {
 public:
  virtual ~StructAccess() = default;
  virtual void Describe(FieldVisitor& v) = 0;
};

template <class T>
concept Describable = requires(T t, FieldVisitor& v) { t.Describe(v); };

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void Bool(const char* name, bool& v) = 0;
  virtual void Int(const char* name, int32_t& v) = 0;
  // Enums arrive as ints; `type` names the enum for messages.
  virtual void Enum(const char* name, int32_t& v, const std::type_info& type) { (void)type; Int(name, v); }
  virtual void Float(const char* name, float& v) = 0;
  virtual void String(const char* name, std::string& v) = 0;
  virtual void Vector(const char* name, Vec3& v) = 0;
  virtual void Rotation(const char* name, Quat& v) = 0;
  virtual void Colour(const char* name, Color& v) = 0;
  virtual void Object(const char* name, ObjectRef& v) = 0;
  // `accepts` tells whether a behaviour is of the field's type.
  virtual void BehaviourField(const char* name, BehaviourRefBase& v, bool (*accepts)(const Behaviour*)) = 0;
  // `accepts` tells whether an asset is of the field's type.
  virtual void AssetField(const char* name, std::shared_ptr<Asset>& v, bool (*accepts)(const Asset*)) = 0;
  virtual void List(const char* name, ListAccess& list) = 0;
  virtual void Struct(const char* name, StructAccess& s) = 0;

  // ---- Dispatch helpers: v("name", field) -----------------------------------
  void operator()(const char* n, bool& v) { Bool(n, v); }
  void operator()(const char* n, int32_t& v) { Int(n, v); }
  void operator()(const char* n, float& v) { Float(n, v); }
  void operator()(const char* n, std::string& v) { String(n, v); }
  void operator()(const char* n, Vec3& v) { Vector(n, v); }
  void operator()(const char* n, Quat& v) { Rotation(n, v); }
  void operator()(const char* n, Color& v) { Colour(n, v); }
  void operator()(const char* n, ObjectRef& v) { Object(n, v); }

  template <class E>
    requires std::is_enum_v<E>
  void operator()(const char* n, E& e) {
    int32_t x = static_cast<int32_t>(e);
    Enum(n, x, typeid(E));
    e = static_cast<E>(x);
  }

  template <class T>
    requires std::is_base_of_v<BehaviourRefBase, T>
  void operator()(const char* n, T& ref) {
    BehaviourField(n, ref, [](const Behaviour* b) { return T::Accepts(b); });
  }

  template <class A>
    requires std::is_base_of_v<Asset, A>
  void operator()(const char* n, std::shared_ptr<A>& ptr) {
    std::shared_ptr<Asset> tmp = ptr;
    AssetField(n, tmp, [](const Asset* a) { return dynamic_cast<const A*>(a) != nullptr; });
    ptr = std::dynamic_pointer_cast<A>(tmp);
  }

  template <Describable S>
  void operator()(const char* n, S& s) {
    struct Access final : StructAccess {
      S& s;
      explicit Access(S& x) : s(x) {}
      void Describe(FieldVisitor& v) override { s.Describe(v); }
    } access(s);
    Struct(n, access);
  }

  template <class T>
  void operator()(const char* n, std::vector<T>& list) {
    struct Access final : ListAccess {
      std::vector<T>& l;
      explicit Access(std::vector<T>& x) : l(x) {}
      size_t Size() const override { return l.size(); }
      void Resize(size_t k) override { l.resize(k); }
      void VisitElement(size_t i, FieldVisitor& v) override { v("", l[i]); }
    } access(list);
    List(n, access);
  }
};

// A visitor that ignores everything; derive and override what you need.
class NullFieldVisitor : public FieldVisitor {
 public:
  void Bool(const char*, bool&) override {}
  void Int(const char*, int32_t&) override {}
  void Float(const char*, float&) override {}
  void String(const char*, std::string&) override {}
  void Vector(const char*, Vec3&) override {}
  void Rotation(const char*, Quat&) override {}
  void Colour(const char*, Color&) override {}
  void Object(const char*, ObjectRef&) override {}
  void BehaviourField(const char*, BehaviourRefBase&, bool (*)(const Behaviour*)) override {}
  void AssetField(const char*, std::shared_ptr<Asset>&, bool (*)(const Asset*)) override {}
  void List(const char*, ListAccess& l) override {
    for (size_t i = 0; i < l.Size(); ++i) l.VisitElement(i, *this);
  }
  void Struct(const char*, StructAccess& s) override { s.Describe(*this); }
};

}  // namespace eng
