#pragma once
#include <any>
#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>

#include "engine/Subject.h"

namespace frame {

// A payload type may carry a numeric id: `static constexpr int kEventID = 7;` (inherited
// like any static member). Ids of 0 or less mean none.
template <class E, class = void>
struct EventIDOf {
  static constexpr bool kHas = false;
  static constexpr int kID = 0;
};
template <class E>
struct EventIDOf<E, std::void_t<decltype(E::kEventID)>> {
  static constexpr bool kHas = true;
  static constexpr int kID = static_cast<int>(E::kEventID);
};

class IEventDispatcher {
 public:
  virtual ~IEventDispatcher() = default;
  virtual int EventID() = 0;
  virtual void SetEventID(int id) = 0;
  virtual std::type_index Iterator() const = 0;
  // An empty value, or one of another type, reaches nobody: value payloads have no null.
  virtual void Send(const std::any& evt) = 0;
};

// The stream of one payload type.
template <class EventType>
class EventDispatcher : public IEventDispatcher {
 public:
  int EventID() override {
    if (mEventID > 0) return mEventID;
    if constexpr (EventIDOf<EventType>::kHas) mEventID = EventIDOf<EventType>::kID;
    return mEventID;
  }
  void SetEventID(int id) override { mEventID = id; }
  std::type_index Iterator() const override { return std::type_index(typeid(EventType)); }

  engine::Subject<EventType>& EventSubject() {
    if (!mEventType) mEventType = std::make_unique<engine::Subject<EventType>>();
    return *mEventType;
  }
  bool HasSubject() const { return mEventType != nullptr; }

  void Send(const std::any& evt) override {
    if (const EventType* p = std::any_cast<EventType>(&evt)) SendTyped(*p);
  }
  // Observers get it synchronously, in subscription order.
  void SendTyped(const EventType& evt) {
    if (!mEventType) return;
    mEventType->OnNext(evt);
  }

 private:
  int mEventID = 0;
  std::unique_ptr<engine::Subject<EventType>> mEventType;
};

// One dispatcher per payload type, created on the first registration and never removed.
// (Register and Send are templates, so there is no virtual collector interface.)
class EventCollector {
 public:
  template <class TypeEvent>
  engine::Subject<TypeEvent>& Register() {
    auto& dispatchers = Dispatchers();
    auto key = std::type_index(typeid(TypeEvent));
    auto it = dispatchers.find(key);
    if (it == dispatchers.end()) {
      auto made = std::make_unique<EventDispatcher<TypeEvent>>();
      EventDispatcher<TypeEvent>* raw = made.get();
      it = dispatchers.emplace(key, std::move(made)).first;
      int id = raw->EventID();
      if (id > 0) DispatcherDict()[id] = raw;
    }
    return static_cast<EventDispatcher<TypeEvent>*>(it->second.get())->EventSubject();
  }

  // Nobody registered for the type yet: the payload is lost, silently.
  template <class TypeEvent>
  void Send(const TypeEvent& evt) {
    auto& dispatchers = Dispatchers();
    auto it = dispatchers.find(std::type_index(typeid(TypeEvent)));
    if (it == dispatchers.end()) return;
    static_cast<EventDispatcher<TypeEvent>*>(it->second.get())->SendTyped(evt);
  }

  std::map<std::type_index, std::unique_ptr<IEventDispatcher>>& Dispatchers() { return mDispatchers; }
  // Dispatchers of payload types that carry an id, by id (not owned here).
  std::map<int, IEventDispatcher*>& DispatcherDict() { return mDispatcherDict; }

 private:
  std::map<std::type_index, std::unique_ptr<IEventDispatcher>> mDispatchers;
  std::map<int, IEventDispatcher*> mDispatcherDict;
};

// The bus keyed by payload type. Main thread only.
//
//   EventManager::Register<GameEvents::LoadingDisplay>()
//       .Subscribe([this](const GameEvents::LoadingDisplay& e) { ... })
//       .AddTo(gameObject());
class EventManager {
 public:
  template <class TypeEvent>
  static engine::Subject<TypeEvent>& Register() {
    return Collector().Register<TypeEvent>();
  }
  template <class TypeEvent>
  static void Send(const TypeEvent& evt) {
    Collector().Send<TypeEvent>(evt);
  }
  static EventCollector& Collector();
};

}  // namespace frame
