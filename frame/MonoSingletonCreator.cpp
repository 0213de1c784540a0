/*
 * Resolves a slash-separated path to a scene object, one segment per level, optionally creating
 * what is missing. The string overload splits the path and hands the segments to the walking
 * overload.
 */
#include "frame/MonoSingletonCreator.h"

namespace frame {

namespace {
// Empty segments ("A//B", a leading or trailing "/") name no object and are skipped.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    size_t end = slash == std::string::npos ? path.size() : slash;
    // For "/A//B" the empty pieces before A and between the slashes have end equal to start,
    // leaving A and B.
    if (end > start) out.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}
}  // namespace

engine::GameObject* MonoSingletonCreator::FindHolderObject(const std::string& path, bool build,
                                                           bool dontDestroy) {
  if (path.empty()) return nullptr;
  std::vector<std::string> segments = SplitPath(path);
  if (segments.empty()) return nullptr;
  return FindHolderObject(nullptr, segments, 0, build, dontDestroy);
}

engine::GameObject* MonoSingletonCreator::FindHolderObject(engine::GameObject* root,
                                                           const std::vector<std::string>& subPath, int index,
                                                           bool build, bool dontDestroy) {
  engine::Engine& world = engine::Engine::Current();
  for (;;) {
    if (index < 0 || index >= static_cast<int>(subPath.size())) return nullptr;
    const std::string& name = subPath[index];
    engine::GameObject* found = nullptr;
    if (!root) {
      // Without a parent the whole world is searched by name; further down only direct children
      // count, and the first match wins.
      found = world.Find(name);
    } else {
      for (auto& child : root->children())
        if (child->name == name) {
          found = child.get();
          break;
        }
    }
    if (!found && build) {
      found = world.CreateObject(name, root);
      // Only a first segment created here is marked; an object that was found keeps its own
      // lifetime.
      if (index == 0 && dontDestroy) found->MarkDontDestroyOnLoad();
    }
    // Reached when building is off: one missing segment fails the whole path.
    if (!found) return nullptr;
    if (index == static_cast<int>(subPath.size()) - 1) return found;
    root = found;
    ++index;
  }
}

}  // namespace frame
