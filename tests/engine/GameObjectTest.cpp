#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "tests/common/TestAssets.h"

using namespace engine;

namespace {

// Points at the running fixture's vector and is null between tests, so a Probe that outlives
// TearDown records nothing.
std::vector<std::string>* gCalls = nullptr;

// Records its callbacks as "<object>.<callback>".
class Probe : public Component {
  QB_COMPONENT(Probe)
 public:
  void Awake() override { Rec("Awake"); }
  void OnEnable() override { Rec("OnEnable"); }
  void Start() override { Rec("Start"); }
  void Update(float) override { Rec("Update"); }
  void OnDisable() override { Rec("OnDisable"); }
  void OnDestroy() override { Rec("OnDestroy"); }
  void OnPointerDown(Vec2) override { Rec("Down"); }
  void OnPointerDrag(Vec2) override { Rec("Drag"); }
  void OnPointerUp(Vec2) override { Rec("Up"); }
  void OnApplicationPause(bool p) override { Rec(p ? "Pause" : "Resume"); }
  // The null check comes before gameObject() is used, so nothing is looked up when no fixture is
  // listening.
  void Rec(const char* what) {
    if (gCalls) gCalls->push_back(gameObject()->name + "." + what);
  }
};

// Members are destroyed in reverse order, so eng goes first, while the asset folder and the call
// list still exist. Keep eng last.
class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls = &calls;
    ComponentRegistry::Register<Probe>();
    // Scenes/0.json and Resources/... written through assets are found because the engine reads
    // below this root.
    eng.resources.SetRoot(assets.Path());
  }
  void TearDown() override { gCalls = nullptr; }
  // Empties the list as it returns it, so each expectation covers only the calls since the
  // previous Take.
  std::vector<std::string> Take() {
    auto c = calls;
    calls.clear();
    return c;
  }
  std::vector<std::string> calls;
  TempAssets assets;
  Engine eng;
};

using V = std::vector<std::string>;

TEST_F(EngineFixture, LifecycleOrderFromCreationToDestroy) {
  GameObject* a = eng.CreateObject("a");
  a->AddComponent<Probe>();
  // Awake and OnEnable run inside AddComponent; Start waits for the first Tick and comes just
  // before the first Update.
  EXPECT_EQ(Take(), (V{"a.Awake", "a.OnEnable"}));
  eng.Tick(0.016f);
  eng.Tick(0.016f);
  EXPECT_EQ(Take(), (V{"a.Start", "a.Update", "a.Update"}));
  eng.Destroy(a);
  EXPECT_TRUE(Take().empty()) << "destroy waits for the end of the frame";
  eng.Tick(0.016f);
  // An object marked for destruction still gets the Update of its last frame, then OnDisable
  // before OnDestroy.
  EXPECT_EQ(Take(), (V{"a.Update", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(EngineFixture, ActivationReachesChildrenAndAwakeRunsOnce) {
  GameObject* p = eng.CreateObject("p");
  GameObject* c = eng.CreateObject("c", p);
  p->SetActive(false);
  c->AddComponent<Probe>();
  EXPECT_TRUE(Take().empty()) << "an inactive object gets no Awake";
  p->SetActive(true);
  EXPECT_EQ(Take(), (V{"c.Awake", "c.OnEnable"}));
  p->SetActive(false);
  p->SetActive(true);
  EXPECT_EQ(Take(), (V{"c.OnDisable", "c.OnEnable"}));
  c->SetActive(false);
  // Start has not run yet either, as no Tick has happened while the object was active. After the
  // reactivation below, the disabled component again gets neither Start nor Update.
  eng.Tick(0.016f);
  EXPECT_EQ(Take(), (V{"c.OnDisable"})) << "inactive objects are not updated";
  auto* probe = c->GetComponent<Probe>();
  c->SetActive(true);
  probe->SetEnabled(false);
  eng.Tick(0.016f);
  EXPECT_EQ(Take(), (V{"c.OnEnable", "c.OnDisable"}));
}

TEST_F(EngineFixture, HandlesReadNullAfterDestroy) {
  GameObject* a = eng.CreateObject("a");
  GameObject* child = eng.CreateObject("child", a);
  auto* probe = child->AddComponent<Probe>();
  // The handles are taken before Destroy and cover the object, its child and the child's
  // component, since destroying the parent must clear all three. Raw pointers could not be tested
  // after the Tick.
  Ref<GameObject> ra = a->SelfRef(), rc = child->SelfRef();
  Ref<Probe> rp = probe->SelfRef<Probe>();
  eng.Destroy(a);
  EXPECT_TRUE(ra) << "still alive until the end of the frame";
  eng.Tick(0.016f);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rp);
  EXPECT_TRUE(ra == nullptr);
  EXPECT_EQ(eng.ObjectCount(), 0);
}

TEST_F(EngineFixture, SceneLoadKeepsOnlySurvivingObjects) {
  assets.Write("Scenes/0.json", R"({"objects":[{"name":"Root"},{"name":"Canvas"}]})");
  assets.Write("Scenes/1.json", R"({"objects":[{"name":"Start"}]})");
  ASSERT_TRUE(eng.LoadSceneNow(0));
  GameObject* root = eng.Find("Root");
  ASSERT_NE(root, nullptr);
  // Root is marked and Canvas is not, so the load of scene 1 must keep the first at the same
  // address and destroy the second.
  root->MarkDontDestroyOnLoad();
  Ref<GameObject> canvas = eng.Find("Canvas")->SelfRef();
  eng.LoadScene(1);
  EXPECT_EQ(eng.CurrentScene(), 0) << "loads happen at the end of the frame";
  eng.Tick(0.016f);
  EXPECT_EQ(eng.CurrentScene(), 1);
  EXPECT_EQ(eng.Find("Root"), root);
  EXPECT_FALSE(canvas);
  EXPECT_NE(eng.Find("Start"), nullptr);
}

TEST_F(EngineFixture, InstantiateNamesTheCopyWithCloneSuffix) {
  assets.Write(
      "Resources/Prefab/Game/Block.json",
      R"({"name":"Block","children":[{"name":"sprite","components":[{"type":"Image","sprite":"X"}]}]})");
  auto pf = eng.resources.LoadPrefab("Prefab/Game/Block");
  ASSERT_TRUE(pf);
  GameObject* a = eng.Instantiate(*pf);
  GameObject* b = eng.Instantiate(*pf);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name, "Block(Clone)");
  // The suffix "(Clone)" is 7 characters long, so code that cuts it off by length depends on this
  // number.
  EXPECT_EQ(a->name.size() - std::string("Block").size(), 7u);
  EXPECT_NE(a, b);
  ASSERT_NE(a->Find("sprite"), nullptr);
  EXPECT_EQ(a->Find("sprite")->GetComponent<Image>()->sprite, "X");
}

// Takes two references from its layout fields and keeps the target's name as it was during Awake,
// which shows whether the references were filled by then.
class Holder : public Component {
  QB_COMPONENT(Holder)
 public:
  Ref<GameObject> target;
  Ref<Image> image;
  std::string seenInAwake;
  void LoadFields(const nlohmann::json& f, LayoutContext& ctx) override {
    ctx.RefObject(f, "target", target);
    ctx.RefComponent(f, "image", image);
  }
  void Awake() override { seenInAwake = target ? target->name : "(null)"; }
};

TEST_F(EngineFixture, LayoutReferencesResolveByNameBeforeAwake) {
  // Must come before Build: a component type that is not registered is skipped, and GetComponent
  // would then find no Holder.
  ComponentRegistry::Register<Holder>();
  nlohmann::json j = nlohmann::json::parse(
      R"({"name":"Panel","components":[{"type":"Holder","target":"@Deep","image":"@Pic"}],
     "children":[{"name":"A","children":[{"name":"Deep"}]},{"name":"Pic","components":[{"type":"Image"}]}]})");
  std::string err;
  auto tree = LayoutLoader::Build(j, "test.json", &err);
  ASSERT_TRUE(tree) << err;
  // The tree passes into the engine's ownership here, so only the returned pointer may be used
  // afterwards.
  GameObject* g = eng.Adopt(std::move(tree));
  auto* h = g->GetComponent<Holder>();
  EXPECT_EQ(h->seenInAwake, "Deep");
  ASSERT_TRUE(h->image);
  EXPECT_EQ(h->image->gameObject()->name, "Pic");
}

TEST(Layout, MalformedLayoutsNameTheFileAndTheFault) {
  struct Case {
    const char* json;
    const char* expect;
  } cases[] = {
      {R"([1,2])", "must be a JSON object"},
      {R"({"name":3})", "\"name\" must be a string"},
      {R"({"pos":[1]})", "\"pos\" must be"},
      {R"({"children":[{"size":"big"}]})", "\"size\" must be [w, h]"},
      {R"({"components":[{"kind":"Image"}]})", "needs a \"type\" string"},
      {R"({"components":[{"type":"Image","color":"red"}]})", "\"color\" must be"},
      {R"({"components":[{"type":"Toggle","graphic":"@Nobody"}]})", "no object named @Nobody"},
      {R"({"components":[{"type":"Button","onClick":"NoDot"}]})", "Type.Method"},
      {R"({"clip":[0, 0, 100]})", "\"clip\" must be [x, y, width, height]"},
      {R"({"clip":[0, 0, 100, 0]})", "with a positive size"},
  };
  for (auto& c : cases) {
    std::string err;
    auto tree = LayoutLoader::Build(nlohmann::json::parse(c.json), "Prefab/UI/Bad", &err);
    EXPECT_FALSE(tree) << c.json;
    EXPECT_NE(err.find("Prefab/UI/Bad"), std::string::npos) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << c.json << " -> " << err;
  }
}

// A clip cuts what the children draw (not the object itself), follows the object's position and
// scale, and a clip inside another is cut to both.
TEST_F(EngineFixture, AClipCutsWhatTheChildrenDrawToItsRectangle) {
  std::string err;
  auto tree = LayoutLoader::Build(nlohmann::json::parse(R"({"name": "board", "pos": [10, 20],
      "scale": 2, "clip": [0, -5, 100, 50],
      "components": [{"type": "Image", "color": "#ff0000"}], "size": [10, 10],
      "children": [
        {"name": "row", "size": [10, 10], "components": [{"type": "Image", "color": "#00ff00"}],
         "children": [{"name": "inner", "clip": [20, 0, 40, 400], "children": [
           {"name": "tile", "size": [10, 10], "components": [{"type": "Image", "color": "#0000ff"}]}]}]}
      ]})"),
                                  "Scenes/test", &err);
  ASSERT_TRUE(tree) << err;
  eng.Adopt(std::move(tree));
  DrawList list;
  eng.BuildDrawList(list);
  ASSERT_EQ(list.cmds.size(), 3u);
  EXPECT_FALSE(list.cmds[0].clipped) << "the clip's own object is not cut";
  const DrawCmd& row = list.cmds[1];
  ASSERT_TRUE(row.clipped);
  // Centre (10, 20 - 5 * 2), 200 x 100 after the scale of 2.
  EXPECT_FLOAT_EQ(row.clipX0, -90);
  EXPECT_FLOAT_EQ(row.clipX1, 110);
  EXPECT_FLOAT_EQ(row.clipY0, -40);
  EXPECT_FLOAT_EQ(row.clipY1, 60);
  // The inner clip (x 10..90, y -380..420) within the outer one.
  const DrawCmd& tile = list.cmds[2];
  ASSERT_TRUE(tile.clipped);
  EXPECT_FLOAT_EQ(tile.clipX0, 10);
  EXPECT_FLOAT_EQ(tile.clipX1, 90);
  EXPECT_FLOAT_EQ(tile.clipY0, -40);
  EXPECT_FLOAT_EQ(tile.clipY1, 60);
}

TEST_F(EngineFixture, UnknownComponentTypeIsLoggedAndSkipped) {
  // Drops entries from earlier tests, so the message found below can only come from this Build.
  Log::ClearCapture();
  std::string err;
  auto tree = LayoutLoader::Build(
      nlohmann::json::parse(R"({"name":"X","components":[{"type":"Nope"},{"type":"Image"}]})"), "x.json",
      &err);
  ASSERT_TRUE(tree) << err;
  // Only the Image remains: an unknown type costs its own component, not the whole layout, unlike
  // the malformed fields above.
  EXPECT_EQ(tree->components().size(), 1u);
  bool logged = false;
  for (auto& e : Log::Captured())
    logged = logged || e.text.find("unknown component type \"Nope\"") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(EngineFixture, MalformedSceneLeavesTheWorldUntouched) {
  // The valid object stands before the bad one, so a loader that created objects as it read them
  // would leave "Ok" behind. Scene 2 is cut-off JSON, and scene 7 has no file.
  assets.Write("Scenes/1.json", R"({"objects":[{"name":"Ok"},{"name":"Bad","pos":"here"}]})");
  assets.Write("Scenes/2.json", R"({"objects": [)");
  EXPECT_FALSE(eng.LoadSceneNow(1));
  EXPECT_FALSE(eng.LoadSceneNow(2));
  EXPECT_FALSE(eng.LoadSceneNow(7));
  EXPECT_EQ(eng.ObjectCount(), 0);
}

TEST_F(EngineFixture, PointerGoesToTopmostTargetOfTheDown) {
  // Sizes are centred on the position: this object spans x from -100 to 100 and the later one from
  // 0 to 100. A press at 60 is inside both and goes to the one created last, while -90 is inside
  // this one only.
  GameObject* below = eng.CreateObject("below");
  below->size = {200, 200};
  below->hitTarget = true;
  below->AddComponent<Probe>();
  GameObject* above = eng.CreateObject("above");
  above->size = {100, 100};
  above->localPosition = {50, 0, 0};
  above->hitTarget = true;
  above->AddComponent<Probe>();
  // Discards the Awake and OnEnable calls of the setup.
  Take();
  eng.PushPointer({PointerEvent::Type::Down, 60, 0});
  eng.PushPointer({PointerEvent::Type::Move, -90, 0});  // leaves `above`: still its touch
  eng.PushPointer({PointerEvent::Type::Up, -90, 0});
  eng.Tick(0.016f);
  V got = Take();
  V touches;
  for (auto& s : got)
    if (s.find("Update") == std::string::npos && s.find("Start") == std::string::npos) touches.push_back(s);
  EXPECT_EQ(touches, (V{"above.Down", "above.Drag", "above.Up"}));

  // One touch at a time: a second down while the first is held is ignored.
  eng.multiTouchEnabled = false;
  eng.PushPointer({PointerEvent::Type::Down, -90, 0});
  eng.PushPointer({PointerEvent::Type::Down, 60, 0});
  eng.PushPointer({PointerEvent::Type::Up, 60, 0});
  eng.Tick(0.016f);
  touches.clear();
  for (auto& s : Take())
    if (s.find("Update") == std::string::npos) touches.push_back(s);
  // The up at 60 lies over the other object but still ends the touch that began here, and the
  // ignored down leaves no call at all.
  EXPECT_EQ(touches, (V{"below.Down", "below.Up"}));
}

TEST_F(EngineFixture, InactiveTargetsAreNotHit) {
  GameObject* a = eng.CreateObject("a");
  a->size = {100, 100};
  a->hitTarget = true;
  a->AddComponent<Probe>();
  a->SetActive(false);
  EXPECT_EQ(eng.HitTest(0, 0), nullptr);
  a->SetActive(true);
  EXPECT_EQ(eng.HitTest(0, 0), a);
  // With a width of 100 around x = 0 the edge is at 50, so 51 misses.
  EXPECT_EQ(eng.HitTest(51, 0), nullptr);
}

class Clicker : public Component {
  QB_COMPONENT(Clicker)
 public:
  int clicks = 0;
  bool last = false;
};

TEST_F(EngineFixture, ButtonsAndTogglesCallTheirBoundMethods) {
  ComponentRegistry::Register<Clicker>();
  // The layout reaches this function through the string "Clicker.Hit". The cast relies on the
  // function being registered under the same type name as the component it receives.
  ComponentRegistry::RegisterMethod("Clicker", "Hit", [](Component* c, bool v) {
    static_cast<Clicker*>(c)->clicks++;
    static_cast<Clicker*>(c)->last = v;
  });
  std::string err;
  auto tree = LayoutLoader::Build(
      nlohmann::json::parse(R"({"name":"Panel","components":[{"type":"Clicker"}],"children":[
      {"name":"btn_Hit","size":[100,100],"pos":[-200,0],"components":[{"type":"Button","onClick":"Clicker.Hit"}]},
      {"name":"tog_Hit","size":[100,100],"pos":[200,0],"components":[{"type":"Toggle","graphic":"@On","onValueChanged":"Clicker.Hit"}],
       "children":[{"name":"On","active":false}]}]})"),
      "panel.json", &err);
  ASSERT_TRUE(tree) << err;
  // The Clicker sits on the panel while the button and toggle are its children, so the binding has
  // to find it above them.
  GameObject* panel = eng.Adopt(std::move(tree));
  auto* clicker = panel->GetComponent<Clicker>();
  eng.PushPointer({PointerEvent::Type::Down, -200, 0});
  eng.PushPointer({PointerEvent::Type::Up, -200, 0});
  eng.Tick(0.016f);
  EXPECT_EQ(clicker->clicks, 1);
  // Released outside the button: no click.
  eng.PushPointer({PointerEvent::Type::Down, -200, 0});
  eng.PushPointer({PointerEvent::Type::Up, 0, 300});
  eng.Tick(0.016f);
  EXPECT_EQ(clicker->clicks, 1);
  eng.PushPointer({PointerEvent::Type::Down, 200, 0});
  eng.PushPointer({PointerEvent::Type::Up, 200, 0});
  eng.Tick(0.016f);
  EXPECT_EQ(clicker->clicks, 2);
  // The toggle passes its new value to the bound method; it began with its graphic hidden, so one
  // press turns it on and shows "On".
  EXPECT_TRUE(clicker->last);
  EXPECT_TRUE(panel->Find("tog_Hit/On")->activeSelf());
}

TEST_F(EngineFixture, ReparentingKeepsWorldPositionWhenAsked) {
  GameObject* a = eng.CreateObject("a");
  a->localPosition = {100, 50, 0};
  a->localScale = {2, 2, 1};
  GameObject* b = eng.CreateObject("b");
  b->localPosition = {300, 250, 0};
  b->SetParent(a, true);
  EXPECT_FLOAT_EQ(b->WorldPosition().x, 300);
  EXPECT_FLOAT_EQ(b->WorldPosition().y, 250);
  // The local position undoes the parent's offset and scale: (300 - 100) / 2 = 100.
  EXPECT_FLOAT_EQ(b->localPosition.x, 100);
  b->SetParent(nullptr, false);
  EXPECT_EQ(b->parent(), nullptr);
  // Without keeping the world position, the local 100 stays as it is and now counts from the
  // origin.
  EXPECT_FLOAT_EQ(b->WorldPosition().x, 100);
  a->SetParent(b);
  b->SetParent(a);  // a cycle is refused
  EXPECT_EQ(b->parent(), nullptr);
}

TEST_F(EngineFixture, AppNotificationsReachActiveComponents) {
  GameObject* a = eng.CreateObject("a");
  a->AddComponent<Probe>();
  GameObject* off = eng.CreateObject("off");
  off->AddComponent<Probe>();
  off->SetActive(false);
  Take();
  // Notifications are delivered within the call, so no Tick is needed before Take.
  eng.SendPause(true);
  eng.SendPause(false);
  EXPECT_EQ(Take(), (V{"a.Pause", "a.Resume"}));
}

}  // namespace

TEST(EngineLifetime, AnOlderEngineCanBeDestroyedWhileANewerOneIsCurrent) {
  auto older = std::make_unique<Engine>();
  older->CreateObject("a");
  older->CreateObject("b", older->Find("a"));
  // Constructing this engine makes it the current one, although the older engine still owns live
  // objects.
  Engine newer;
  GameObject* kept = newer.CreateObject("kept");
  older.reset();  // must tear down its own world, not the current one
  EXPECT_TRUE(Engine::HasCurrent());
  EXPECT_EQ(&Engine::Current(), &newer);
  EXPECT_EQ(newer.Find("kept"), kept);
}
