/*
 * Lets coroutines suspend until something has happened once, with the flag and the list of
 * wake-ups guarded by one mutex. A wait before the firing is queued and woken by it; a later wait
 * resumes straight away.
 */
#pragma once

#include <utility>

#include <boost/asio.hpp>
#include <functional>
#include <mutex>
#include <vector>

namespace tolvane::private_server {

// Fires once; coroutines may await it from any executor and resume on their own.
struct OneShotEvent {
  void fire() {
    std::vector<std::move_only_function<void()>> woken;
    {
      std::lock_guard lock(mutex);
      if (fired_flag) return;
      fired_flag = true;
      // Emptied under the lock but run after it, so no wake-up executes while the mutex is held.
      woken.swap(waiters);
    }
    for (auto& resume : woken) resume();
  }

  bool fired() const {
    std::lock_guard lock(mutex);
    return fired_flag;
  }

  boost::asio::awaitable<void> wait() {
    co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void()>(
        [this](auto handler) {
          std::move_only_function<void()> resume = [handler = std::move(handler)]() mutable {
            auto executor = boost::asio::get_associated_executor(handler);
            boost::asio::post(executor, std::move(handler));
          };
          std::unique_lock lock(mutex);
          // Checked under fire()'s lock: a waiter is either listed before the swap or sees the
          // flag, so none is missed.
          if (!fired_flag) {
            waiters.push_back(std::move(resume));
            return;
          }
          lock.unlock();
          resume();
        },
        boost::asio::use_awaitable);
  }

 private:
  mutable std::mutex mutex;
  bool fired_flag = false;
  std::vector<std::move_only_function<void()>> waiters;
};

}  // namespace tolvane::private_server
