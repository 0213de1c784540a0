#include <gtest/gtest.h>

#include "board/ParticleSystem.h"
#include "engine/Engine.h"

namespace {

// A burst moves its particles every frame it plays: each of those frames is drawn, and once it
// has played out the screen rests.
TEST(ParticleRedraw, EveryFrameOfABurstIsDrawnAndNoneAfterIt) {
  struct Case {
    const char* what;
    bool fog;
  } cases[] = {{"flying cubes", false}, {"a growing fog", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Engine eng;
    engine::DrawList list;
    auto frame = [&] {
      eng.Tick(1.0f / 60);
      eng.BuildDrawList(list);
      const uint64_t sig = eng.DrawSignature(list);
      if (!eng.redraw.Changed(sig)) return false;
      eng.redraw.Drawn(sig);
      return true;
    };
    engine::GameObject* go = eng.CreateObject("burst");
    go->SetActive(false);
    auto* ps = go->AddComponent<board::ParticleSystem>();
    ps->fog = c.fog;
    ps->duration = 0.5f;
    ps->startColor = {1, 0.5f, 0.2f, 1};
    frame();
    ASSERT_FALSE(frame()) << "nothing plays yet";
    go->SetActive(true);
    int drawn = 0, played = 0;
    while (ps->IsPlaying() && played < 120) {
      ++played;
      if (frame()) ++drawn;
    }
    EXPECT_EQ(drawn, played);
    EXPECT_GE(played, 29);
    frame();
    EXPECT_FALSE(frame()) << "the burst is over";
  }
}

}  // namespace
