// log/engine/heightindex.cpp — a Fenwick tree of block heights.
#include "log/engine/heightindex.h"

using std::size_t;

// Adds up the nodes that tile blocks 0 to i - 1, dropping the lowest set bit of k each time:
// top(6) takes node 6 (blocks 4 and 5), then node 4 (blocks 0 to 3).
double HeightIndex::top(int i) const
{
    double sum = 0;
    for (size_t k = size_t(i); k > 0; k &= k - 1)
        sum += _tree[k - 1];
    return sum;
}

int HeightIndex::find(double y) const
{
    if (_height.empty())
        return -1;
    size_t pos = 0; // number of blocks wholly above y
    size_t step = 1;
    while (step * 2 <= _tree.size())
        step *= 2;
    for (; step > 0; step /= 2) {
        // The <= gives a y on a boundary to the block below it: with heights 10, 20, 30, y = 10
        // finds block 1. Blocks of height zero are passed over too.
        if (pos + step <= _tree.size() && _tree[pos + step - 1] <= y) {
            pos += step;
            y -= _tree[pos - 1];
        }
    }
    return pos < _height.size() ? int(pos) : size() - 1;
}

void HeightIndex::set(int i, double h)
{
    const double delta = h - _height[size_t(i)];
    if (delta == 0)
        return;
    _height[size_t(i)] = h;
    _total += delta;
    // Only nodes whose range includes block i change: for i = 2 in a tree of 8 these are nodes 3,
    // 4 and 8.
    for (size_t k = size_t(i) + 1; k <= _tree.size(); k += k & (~k + 1))
        _tree[k - 1] += delta;
}

void HeightIndex::append(double h)
{
    // Node k covers the blocks (k - lowbit(k), k]: its own height plus whole nodes below it.
    const size_t k = _height.size() + 1;
    double node = h;
    const size_t low = k - (k & (~k + 1));
    for (size_t j = k - 1; j > low; j &= j - 1)
        node += _tree[j - 1];
    _height.push_back(h);
    _tree.push_back(node);
    _total += h;
}

void HeightIndex::truncate(int n)
{
    if (n >= size())
        return;
    _height.resize(size_t(n));
    _tree.resize(size_t(n)); // the nodes below n cover only blocks below n
    _total = top(n);
}

void HeightIndex::replace(int i, int removed, const std::vector<double> &heights)
{
    if (i + removed >= size()) {
        truncate(i);
        for (double h : heights)
            append(h);
        return;
    }
    if (size_t(removed) == heights.size()) {
        for (size_t k = 0; k < heights.size(); ++k)
            set(i + int(k), heights[k]);
        return;
    }
    // A different count shifts the later blocks, so their nodes no longer cover the right ranges.
    _height.erase(_height.begin() + i, _height.begin() + i + removed);
    _height.insert(_height.begin() + i, heights.begin(), heights.end());
    rebuild();
}

void HeightIndex::clear()
{
    _height.clear();
    _tree.clear();
    _total = 0;
}

void HeightIndex::rebuild()
{
    _tree = _height;
    _total = 0;
    // Ascending order matters: node k has received all its children before it is added to its
    // parent, which makes the rebuild linear.
    for (size_t k = 1; k <= _tree.size(); ++k) {
        _total += _height[k - 1];
        const size_t parent = k + (k & (~k + 1));
        if (parent <= _tree.size())
            _tree[parent - 1] += _tree[k - 1];
    }
}
