/*
 * Lets a caller run screen adaptation without knowing the concrete class.
 */
#pragma once

namespace frame {

class IPanelAdapter {
 public:
  virtual ~IPanelAdapter() = default;
  virtual void RunScreenAdaptation() = 0;
};

}  // namespace frame
