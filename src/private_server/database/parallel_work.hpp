#pragma once

// Work spread over a few threads: parsing dominates reading a long list.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tolvane::private_server {

// The threads one list's parsing takes, the caller's included: one per core, as a caller
// waits for the list.
inline size_t parallel_threads() { return std::max(1u, std::thread::hardware_concurrency()); }

// Runs `work(begin, end)` over [0, count) on up to parallel_threads() threads.
template <class Work>
void in_parallel(size_t count, Work&& work) {
  constexpr size_t items_per_thread = 1024;
  const size_t threads = std::min(parallel_threads(), (count + items_per_thread - 1) / items_per_thread);
  if (threads <= 1) {
    work(size_t{0}, count);
    return;
  }
  std::vector<std::jthread> workers;
  const size_t chunk = (count + threads - 1) / threads;
  for (size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] { work(t * chunk, std::min(count, (t + 1) * chunk)); });
  }
}

// Items added one by one by the calling thread while helper threads already work on the
// chunks added so far, so the work on the first items overlaps the making of the rest (the
// caller helps once it added the last). `work(Item&)` runs once on each item, on any thread.
template <class Item, class Work>
struct ChunkedWork {
  explicit ChunkedWork(Work work_on_item) : work(std::move(work_on_item)) {}
  ChunkedWork(const ChunkedWork&) = delete;
  ChunkedWork& operator=(const ChunkedWork&) = delete;
  // Abandoned part way (the caller failed): helpers stop after the chunk they are on.
  ~ChunkedWork() {
    {
      std::lock_guard guard(lock);
      waiting.clear();
      closed = true;
    }
    ready.notify_all();
  }

  void add(Item item) {
    filling.push_back(std::move(item));
    if (filling.size() == chunk_size) hand_over();
  }

  // Works on what is left, waits for the helpers and gives every item in the order added.
  std::vector<Item> finish() {
    if (!filling.empty()) hand_over();
    {
      std::lock_guard guard(lock);
      closed = true;
    }
    ready.notify_all();
    work_until_closed();
    helpers.clear();  // joins them
    size_t count = 0;
    for (const auto& chunk : chunks) count += chunk->size();
    std::vector<Item> items;
    items.reserve(count);
    for (auto& chunk : chunks) std::move(chunk->begin(), chunk->end(), std::back_inserter(items));
    chunks.clear();
    return items;
  }

 private:
  static constexpr size_t chunk_size = 256;

  void hand_over() {
    chunks.push_back(std::make_unique<std::vector<Item>>(std::move(filling)));
    filling = {};
    filling.reserve(chunk_size);
    {
      std::lock_guard guard(lock);
      waiting.push_back(chunks.back().get());
    }
    ready.notify_one();
    // Helpers start with the first full chunk, so a short list runs on the caller alone.
    if (helpers.empty() && chunks.back()->size() == chunk_size) {
      for (size_t i = 1; i < parallel_threads(); ++i) helpers.emplace_back([this] { work_until_closed(); });
    }
  }

  void work_until_closed() {
    while (true) {
      std::vector<Item>* chunk = nullptr;
      {
        std::unique_lock guard(lock);
        ready.wait(guard, [&] { return !waiting.empty() || closed; });
        if (waiting.empty()) return;
        chunk = waiting.front();
        waiting.pop_front();
      }
      for (Item& item : *chunk) work(item);
    }
  }

  Work work;
  std::vector<Item> filling;
  // Every chunk handed over, in order; only the caller's thread touches this list.
  std::vector<std::unique_ptr<std::vector<Item>>> chunks;
  std::mutex lock;
  std::condition_variable ready;
  std::deque<std::vector<Item>*> waiting;
  bool closed = false;
  // Declared last, so on destruction they are joined before anything they use goes.
  std::vector<std::jthread> helpers;
};

}  // namespace tolvane::private_server
