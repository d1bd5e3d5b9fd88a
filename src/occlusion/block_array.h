// Storage that grows without moving what it holds, for the whole-drawing
// mode's arc table and reach index.
#pragma once

#include <memory>
#include <vector>

namespace discveil {

// Elements in blocks of a fixed size, zeroed when made: an element never
// moves, so references into it stay valid while it grows, and growing costs
// one allocation per block, never a copy of what is held.
template <typename T>
class BlockArray {
  public:
    static constexpr int kBlockBits = 10;
    static constexpr int kBlock = 1 << kBlockBits;

    BlockArray() = default;
    BlockArray(const BlockArray& other) { *this = other; }
    BlockArray& operator=(const BlockArray& other) {
        if (this == &other) return *this;
        blocks_.clear();
        for (const auto& block : other.blocks_) {
            blocks_.push_back(std::make_unique<T[]>(kBlock));
            for (int k = 0; k < kBlock; ++k) blocks_.back()[k] = block[k];
        }
        return *this;
    }

    T& operator[](int i) { return blocks_[i >> kBlockBits][i & (kBlock - 1)]; }
    const T& operator[](int i) const { return blocks_[i >> kBlockBits][i & (kBlock - 1)]; }

    // Makes room for elements 0 to size - 1.
    void growTo(int size) {
        while (static_cast<int>(blocks_.size()) * kBlock < size) {
            blocks_.push_back(std::make_unique<T[]>(kBlock));
        }
    }

  private:
    std::vector<std::unique_ptr<T[]>> blocks_;
};

}  // namespace discveil
