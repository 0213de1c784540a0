#pragma once
#include <algorithm>

#include "board/MergeConstantManager.h"

namespace board {

// A list of cell indexes that never allocates: a board has 48 cells and a group or a scan never
// holds one twice.
class IndexList {
 public:
  static constexpr int kCapacity = MergeConstantManager::BLOCKMAXCOUNT;
  void push_back(int v) {
    if (mSize < kCapacity) mData[mSize++] = v;
  }
  bool contains(int v) const { return std::find(begin(), end(), v) != end(); }
  int size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  int operator[](int i) const { return mData[i]; }
  const int* begin() const { return mData; }
  const int* end() const { return mData + mSize; }
  void clear() { mSize = 0; }
  void SortAscending() { std::sort(mData, mData + mSize); }
  void Reverse() { std::reverse(mData, mData + mSize); }

 private:
  int mData[kCapacity];
  int mSize = 0;
};

}  // namespace board
