#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/DrawList.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/RedrawTracker.h"
#include "engine/Resources.h"
#include "engine/Scheduler.h"
#include "engine/Subject.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace engine {

class SaveStore;

struct PointerEvent {
  enum class Type { Down, Move, Up } type;
  float x, y;  // world units
};

// Told of every input and notification the engine receives, in the order it receives them, and
// of each frame before it runs: what a recorder needs to play the session back.
class InputObserver {
 public:
  virtual ~InputObserver() = default;
  virtual void OnPointer(const PointerEvent& e) = 0;
  virtual void OnKey(const std::string& key) = 0;
  virtual void OnPause(bool paused) = 0;
  virtual void OnFocus(bool focus) = 0;
  virtual void OnQuit() = 0;
  virtual void OnFrame(float dt) = 0;
};

// The world and the services every component reaches. One engine is current at a time.
class Engine {
 public:
  Engine();
  ~Engine();
  static Engine& Current();
  static bool HasCurrent();

  Time time;
  Scheduler scheduler;
  TweenManager tweens;
  Random random;
  Clock clock;
  Resources resources;
  // Whether the next frame shows anything new; the platform asks for a redraw when the window
  // needs one whatever the world did.
  RedrawTracker redraw;
  // Size of the view in world units; the platform letterboxes it into the window.
  Vec2 viewSize{1080, 1920};
  // Pixel size of the screen (window or software surface).
  int screenWidth = 540, screenHeight = 960;
  bool multiTouchEnabled = true;

  void SetAudio(AudioBackend* audio) { mAudio = audio; }
  AudioBackend* Audio() const { return mAudio; }
  int OpenAudioChannel() { return mNextChannel++; }
  void SetSaveStore(SaveStore* s) { mStore = s; }
  SaveStore* Store() const { return mStore; }
  const std::string& DataDir() const { return mDataDir; }
  void SetDataDir(const std::string& d) { mDataDir = d; }

  // World objects.
  GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
  GameObject* Adopt(std::unique_ptr<GameObject> tree, GameObject* parent = nullptr, int index = -1);
  GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
  void Destroy(GameObject* go);  // at the end of the frame
  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return mRoots; }
  GameObject* Find(const std::string& name) const;  // an active object anywhere
  template <class T>
  T* FindObjectOfType() const {
    T* found = nullptr;
    for (auto& r : mRoots) {
      if (found) break;
      if (!r->activeInHierarchy()) continue;
      r->Walk(
          [&](GameObject& g) {
            if (!found)
              if (auto* t = g.GetComponent<T>()) found = t;
          },
          true);
    }
    return found;
  }
  int ObjectCount() const;

  // Scenes: loaded at the end of the frame; objects marked to survive stay.
  void LoadScene(int index);
  int CurrentScene() const { return mScene; }
  bool SceneLoadPending() const { return mPendingScene >= 0; }
  // Loads a scene now (start-up). False and a logged reason on a missing or malformed file.
  bool LoadSceneNow(int index);
  // Pushed with the scene index once a loaded scene's objects are in the world (and awake).
  Subject<int> sceneLoaded;

  // Input: queued, delivered in the input phase of the next Tick.
  void PushPointer(PointerEvent e) {
    if (mObserver) mObserver->OnPointer(e);
    mPointerQueue.push_back(e);
  }
  GameObject* HitTest(float x, float y) const;
  GameObject* PointerCapture() const { return mCapture.get(); }

  // Keys pressed this frame ("escape", "back", "space"); read by components during Update.
  void PushKey(const std::string& key) {
    if (mObserver) mObserver->OnKey(key);
    mKeyQueue.push_back(key);
  }
  bool KeyPressed(const std::string& key) const;
  // Runs in the input phase of a frame with key presses, right after the touches, so that a key
  // standing for a button acts in the same place of the frame as a tap on it would.
  std::function<void()> keyReader;

  // Swaps scenes now (start-up aid): objects not marked to survive go, then the scene loads.
  bool LoadSceneImmediate(int index);

  // App notifications, delivered at once to every active component.
  void SendPause(bool paused);
  void SendFocus(bool focus);
  void SendQuit();
  // One observer (or none); it must outlive its time here.
  void SetInputObserver(InputObserver* o) { mObserver = o; }

  // One frame: input, Update, timers and routines, tweens, end of frame, destroys and scene load.
  void Tick(float dt);
  // Partial fills are drawn to whole pixels of the screen: a bar that creeps on by less than a
  // pixel draws the same picture, and so does not count as a change.
  void BuildDrawList(DrawList& out) const;
  uint64_t DrawSignature(const DrawList& list) const {
    return RedrawTracker::Signature(list, viewSize, screenWidth, screenHeight);
  }

 private:
  void DeliverPointer(const PointerEvent& e);
  void FlushDestroys();
  void DestroyNow(GameObject* go);
  void ForEachActiveComponent(const std::function<void(Component&)>& fn);

  std::vector<std::unique_ptr<GameObject>> mRoots;
  std::vector<Ref<GameObject>> mPendingDestroy;
  std::vector<PointerEvent> mPointerQueue;
  std::vector<std::string> mKeyQueue, mKeysThisFrame;
  Ref<GameObject> mCapture;
  int mScene = -1;
  int mPendingScene = -1;
  AudioBackend* mAudio = nullptr;
  int mNextChannel = 0;
  SaveStore* mStore = nullptr;
  InputObserver* mObserver = nullptr;
  std::string mDataDir;
  std::vector<std::pair<Component*, std::shared_ptr<LifeToken>>> mUpdateList;
  friend class GameObject;
};

}  // namespace engine
