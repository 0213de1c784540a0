// Scene references named once per component: the layout sets them, the fallback finds the rest
// by name, and the popups among them are listed while they show.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "frame/SceneRefs.h"

namespace {

struct Owner {
  engine::Ref<engine::GameObject> txt_Title, img_Icon, pnl_Popup, missing;
  static const frame::SceneRef<Owner> kSceneRefs[];
};

const frame::SceneRef<Owner> Owner::kSceneRefs[] = {
    {"txt_Title", &Owner::txt_Title},
    {"img_Icon", &Owner::img_Icon},
    {"pnl_Popup", &Owner::pnl_Popup, frame::SceneRefRole::Popup},
    {"missing", &Owner::missing, frame::SceneRefRole::Popup},
};

class SceneRefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng = std::make_unique<engine::Engine>();
    root = eng->CreateObject("Panel");
    title = eng->CreateObject("txt_Title", root);
    engine::GameObject* box = eng->CreateObject("Box", root);
    icon = eng->CreateObject("img_Icon", box);
    popup = eng->CreateObject("pnl_Popup", root);
    other = eng->CreateObject("Other");
  }
  std::unique_ptr<engine::Engine> eng;
  engine::GameObject *root = nullptr, *title = nullptr, *icon = nullptr, *popup = nullptr, *other = nullptr;
};

TEST_F(SceneRefsTest, UnsetReferencesAreFoundByNameBelowTheOwnerAndSetOnesAreKept) {
  Owner o;
  o.txt_Title = other->SelfRef();  // as a layout would have set it
  frame::ResolveSceneRefs(Owner::kSceneRefs, o, root);
  EXPECT_EQ(o.txt_Title.get(), other);
  EXPECT_EQ(o.img_Icon.get(), icon);  // nested one level deeper
  EXPECT_EQ(o.pnl_Popup.get(), popup);
  EXPECT_FALSE(o.missing);
  Owner none;
  frame::ResolveSceneRefs(Owner::kSceneRefs, none, nullptr);
  EXPECT_FALSE(none.img_Icon);
}

TEST_F(SceneRefsTest, OnlyShownPopupsAreListedInTableOrder) {
  Owner o;
  frame::ResolveSceneRefs(Owner::kSceneRefs, o, root);
  nlohmann::json names = nlohmann::json::array();
  frame::AddActivePopups(Owner::kSceneRefs, o, names);
  EXPECT_EQ(names, nlohmann::json::parse(R"(["pnl_Popup"])"));
  popup->SetActive(false);
  names = nlohmann::json::array();
  frame::AddActivePopups(Owner::kSceneRefs, o, names);
  EXPECT_TRUE(names.empty());
  // A popup below a hidden parent does not show either.
  popup->SetActive(true);
  root->SetActive(false);
  frame::AddActivePopups(Owner::kSceneRefs, o, names);
  EXPECT_TRUE(names.empty());
}

}  // namespace
