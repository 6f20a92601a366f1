#include "platform/core/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/check.h"
#include "platform/core/engine.h"
#include "platform/core/float_math.h"
#include "platform/core/random.h"

namespace eng {

float Evaluate(Ease e, float t) {
  // A NaN time must not reach the curves: every step would then write NaN.
  t = t > 0 ? Clamp01(t) : 0;
  switch (e) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InQuad: return t * t;
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::OutSine: return Sin(t * 1.5707964f);
  }
  return t;
}

struct TweenStore::Tween {
  uint32_t id;
  ObjectRef target;
  float duration;
  float elapsed = 0;
  Ease ease = DEFAULT_EASE;
  bool unscaled = false;
  bool done = false;
  std::function<void(float)> apply;
  std::function<void()> onComplete;
};

namespace {
// Way-points of one shake at most (a second of shake at a vibrato of 1000).
constexpr int MAX_SHAKE_SEGMENTS = 1000;

// From 1, shared by every engine: 0 is the empty handle.
uint32_t g_nextTweenId = 1;

TweenStore::Tween* FindTween(uint32_t id) {
  return Engine::HasCurrent() ? Engine::Current().tweens().Find(id) : nullptr;
}

// Animations start in the engine of the object they move.
TweenStore& StoreOf(const SceneObject* o) { return o ? o->scene().engine().tweens() : Engine::Current().tweens(); }
}  // namespace

TweenStore::TweenStore() = default;
TweenStore::~TweenStore() = default;

TweenStore::Tween* TweenStore::Find(uint32_t id) {
  if (id == 0) return nullptr;
  for (auto& t : _tweens)
    if (t.id == id && !t.done) return &t;
  return nullptr;
}

TweenHandle TweenStore::Add(ObjectRef target, float duration, std::function<void(float)> apply) {
  Tween t;
  t.id = g_nextTweenId++;
  if (g_nextTweenId == 0) g_nextTweenId = 1;
  t.target = target;
  t.duration = std::max(0.f, duration);
  t.apply = std::move(apply);
  _tweens.push_back(std::move(t));
  return TweenHandle(_tweens.back().id);
}

TweenHandle& TweenHandle::SetEase(Ease e) {
  if (TweenStore::Tween* t = FindTween(_id)) t->ease = e;
  return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (TweenStore::Tween* t = FindTween(_id)) t->onComplete = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::SetUnscaled(bool on) {
  if (TweenStore::Tween* t = FindTween(_id)) t->unscaled = on;
  return *this;
}
void TweenHandle::Kill() {
  if (TweenStore::Tween* t = FindTween(_id)) t->done = true;
}
bool TweenHandle::IsActive() const { return FindTween(_id) != nullptr; }

TweenHandle Tweens::To(ObjectRef target, float duration, std::function<void(float)> apply) {
  return StoreOf(target.Get()).Add(target, duration, std::move(apply));
}

TweenHandle Tweens::Move(SceneObject* o, const Vec3& to, float duration) {
  ObjectRef ref(o);
  Vec3 from = o->position();
  return To(ref, duration, [ref, from, to](float k) { ref->SetPosition(from + (to - from) * k); });
}

TweenHandle Tweens::MoveX(SceneObject* o, float toX, float duration) {
  ObjectRef ref(o);
  float from = o->position().x;
  return To(ref, duration, [ref, from, toX](float k) {
    Vec3 p = ref->position();
    p.x = Lerp(from, toX, k);
    ref->SetPosition(p);
  });
}

TweenHandle Tweens::LocalMoveY(SceneObject* o, float toY, float duration) {
  ObjectRef ref(o);
  float from = o->localPosition().y;
  return To(ref, duration, [ref, from, toY](float k) {
    Vec3 p = ref->localPosition();
    p.y = Lerp(from, toY, k);
    ref->SetLocalPosition(p);
  });
}

TweenHandle Tweens::Jump(SceneObject* o, const Vec3& to, float height, float duration) {
  ObjectRef ref(o);
  Vec3 from = o->position();
  // The ease drives the ground track; the arc needs the raw time fraction,
  // which the apply step recovers from the tween itself.
  auto h = std::make_shared<uint32_t>(0);
  TweenHandle handle = To(ref, duration, [ref, from, to, height, h](float k) {
    float raw = k;
    if (TweenStore::Tween* t = FindTween(*h)) raw = t->duration > 0 ? Clamp01(t->elapsed / t->duration) : 1.f;
    Vec3 p = from + (to - from) * k;
    p.y = Lerp(from.y, to.y, raw) + 4.f * height * raw * (1 - raw);
    ref->SetPosition(p);
  });
  *h = handle.id();
  return handle;
}

TweenHandle Tweens::Rotate(SceneObject* o, const Quat& to, float duration) {
  ObjectRef ref(o);
  Quat from = o->rotation();
  return To(ref, duration, [ref, from, to](float k) { ref->SetRotation(Slerp(from, to, k)); });
}

TweenHandle Tweens::ShakePosition(SceneObject* o, float duration, const Vec3& strength, int vibrato,
                                  float randomness, bool fadeOut) {
  ObjectRef ref(o);
  Vec3 origin = o->localPosition();
  // Pick the way-points now, so a seed gives the same shake every run. The
  // count is cut before it becomes an int: a long or endless shake (or a
  // NaN duration) has no int to be.
  const float wanted = static_cast<float>(vibrato) * duration;
  const int segments = wanted >= static_cast<float>(MAX_SHAKE_SEGMENTS) ? MAX_SHAKE_SEGMENTS
                       : wanted > 2                                     ? static_cast<int>(wanted)
                                                                        : 2;
  std::vector<Vec3> points;
  points.reserve(static_cast<size_t>(segments) + 1);
  points.push_back(ZERO);
  for (int i = 1; i < segments; ++i) {
    float fade = fadeOut ? 1.f - static_cast<float>(i) / static_cast<float>(segments) : 1.f;
    float sign = (i % 2) ? 1.f : -1.f;
    // One draw a statement: compilers work out a call's arguments in an
    // order of their own (the desktop's and the browser's drew these the
    // other way round, and so shook differently).
    float roll = Random::Range(-randomness, randomness);
    float yaw = Random::Range(-randomness, randomness) * 0.5f;
    float pitch = Random::Range(-randomness, randomness) * 0.5f;
    Quat jitter = EulerDeg(pitch, yaw, roll);
    points.push_back(jitter * (strength * sign * fade));
  }
  points.push_back(ZERO);
  return To(ref, duration, [ref, origin, points = std::move(points)](float k) {
    float f = k * static_cast<float>(points.size() - 1);
    size_t i = std::min(static_cast<size_t>(f), points.size() - 2);
    float local = f - static_cast<float>(i);
    ref->SetLocalPosition(origin + points[i] + (points[i + 1] - points[i]) * local);
  }).SetEase(Ease::Linear);
}

void TweenStore::Tick(float scaledDt, float unscaledDt) {
  // The frame loop hands over checked times; a NaN here would make every
  // animation's position NaN for good.
  if (!ENG_CHECK(std::isfinite(scaledDt) && std::isfinite(unscaledDt) && scaledDt >= 0 && unscaledDt >= 0,
                 "an animation step lasts a finite, non-negative time"))
    return;
  auto& v = _tweens;
  const size_t n = v.size();  // tweens started by callbacks join next tick
  // A callback may also KillAll, which empties the list under us.
  for (size_t i = 0; i < n && i < v.size(); ++i) {
    if (v[i].done) continue;
    if (!v[i].target) {  // the target has gone: end quietly
      v[i].done = true;
      continue;
    }
    Tween& t = v[i];
    t.elapsed += t.unscaled ? unscaledDt : scaledDt;
    bool finished = t.elapsed >= t.duration;
    float raw = finished ? 1.f : t.elapsed / t.duration;
    // Held outside the list while it runs: a step that starts tweens may
    // move the list, and a small step lives inside the list's storage.
    const uint32_t id = t.id;
    auto apply = std::move(t.apply);
    apply(Evaluate(t.ease, raw));
    if (i >= v.size() || v[i].id != id) continue;  // the step killed every tween
    v[i].apply = std::move(apply);
    if (finished) {
      v[i].done = true;
      auto cb = std::move(v[i].onComplete);
      if (cb) cb();  // may start new tweens (the vector may grow)
    }
  }
  std::erase_if(v, [](const Tween& t) { return t.done; });
}

size_t TweenStore::ActiveCount() const {
  size_t c = 0;
  for (auto& t : _tweens) c += t.done ? 0 : 1;
  return c;
}

void TweenStore::KillAll() { _tweens.clear(); }

size_t Tweens::ActiveCount() { return Engine::Current().tweens().ActiveCount(); }
void Tweens::KillAll() { Engine::Current().tweens().KillAll(); }

}  // namespace eng
