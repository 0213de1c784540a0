#pragma once
#include <string>
#include <type_traits>

namespace frame {

// A scene-object singleton may name where its holder lives, outermost object first:
//
//   class X : public frame::MonoSingleton<X> {
//     QB_COMPONENT(X)
//    public:
//     static constexpr const char* kMonoSingletonPath = "Services/X";
//   };
//
// A base class's path is inherited like any static member.
template <class T, class = void>
struct HasMonoSingletonPath : std::false_type {};
template <class T>
struct HasMonoSingletonPath<T, std::void_t<decltype(T::kMonoSingletonPath)>>
    : std::is_convertible<decltype(T::kMonoSingletonPath), const char*> {};

template <class T>
constexpr bool kHasMonoSingletonPath = HasMonoSingletonPath<T>::value;

// The path of T, empty when T names none.
template <class T>
std::string PathInHierarchy() {
  if constexpr (kHasMonoSingletonPath<T>) {
    const char* p = T::kMonoSingletonPath;
    return p ? std::string(p) : std::string();
  } else {
    return std::string();
  }
}

}  // namespace frame
