// The shipped bosses show their hits: the body the hit feedback knocks back
// is the one the model is drawn at. A model is drawn where its animator
// stands, so an animator above the body would leave the knock-back unseen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_session.h"
#include "game/battle/boss_hit_feedback.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "tests/app/content_copy.h"

namespace {

bool IsAtOrUnder(const eng::SceneObject* o, const eng::SceneObject* top) {
  for (; o; o = o->parent())
    if (o == top) return true;
  return false;
}

TEST(BossTemplate, TheKnockedBackBodyCarriesTheModelItDraws) {
  eng::Log::SetEcho(false);
  ContentCopy content;
  RunOptions o;
  o.contentDir = content.dir();
  o.prefsFile = content.path("prefs.json");
  o.seed = 1;
  o.bot = true;
  o.frames = 2300;  // the autoplayer is at the fight by then
  GameSession runner;
  std::vector<std::string> problems;
  ASSERT_TRUE(runner.Setup(o, problems));
  std::ostringstream out;
  runner.Run(out);

  std::vector<BossHitFeedback*> feedbacks;
  for (eng::SceneObject* root : runner.engine().scene().Roots()) root->GetBehavioursInChildren(feedbacks, true);
  ASSERT_EQ(feedbacks.size(), 2u) << "one for each boss";
  for (BossHitFeedback* f : feedbacks) {
    eng::SceneObject* body = f->body.Get();
    ASSERT_NE(body, nullptr) << f->object().name();
    std::vector<eng::SkinnedMeshRenderer*> skins;
    body->GetBehavioursInChildren(skins, true);
    ASSERT_FALSE(skins.empty()) << f->object().name();
    for (eng::SkinnedMeshRenderer* s : skins) {
      ASSERT_NE(s->animator(), nullptr) << f->object().name();
      EXPECT_TRUE(IsAtOrUnder(&s->animator()->object(), body))
          << f->object().name() << ": drawn at " << s->animator()->object().name() << ", which the knock-back does not move";
    }
  }
}

}  // namespace
