/*
 * Holds the one hook table, built on first call and shared by all callers.
 */
#include "frame/FrameHooks.h"

namespace frame {

FrameHooks& Hooks() {
  static FrameHooks hooks;
  return hooks;
}

}  // namespace frame
