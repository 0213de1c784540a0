#pragma once

namespace frame {

// What both singleton bases call once on the instance they create or adopt.
class ISingleton {
 public:
  virtual ~ISingleton() = default;
  virtual void OnSingletonCreate() = 0;
};

}  // namespace frame
