#include "frame/EventManager.h"

namespace frame {

EventCollector& EventManager::Collector() {
  // Lives for the whole process; built on first use.
  static EventCollector* collector = new EventCollector();
  return *collector;
}

}  // namespace frame
