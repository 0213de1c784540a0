#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/Log.h"

namespace frame {

template <class T>
class IBaseResourceFactory {
 public:
  virtual ~IBaseResourceFactory() = default;
  virtual T* GetSingleResources(const std::string& resourcePath) = 0;
};

// A cache of shared assets by path under Resources/<loadPath>. Each path is loaded once; a
// missing asset is remembered as missing and reported again at every request. Assets stay
// loaded for the life of the cache. Main thread only.
template <class T>
class BaseResourceFactory : public IBaseResourceFactory<T> {
 public:
  T* GetSingleResources(const std::string& resourcePath) override {
    std::string fullPath = loadPath + resourcePath;
    auto it = factoryDict.find(resourcePath);
    if (it == factoryDict.end()) it = factoryDict.emplace(resourcePath, Load(fullPath)).first;
    if (!it->second) engine::Log::Warning(resourcePath + "的资源加载失败，加载路径为：" + fullPath);
    return it->second.get();
  }

  const std::string& LoadPath() const { return loadPath; }

 protected:
  explicit BaseResourceFactory(std::string path) : loadPath(std::move(path)) {}
  // One load from the packaged resources; nullptr when there is nothing at fullPath.
  virtual std::shared_ptr<T> Load(const std::string& fullPath) = 0;

  std::map<std::string, std::shared_ptr<T>> factoryDict;
  std::string loadPath;
};

}  // namespace frame
