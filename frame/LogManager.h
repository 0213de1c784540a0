#pragma once
#include <functional>
#include <string>
#include <vector>

#include "frame/NexmoorLog.h"

namespace frame {

// The one facade for the framework's debug log and for usage events.
//
// Analytics events raised before the analytics service has finished its start-up check are
// held and sent once it is ready: first every held event without parameter, in the order
// raised, then every held event with one, grouped by name in the order the names were first
// held (all events of one name in the order raised; a repeated name is kept, not dropped).
// The check completes on the service's worker thread; the readiness flag, the held events and
// the replay share one lock, so each event is sent exactly once and an event raised while the
// replay runs waits for it and is sent after all held ones.
class LogManager {
 public:
  template <class... Ts>
  static void Log(const Ts&... msgs) {
    NexmoorFramework::NexmoorLog::Log(msgs...);
  }
  template <class... Ts>
  static void LogWarning(const Ts&... msgs) {
    NexmoorFramework::NexmoorLog::LogWarning(msgs...);
  }
  template <class... Ts>
  static void LogError(const Ts&... msgs) {
    NexmoorFramework::NexmoorLog::LogError(msgs...);
  }

  static void Init3rdLogSDK();
  // Starts the analytics service's start-up check; events are held until it reports success.
  static void InitFirebaseSDK();

  static void LogFirebaseEvent(const std::string& name);
  static void LogFirebaseEvent(const std::string& name, const std::string& paramKey, int paramValue);
  // The usual way to send an event: an empty name sends nothing, an empty key no parameter.
  static void LogCommonEvent(const std::string& name, const std::string& paramKey, int paramValue);
  // To the attribution service: an empty key sends the name alone, otherwise the value as its
  // decimal text (the key itself is not sent).
  static void LogTenjinCommonEvent(const std::string& name, const std::string& paramKey, int paramValue);
  static void LogAllPlatformEvent(const std::string& name, const std::string& paramKey, int paramValue);
  // Sends and forgets the held events.
  static void SendSaveFirebaseLog();

  static bool IsFirebaseInitSucceed();

  struct HeldEvent {
    std::string name;
    bool hasParam = false;
    std::string key;
    int value = 0;
  };
  // The held events in the order they will be sent.
  static std::vector<HeldEvent> HeldEvents();
  // The same, with `alongside` run under the lock of the replay: what it reads (the events sent)
  // and the held events are then one moment's view, with no event caught between the two.
  static std::vector<HeldEvent> HeldEvents(const std::function<void()>& alongside);

  // Back to the state of a fresh process: not ready, nothing held, an unfinished check ignored.
  static void Reset();
};

}  // namespace frame
